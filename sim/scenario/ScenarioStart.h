// ScenarioStart.h - how a scenario's header becomes the panel's starting state, for the
// runner and for the window that plays a scenario: the settings stored as the panel's
// own (the library open on the run's configuration file), and the pickers' start.
#pragma once

#include <string>

#include "IPanelWidgets.h"
#include "Scenario.h"

namespace vovsim {

// The time zone of the header in effect (TZ) for this process.
void UseTimeZone(const Header &h);
// Stores the header's sliders, boxes and speed in [UserData]; false with the reason.
bool StoreHeaderSettings(const Header &h, const std::string &configPath, std::string *error);
// The pickers' date and time at the start: the header's, or what the settings hold.
LocalDateTime HeaderStart(const Header &h);

}  // namespace vovsim
