// Steps.h - the steps of a scenario, one type per kind of step.
//
// Each kind is a struct with its name in the scenario language (NAME) and four
// operations, all in the one file of its family (InputSteps.cpp, WaitSteps.cpp,
// ExpectSteps.cpp, BeepSteps.cpp, ShotSteps.cpp):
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
// A new kind: its struct below, with NAME, DESCRIPTION and EXAMPLES, and in StepAction
// (the order of StepAction is the order the names are listed in), its operations in its
// family's file, the JSON Schema of its argument in Schema.cpp.
#pragma once

#include <climits>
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

// Four display characters; a '.' after a character asks for its point to be lit, and
// '?' stands for any glyph (the question mark and blank included). With `exactPoints` a
// character without '.' asks for its point to be dark. `blink` tells for each position
// whether its glyph blinks and `pointBlink` whether its point does: 'x' blinks, '_'
// steady, '?' either.
struct DisplayPattern {
  std::string text;  // as written
  uint8_t segments[4] = {};
  bool any[4] = {};  // '?': the glyph is not judged
  bool point[4] = {};
  bool exactPoints = false;
  char blink[4] = {'?', '?', '?', '?'};
  char pointBlink[4] = {'?', '?', '?', '?'};
  bool HasBlink() const { return GlyphBlinkJudged() || PointBlinkJudged(); }
  bool GlyphBlinkJudged() const {
    return blink[0] != '?' || blink[1] != '?' || blink[2] != '?' || blink[3] != '?';
  }
  bool PointBlinkJudged() const {
    return pointBlink[0] != '?' || pointBlink[1] != '?' || pointBlink[2] != '?' ||
           pointBlink[3] != '?';
  }
};

