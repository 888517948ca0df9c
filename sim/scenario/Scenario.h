// Scenario.h - a scenario of the headless runner: a header that sets up the simulated
// device (configuration, clock, speed, temperatures, sensor inputs, Auto Temp) and a list
// of steps, each checked when the file is loaded, so that a scenario that loads can run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "steps/Steps.h"

namespace vovsim {

struct Header {
  std::string name;
  std::string configCopy;  // empty: a fresh configuration file
  std::optional<int> year, month, day, hour, minute;
  std::optional<int> speed, water, air, sensor1, sensor2, autoTemp;
  std::string timezone = "UTC";
};

struct Scenario {
  std::string file;  // as given on the command line
  Header header;
  std::vector<Step> steps;
};

// The two lengths the runner uses to judge lamps and clicks.
constexpr int64_t LAMP_WINDOW_MS = 3200;      // longer than the slowest flasher's 3.1 s
constexpr int64_t KEY_RELEASE_GAP_MS = 50;    // after a click, before the next step
constexpr int64_t KEY_RECLICK_MS = 100;       // a hold clicks again before timer 2 ends
constexpr int64_t DEFAULT_WITHIN_MS = 10000;  // wait-display and wait-lamp without within

// Reads and checks a scenario. On failure returns false with "FILE:LINE: what is wrong".
bool LoadScenario(const std::string &path, Scenario *out, std::string *error);
// The same for a scenario's text that `path` names (relative names resolve beside it).
bool ReadScenario(const std::string &path, const std::string &text, Scenario *out,
                  std::string *error);

// The name of a key code ("Light" .. "Pause", the panel's button captions), or "".
std::string KeyName(int key);
// Key code 1..12 of a button caption, 0 for none.
int KeyCode(const std::string &name);

}  // namespace vovsim
