// Scenario.h - a scenario of the headless runner: a header that sets up the simulated
// device (configuration, clock, speed, temperatures, sensor inputs, Auto Temp) and a list
// of steps, each checked when the file is loaded, so that a scenario that loads can run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vovsim {

enum class StepKind {
  Power,          // power: on | off
  Reset,          // reset
  Press,          // press: KEY
  Hold,           // hold: {key, for}
  Set,            // set: {water, air, sensor1, sensor2, autotemp, speed}
  Clock,          // clock: {date, time}
  Wait,           // wait: DURATION
  ExpectDisplay,  // expect-display: TEXT
  WaitDisplay,    // wait-display: {text, within}
  ExpectLamp,     // expect-lamp: {NAME: on | off | blinking, ...}
  WaitLamp,       // wait-lamp: {NAME: on | off | blinking, ..., within}
  Ramp,           // ramp: {water | air: TO, over}
  ExpectParam,    // expect-param: {EE_ID_NAME: VALUE, ...}
  ExpectLog,      // expect-log: {event, value, column2}
  Screenshot,     // screenshot: {save, compare-with}
};

enum class LampState { On, Off, Blinking };

// Four display characters; a '.' after a character asks for its point to be lit.
struct DisplayPattern {
  std::string text;  // as written
  uint8_t segments[4] = {};
  bool point[4] = {};
};

struct LampExpect {
  int lamp = 0;  // 0..15, face::LampNames order
  LampState state = LampState::On;
};

struct ParamExpect {
  int index = 0;
  uint16_t value = 0;
  std::string text;  // as written
};

// One control moved by a set step, in the order written.
struct Setting {
  enum Field { Water, Air, Sensor1, Sensor2, AutoTemp, Speed } field = Water;
  int value = 0;  // tenths for temperatures, 0/1 for switches, the speed
};

struct Step {
  StepKind kind = StepKind::Wait;
  int line = 0;        // 1-based line in the scenario file
  std::string source;  // the step's line as written, for reports
  bool on = false;     // power
  int key = 0;         // press, hold: key code 1..12
  int64_t ms = 0;      // wait, hold's for, the within of waits, ramp's over
  std::vector<Setting> settings;
  std::optional<int> year, month, day, hour, minute;  // clock
  DisplayPattern display;
  std::vector<LampExpect> lamps;
  Setting ramp;  // which slider (Water or Air) and the end position in tenths
  std::vector<ParamExpect> params;
  int event = -1;  // LogEvent
  std::optional<std::string> value, column2;
  std::string save;         // screenshot file name inside the shots folder
  std::string compareWith;  // resolved path of the reference picture
};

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

// The name of a key code ("Light" .. "Pause", the panel's button captions), or "".
std::string KeyName(int key);
// Key code 1..12 of a button caption, 0 for none.
int KeyCode(const std::string &name);

}  // namespace vovsim