// Where a check's look back begins: at the start of the last action step (the default),
// at the scenario's start, at the start of the step written at a line of the file, or at
// the check's own start (nothing before it counts).
struct Since {
  enum Kind { LastAction, Start, Line, Now } kind = LastAction;
  int line = 0;  // for Line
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

// A line of the event log an expect-log looks for: the event, and column 1 and 2 if given;
// or a whole line, whose date and time may hold '?' for any digit.
struct LogMatch {
  int event = -1;  // LogEvent
  std::optional<std::string> value, column2;
  std::optional<std::string> date, time;  // of a whole line
};

// How many lines must match: between min and max, both included.
struct LineCount {
  int min = 1;
  int max = INT32_MAX;
  std::string text;  // as written: "3", "at least 2", "at most 1"; "" for the default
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
  // Every kind also has DESCRIPTION, a sentence for the editors' hover (from the schema),
  // and EXAMPLES, its argument's examples as a JSON list's items ("" for none).
  // Steps that act on the device: an expect-log after them looks at the lines written
  // from their start on.
  static constexpr bool MARKS_LOG = false;
  bool Poll(StepRun &) { return true; }
  int64_t Wake(const StepRun &run) const;
};

// ---- Input: what a user does (InputSteps.cpp) ----

// A key held for `ms`: clicked again every 100 ms so that timer 2 never releases it,
// the last click 200 ms before the end; then `gap` without a key. `times` such presses.
// A press shorter than a click is a touch: the key's level alone for `ms` passes.
struct KeyPresses {
  int key = 0;  // key code 1..12, 0 for none
  int64_t ms = 200;
  int64_t gap = 50;
  int times = 1;
  int clicks = 0;         // made so far
  bool touching = false;  // a touch is on the keypad
  int64_t start = 0;      // on the pass clock (StepRun::PassNow)
  bool Touches() const;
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
  static constexpr const char *DESCRIPTION =
      "The On/Off button: `on` or `off` (fails when the device already is in that state), or "
      "{state: on, key, for, gap} to hold a key across power-on, as for hold.";
  static constexpr const char *EXAMPLES =
      "\"on\", \"off\", {\"state\": \"on\", \"key\": \"Up\", \"for\": \"3s\"}";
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
  static constexpr const char *DESCRIPTION =
      "The Reset button: the firmware restarts its main program (fails while the device is off).";
  static constexpr const char *EXAMPLES = "";
  static constexpr bool NEEDS_ARGUMENT = false;
  static constexpr bool MARKS_LOG = true;
  void Parse(const StepArg &a);
  bool Begin(StepRun &run);
};

struct PressStep : StepBase {  // press: KEY | {key, for, gap, times}
  static constexpr const char *NAME = "press";
  static constexpr const char *DESCRIPTION =
      "A click on a key: its level for 200 ms, then 50 ms without a key; or {key, for, gap, times} "
      "for a longer press, another gap or repeats.";
  static constexpr const char *EXAMPLES =
      "\"Heater\", {\"key\": \"Down\", \"times\": 8}, {\"key\": \"Up\", \"for\": \"200ms\", "
      "\"gap\": 0}";
  static constexpr bool MARKS_LOG = true;
  KeyPresses presses;
  void Parse(const StepArg &a);
  bool Begin(StepRun &run);
  bool Poll(StepRun &run);
  int64_t Wake(const StepRun &run) const;
};

struct HoldStep : StepBase {  // hold: {key, for}
  static constexpr const char *NAME = "hold";
  static constexpr const char *DESCRIPTION =
      "A key held for `for` (at least 200 ms), clicked again every 100 ms so that it is never "
      "released; Up and Down repeat while held.";
  static constexpr const char *EXAMPLES = "{\"key\": \"Up\", \"for\": \"3s\"}";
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
  static constexpr const char *DESCRIPTION =
      "Moves the panel's controls in the order written: the water and air sliders, the sensor and "
      "Auto Temp check boxes, the Speed control (1..200).";
  static constexpr const char *EXAMPLES =
      "{\"water\": 26.0}, {\"sensor1\": \"on\", \"autotemp\": \"off\"}";
  static constexpr bool MARKS_LOG = true;
  std::vector<Setting> settings;
  void Parse(const StepArg &a);
  bool Begin(StepRun &run);
};

struct ClockStep : StepBase {  // clock: {date, time}
  static constexpr const char *NAME = "clock";
  static constexpr const char *DESCRIPTION =
      "Puts a date and a time into the clock pickers and clicks Set.";
  static constexpr const char *EXAMPLES = "{\"date\": \"2013-03-01\", \"time\": \"07:00\"}";
  static constexpr bool MARKS_LOG = true;
  std::optional<int> year, month, day, hour, minute;
  void Parse(const StepArg &a);
  bool Begin(StepRun &run);
};

struct SelectLogStep : StepBase {  // select-log: [EVENT, ...] | EVENT | all | none
  static constexpr const char *NAME = "select-log";
  static constexpr const char *DESCRIPTION =
      "Set Log... with exactly these events ticked: the event log writes them from then on (LogON "
      "and LogOFF always).";
  static constexpr const char *EXAMPLES = "[\"Heater\", \"AquaT\"], \"all\", \"none\"";
  static constexpr bool MARKS_LOG = true;
  uint32_t mask = 0;  // the events ticked in "Set Log..."
  void Parse(const StepArg &a);
  bool Begin(StepRun &run);
};

struct RampStep : StepBase {  // ramp: {water | air: TO, over}
  static constexpr const char *NAME = "ramp";
  static constexpr const char *DESCRIPTION =
      "Moves the water or air slider a tenth of a degree at a time, evenly over `over`.";
  static constexpr const char *EXAMPLES = "{\"water\": 26.4, \"over\": \"70s\"}";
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

struct ParamStep : StepBase {  // param: {EE_ID_NAME: VALUE, ...}
  static constexpr const char *NAME = "param";
  static constexpr const char *DESCRIPTION =
      "Sets parameters while the device is off, as a service tool writes the EEPROM: each value "
      "in its kind's notation through the parameter store's own range check.";
  static constexpr const char *EXAMPLES = "{\"EE_ID_TARGET_AQUA_TEMP\": 27.0}";
  static constexpr bool MARKS_LOG = true;
  struct Value {
    int index = 0;
    uint16_t word = 0;
    std::string text;  // as written
  };
  std::vector<Value> values;
  void Parse(const StepArg &a);
  bool Begin(StepRun &run);
};

// ---- Waiting (WaitSteps.cpp) ----

struct WaitStep : StepBase {  // wait: DURATION
  static constexpr const char *NAME = "wait";
  static constexpr const char *DESCRIPTION = "Lets virtual time pass.";
  static constexpr const char *EXAMPLES = "\"10s\", \"2h 30min\", \"1d\"";
  static constexpr bool MARKS_LOG = true;
  int64_t ms = 0;
  void Parse(const StepArg &a);
  bool Begin(StepRun &run) { return Poll(run); }
  bool Poll(StepRun &run);
  int64_t Wake(const StepRun &run) const;
};

struct WaitDisplayStep : StepBase {  // wait-display: {text, within}
  static constexpr const char *NAME = "wait-display";
  static constexpr const char *DESCRIPTION =
      "Waits until the display shows the text, counting only what it shows from the step's start "
      "on; `within` defaults to 10 s.";
  static constexpr const char *EXAMPLES = "\"SErV\", {\"text\": \"dEFA\", \"within\": \"30s\"}";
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
  static constexpr const char *DESCRIPTION =
      "Waits until each lamp has been in its state for the last 3.2 s, from the step's start on; "
      "`within` defaults to 10 s.";
  static constexpr const char *EXAMPLES =
      "{\"Pause\": \"off\", \"Stop\": \"off\", \"within\": \"15s\"}";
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
  static constexpr const char *DESCRIPTION =
      "What the display shows now: four characters (a . after one asks for its point), or {text, "
      "points, blinking}; a glyph dark in its blink phase is waited for up to 600 ms.";
  static constexpr const char *EXAMPLES = "\"U120\", {\"text\": \"26.0^\", \"blinking\": \"___x\"}";
  DisplayPattern display;
  bool shown = false;                      // the text was seen
  bool litSeen[4] = {}, darkSeen[4] = {};  // glyphs while the blinking is watched
  bool pointLitSeen[4] = {}, pointDarkSeen[4] = {};
  // How long the blinking is watched: the blink period of what the marks judge.
  int64_t WatchMs() const;
  void Parse(const StepArg &a);
  bool Begin(StepRun &run);
  bool Poll(StepRun &run);
  int64_t Wake(const StepRun &run) const;
};

struct ExpectLampStep : StepBase {  // expect-lamp: {NAME: STATE, ...}
  static constexpr const char *NAME = "expect-lamp";
  static constexpr const char *DESCRIPTION =
      "Watches the lamps for 3.2 s: on and off must hold throughout, blinking means two changes or "
      "more, flashing mostly dark, blipping mostly lit.";
  static constexpr const char *EXAMPLES =
      "{\"Heater\": \"on\"}, {\"Heater\": \"flashing\", \"Pause\": \"blinking\"}";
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
  static constexpr const char *DESCRIPTION =
      "The parameters' words in the EEPROM image, each in its kind's notation as `vovsim params` "
      "prints it, or a range (\">= 1\", {min, max}).";
  static constexpr const char *EXAMPLES =
      "{\"EE_ID_DEVICE_STATE\": \"0xF8\"}, {\"EE_ID_CLOCK_STOP_COUNTER\": \">= 1\"}";
  std::vector<ParamExpect> params;
  void Parse(const StepArg &a);
  bool Begin(StepRun &run);
};

struct ExpectLogStep : StepBase {  // expect-log: {event, value, column2 | line, count, since}
  static constexpr const char *NAME = "expect-log";
  static constexpr const char *DESCRIPTION =
      "A line of the event log since the last action step began: the event, and column 1 (value) "
      "and 2 (column2) if given.";
  static constexpr const char *EXAMPLES =
      "{\"event\": \"State\", \"value\": 3}, {\"event\": \"EEWR\", \"value\": "
      "\"EE_ID_DEVICE_STATE_L\"}";
  LogMatch match;
  LineCount count;
  Since since;
  void Parse(const StepArg &a);
  bool Begin(StepRun &run);
};

struct ExpectNoLogStep : StepBase {  // expect-no-log: {event, value, column2 | line, since}
  static constexpr const char *NAME = "expect-no-log";
  static constexpr const char *DESCRIPTION =
      "No such line of the event log since the last action step began.";
  static constexpr const char *EXAMPLES = "{\"event\": \"Service\"}";
  LogMatch match;
  Since since;
  void Parse(const StepArg &a);
  bool Begin(StepRun &run);
};

// ---- The beeper (BeepSteps.cpp) ----

struct ExpectBeepStep : StepBase {  // expect-beep | expect-beep: LENGTH | {length, since}
  static constexpr const char *NAME = "expect-beep";
  static constexpr const char *DESCRIPTION =
      "A beep of that length (any beep without one) began since the last action step, or "
      "since start, line N or now; one still sounding is heard to its end.";
  static constexpr const char *EXAMPLES =
      "\"200ms\", {\"length\": \"500ms\", \"since\": \"start\"}";
  static constexpr bool NEEDS_ARGUMENT = false;
  std::optional<int64_t> length;  // ticks; none: any beep
  Since since;
  void Parse(const StepArg &a);
  bool Begin(StepRun &run) { return Poll(run); }
  bool Poll(StepRun &run);
  int64_t Wake(const StepRun &run) const;
};

struct WaitBeepStep : StepBase {  // wait-beep: LENGTH | {length, within}
  static constexpr const char *NAME = "wait-beep";
  static constexpr const char *DESCRIPTION =
      "Waits for a beep of that length (or any) that begins from the step's start on, within a "
      "time (10 s by default).";
  static constexpr const char *EXAMPLES = "\"500ms\", {\"length\": \"500ms\", \"within\": \"1s\"}";
  static constexpr bool NEEDS_ARGUMENT = false;
  std::optional<int64_t> length;
  int64_t ms = 0;
  void Parse(const StepArg &a);
  bool Begin(StepRun &run) { return Poll(run); }
  bool Poll(StepRun &run);
  int64_t Wake(const StepRun &run) const;
};

struct ExpectNoBeepStep : StepBase {  // expect-no-beep | expect-no-beep: {for, since}
  static constexpr const char *NAME = "expect-no-beep";
  static constexpr const char *DESCRIPTION =
      "No beep began since the last action step (or since), nor begins within `for` from the "
      "step's start on.";
  static constexpr const char *EXAMPLES = "{\"for\": \"5s\", \"since\": \"now\"}";
  static constexpr bool NEEDS_ARGUMENT = false;
  int64_t ms = 0;  // watched from the step's start on as well
  Since since;
  void Parse(const StepArg &a);
  bool Begin(StepRun &run) { return Poll(run); }
  bool Poll(StepRun &run);
  int64_t Wake(const StepRun &run) const;
};

// ---- Pictures (ShotSteps.cpp) ----

struct ScreenshotStep : StepBase {  // screenshot: {save, compare-with, within}
  static constexpr const char *NAME = "screenshot";
  static constexpr const char *DESCRIPTION =
      "Draws the device face: `save` writes it into --shots DIR, `compare-with` (relative to the "
      "scenario) compares it pixel for pixel, at once or, with `within`, as soon as the face "
      "matches within that time.";
  static constexpr const char *EXAMPLES =
      "{\"save\": \"power-up.png\"}, {\"compare-with\": "
      "\"faces/power-up-all-lit.png\", \"within\": \"2s\"}";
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
                 RampStep, ExpectParamStep, ExpectLogStep, ExpectNoLogStep, ScreenshotStep,
                 ParamStep, ExpectBeepStep, WaitBeepStep, ExpectNoBeepStep>;

struct Step {
  int line = 0;        // 1-based line in the scenario file
  std::string source;  // the step's line as written, for reports
  StepAction action;
  // The step's name in the scenario language.
  const char *Name() const;
};

// The look back of a step that has one (expect-log, expect-no-log, expect-beep,
// expect-no-beep); null for the others.
const Since *SinceOf(const StepAction &action);

// The step names, as "power, reset, ..."; the step of that name with its argument read
// (false: no step has that name; a step given no argument that needs one is refused at
// stepLine).
std::string StepNames();
bool ParseStep(const std::string &name, const StepArg &arg, int stepLine, StepAction *out);

}  // namespace vovsim
