// ScenarioStart.h - the start of a scenario's run, for the runner and for the window that
// plays a scenario: the run's private folder with its configuration file and logs, the
// header's time zone, its settings stored as the panel's own (the library open on the
// run's configuration file), and the pickers' start.
#pragma once

#include <string>

#include "IPanelWidgets.h"
#include "Scenario.h"

namespace vovsim {

// A run's private folder, $TMPDIR/PREFIX-XXXXXX (MakeRunFolder): the run's configuration
// file (a copy of the header's `config:` file, or none yet) and its log folder. Removed
// with the object.
class RunPlace {
 public:
  RunPlace() = default;
  ~RunPlace();
  RunPlace(const RunPlace &) = delete;
  RunPlace &operator=(const RunPlace &) = delete;

  // Makes the folder and copies the header's configuration file into it; false with the
  // reason.
  bool Create(const Header &h, const std::string &prefix, std::string *error);
  const std::string &Folder() const { return folder_; }
  const std::string &ConfigPath() const { return configPath_; }
  const std::string &LogDir() const { return logDir_; }

 private:
  std::string folder_, configPath_, logDir_;
};

// The time zone of the header in effect (TZ) for this process.
void UseTimeZone(const Header &h);
// Stores the header's sliders, boxes and speed in [UserData]; false with the reason.
bool StoreHeaderSettings(const Header &h, const std::string &configPath, std::string *error);
// The pickers' date and time at the start: the header's, or what the settings hold.
LocalDateTime HeaderStart(const Header &h);
// Puts the header's date and time into the panel's pickers (nothing when it gives none).
void SetPickers(const Header &h, const LocalDateTime &start, IPanelWidgets &widgets);

}  // namespace vovsim
