// ScenarioPlay.h - "RidivaruVov --play SCENARIO": a scenario's steps on the real window.
#pragma once

#include <string>

namespace qtwin {

// Reads the scenario (refused with the runner's messages and status 2 before anything is
// clicked), opens the window on a private configuration folder started from the
// scenario's header, plays the steps in real time with the user's input refused (Escape
// stops), shows the step in progress and then the result in the status line and prints
// it as the runner does. At the end the device is powered off unless `stay`. With `quit`
// the program ends with the scenario; otherwise the window stays open, the input given
// back, until it is closed; with `stay` the device stays on at the end. SIGINT, SIGTERM or SIGHUP
// stops the scenario with the signal as the reason, prints the result and ends the program. The
// private folder is removed however it ends, but for SIGKILL, after which the next play removes it.
// Returns the runner's exit status: 0 passed, 1 failed, 128 + the signal when one stopped it.
int PlayScenario(const std::string &file, bool quit, bool stay = false);

}  // namespace qtwin
