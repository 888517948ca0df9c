// Steps.h - the steps of a scenario, one type per kind of step.
//
// Each kind is a struct with its name in the scenario language (NAME) and four
// operations, all in the one file of its family (InputSteps.cpp, WaitSteps.cpp,
// ExpectSteps.cpp, ShotSteps.cpp):
//   Parse(arg)        reads and checks the step's argument; throws fields::LoadError;
//   Begin(run)        starts it when its turn comes; true when it is complete already;
//   Poll(run)         asked again as virtual time passes; true when complete;
//   Wake(run)         the virtual millisecond it next needs a look, besides the panel's
//                     timer expiries (the only moments the display and lamps change);
//                     a kind whose judgement changes with time alone while the
//                     firmware runs has WakeRunning(run) as well.
// StepBase gives the defaults. A run copies the step it starts, so a step keeps what it
// needs while it runs (clicks made, the slider's start) in its own fields.
//
// A new kind: its struct below and in StepAction (the order of StepAction is the order
// the names are listed in), its operations in its family's file, the JSON Schema of its
// argument in Schema.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "YamlTree.h"

namespace vovsim {

class StepRun;

// Blinking: two changes or more in the judging window; Flashing: blinking and dark for
// longer than lit (dark with flashes); Blipping: blinking and lit for longer than dark
// (lit with dark blips).
enum class LampState { On, Off, Blinking, Flashing, Blipping };

// What a lamp showed from a step's start on: its changes as the step saw them.
struct LampTrack {
  int lamp = 0;
  uint64_t seen = 0;             // the widgets' change count at the last look
  std::vector<int64_t> changes;  // times of the changes since the step began
};

// Four display characters; a '.' after a character asks for its point to be lit. With
// `exactPoints` a character without '.' asks for its point to be dark. `blink` tells for
// each position whether its glyph blinks: 'x' blinks, '_' steady, '?' either.
struct DisplayPattern {
  std::string text;  // as written
  uint8_t segments[4] = {};
  bool point[4] = {};
  bool exactPoints = false;
  char blink[4] = {'?', '?', '?', '?'};
  bool HasBlink() const {
    return blink[0] != '?' || blink[1] != '?' || blink[2] != '?' || blink[3] != '?';
  }
};

struct LampExpect {
  int lamp = 0;  // 0..15, face::LampNames order
  LampState state = LampState::On;
};

// A parameter's word: exactly `value`, or within [min, max] (a range: ">= 1", {min, max}).
struct ParamExpect {
  int index = 0;
  uint16_t value = 0;
  bool range = false;
  uint16_t min = 0, max = 0xFFFF;
  std::string text;  // as written
};

// A line of the event log an expect-log looks for: the event, and column 1 and 2 if given.
struct LogMatch {
  int event = -1;  // LogEvent
  std::optional<std::string> value, column2;
};

// One control moved by a set step, in the order written.
struct Setting {
  enum Field { Water, Air, Sensor1, Sensor2, AutoTemp, Speed } field = Water;
  int value = 0;  // tenths for temperatures, 0/1 for switches, the speed
};

// A step's argument as the file gives it.
struct StepArg {
  const YamlNode &node;
  int line;                 // the argument's line
  const std::string &name;  // the step's name
  const std::string &dir;   // the scenario's folder, for relative file names
};

struct StepBase {
  static constexpr bool NEEDS_ARGUMENT = true;
  // Steps that act on the device: an expect-log after them looks at the lines written
  // from their start on.
  static constexpr bool MARKS_LOG = false;
  bool Poll(StepRun &) { return true; }
  int64_t Wake(const StepRun &run) const;
};

// ---- Input: what a user does (InputSteps.cpp) ----

// A key held for `ms`: clicked again every 100 ms so that timer 2 never releases it,
// the last click 200 ms before the end; then `gap` without a key. `times` such presses.
struct KeyPresses {
  int key = 0;  // key code 1..12, 0 for none
  int64_t ms = 200;
  int64_t gap = 50;
  int times = 1;
  int clicks = 0;     // made so far
  int64_t start = 0;  // on the pass clock (StepRun::PassNow)
  int PerPress() const;
  int Clicks() const { return times * PerPress(); }
  int64_t Length() const { return times * (ms + gap); }
  int64_t ClickTime(int64_t start, int index) const;
  // Starts the presses now.
  void Begin(const StepRun &run);
  // Clicks those due by now; true once the last gap has passed.
  bool Go(StepRun &run);
  int64_t Wake() const;
};

struct PowerStep : StepBase {  // power: on | off | {state: on, key: KEY, for: DURATION}
  static constexpr const char *NAME = "power";
  static constexpr bool MARKS_LOG = true;
  bool on = false;
  KeyPresses held;  // a key held from the power command on
  void Parse(const StepArg &a);
  bool Begin(StepRun &run);
  bool Poll(StepRun &run);
  int64_t Wake(const StepRun &run) const;
};

struct ResetStep : StepBase {  // reset
  static constexpr const char *NAME = "reset";
  static constexpr bool NEEDS_ARGUMENT = false;
  static constexpr bool MARKS_LOG = true;
  void Parse(const StepArg &a);
  bool Begin(StepRun &run);
};

struct PressStep : StepBase {  // press: KEY | {key, for, gap, times}
  static constexpr const char *NAME = "press";
  static constexpr bool MARKS_LOG = true;
  KeyPresses presses;
  void Parse(const StepArg &a);
  bool Begin(StepRun &run);
  bool Poll(StepRun &run);
  int64_t Wake(const StepRun &run) const;
};

struct HoldStep : StepBase {  // hold: {key, for}
  static constexpr const char *NAME = "hold";
  static constexpr bool MARKS_LOG = true;
  int key = 0;
  int64_t ms = 0;
  int clicks = 0;     // made so far
  int64_t start = 0;  // on the pass clock (StepRun::PassNow)
  void Parse(const StepArg &a);
  bool Begin(StepRun &run);
  bool Poll(StepRun &run);
  int64_t Wake(const StepRun &run) const;
  int Clicks() const;
  int64_t ClickTime(int index) const;
};

struct SetStep : StepBase {  // set: {water, air, sensor1, sensor2, autotemp, speed}
  static constexpr const char *NAME = "set";
  static constexpr bool MARKS_LOG = true;
  std::vector<Setting> settings;
  void Parse(const StepArg &a);
  bool Begin(StepRun &run);
};

struct ClockStep : StepBase {  // clock: {date, time}
  static constexpr const char *NAME = "clock";
  static constexpr bool MARKS_LOG = true;
  std::optional<int> year, month, day, hour, minute;
  void Parse(const StepArg &a);
  bool Begin(StepRun &run);
};

struct SelectLogStep : StepBase {  // select-log: [EVENT, ...] | EVENT | all | none
  static constexpr const char *NAME = "select-log";
  static constexpr bool MARKS_LOG = true;
  uint32_t mask = 0;  // the events ticked in "Set Log..."
  void Parse(const StepArg &a);
  bool Begin(StepRun &run);
};

struct RampStep : StepBase {  // ramp: {water | air: TO, over}
  static constexpr const char *NAME = "ramp";
  static constexpr bool MARKS_LOG = true;
  Setting to;  // which slider (Water or Air) and the end position in tenths
  int64_t ms = 0;
  int from = 0;   // the slider's first position, tenths
  int moves = 0;  // moves of one tenth so far
  void Parse(const StepArg &a);
  bool Begin(StepRun &run);
  bool Poll(StepRun &run);
  int64_t Wake(const StepRun &run) const;
  int64_t MoveTime(const StepRun &run, int move) const;
};

// ---- Waiting (WaitSteps.cpp) ----

struct WaitStep : StepBase {  // wait: DURATION
  static constexpr const char *NAME = "wait";
  static constexpr bool MARKS_LOG = true;
  int64_t ms = 0;
  void Parse(const StepArg &a);
  bool Begin(StepRun &run) { return Poll(run); }
  bool Poll(StepRun &run);
  int64_t Wake(const StepRun &run) const;
};

struct WaitDisplayStep : StepBase {  // wait-display: {text, within}
  static constexpr const char *NAME = "wait-display";
  DisplayPattern display;
  int64_t ms = 0;
  int64_t passStart = 0;  // on the pass clock (StepRun::PassNow)
  void Parse(const StepArg &a);
  bool Begin(StepRun &run);
  bool Poll(StepRun &run);
  int64_t Wake(const StepRun &run) const;
};

struct WaitLampStep : StepBase {  // wait-lamp: {NAME: STATE, ..., within}
  static constexpr const char *NAME = "wait-lamp";
  std::vector<LampExpect> lamps;
  int64_t ms = 0;
  std::vector<LampTrack> tracks;  // one per lamp, from the step's start
  void Parse(const StepArg &a);
  bool Begin(StepRun &run);
  bool Poll(StepRun &run);
  int64_t Wake(const StepRun &run) const;
  // A lamp's state also changes with time alone: looked at every millisecond.
  int64_t WakeRunning(const StepRun &run) const;
};

// ---- Expectations (ExpectSteps.cpp) ----

struct ExpectDisplayStep : StepBase {  // expect-display: TEXT | {text, points, blinking}
  static constexpr const char *NAME = "expect-display";
  DisplayPattern display;
  bool shown = false;                      // the text was seen
  bool litSeen[4] = {}, darkSeen[4] = {};  // glyphs while the blinking is watched
  void Parse(const StepArg &a);
  bool Begin(StepRun &run);
  bool Poll(StepRun &run);
  int64_t Wake(const StepRun &run) const;
};

struct ExpectLampStep : StepBase {  // expect-lamp: {NAME: STATE, ...}
  static constexpr const char *NAME = "expect-lamp";
  std::vector<LampExpect> lamps;
  uint64_t changesAtStart[16] = {};
  std::vector<LampTrack> tracks;  // one per lamp, from the step's start
  void Parse(const StepArg &a);
  bool Begin(StepRun &run);
  bool Poll(StepRun &run);
  int64_t Wake(const StepRun &run) const;
};

struct ExpectParamStep : StepBase {  // expect-param: {EE_ID_NAME: VALUE, ...}
  static constexpr const char *NAME = "expect-param";
  std::vector<ParamExpect> params;
  void Parse(const StepArg &a);
  bool Begin(StepRun &run);
};

struct ExpectLogStep : StepBase {  // expect-log: {event, value, column2}
  static constexpr const char *NAME = "expect-log";
  LogMatch match;
  void Parse(const StepArg &a);
  bool Begin(StepRun &run);
};

struct ExpectNoLogStep : StepBase {  // expect-no-log: {event, value, column2}
  static constexpr const char *NAME = "expect-no-log";
  LogMatch match;
  void Parse(const StepArg &a);
  bool Begin(StepRun &run);
};

// ---- Pictures (ShotSteps.cpp) ----

struct ScreenshotStep : StepBase {  // screenshot: {save, compare-with, within}
  static constexpr const char *NAME = "screenshot";
  std::string save;         // file name inside the shots folder
  std::string compareWith;  // resolved path of the reference picture
  int64_t within = -1;      // how long the face may take to match; -1: it must at once
  // While it waits: the face last compared (its digits and lamp pictures) and by how
  // many pixels it differed.
  std::string compared;
  long differing = -1;
  void Parse(const StepArg &a);
  bool Begin(StepRun &run);
  bool Poll(StepRun &run);
  int64_t Wake(const StepRun &run) const;
};

using StepAction =
    std::variant<PowerStep, ResetStep, PressStep, HoldStep, SetStep, ClockStep, SelectLogStep,
                 WaitStep, ExpectDisplayStep, WaitDisplayStep, ExpectLampStep, WaitLampStep,
                 RampStep, ExpectParamStep, ExpectLogStep, ExpectNoLogStep, ScreenshotStep>;

struct Step {
  int line = 0;        // 1-based line in the scenario file
  std::string source;  // the step's line as written, for reports
  StepAction action;
  // The step's name in the scenario language.
  const char *Name() const;
};

// The step names, as "power, reset, ..."; the step of that name with its argument read
// (false: no step has that name; a step given no argument that needs one is refused at
// stepLine).
std::string StepNames();
bool ParseStep(const std::string &name, const StepArg &arg, int stepLine, StepAction *out);

}  // namespace vovsim
