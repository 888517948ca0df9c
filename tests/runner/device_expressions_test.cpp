// What a scenario can say of the device beyond its display and lamps: the beeper's beeps
// (at power-up, at an accepted and at a refused key), a blinking point and a point met in
// its dark phase right after its screen was drawn, touches of a key shorter than a click,
// counted log lines and where a log check looks from, a whole log line, a parameter set
// while the device is off, and `?` for any glyph. Each passes on the device, and each
// fails with what was expected and what was seen.
#include <string>

#include "runner_fixture.h"

namespace runnertest {
namespace {

const char *const HEAD = POWERED_AT_NOON;

struct Case {
  const char *name;
  const char *steps;  // after HEAD
  const char *seen;   // the failure's report; null: the scenario passes
  int status = 1;     // of a failure: 1 an expectation failed, 2 the file is refused
};

const Case CASES[] = {
    // The power-up beeps 500 ticks (reason 0), long before the status display is up.
    {"the power-up beep",
     "  - expect-beep: {length: 500ms, since: start}\n  - expect-no-beep: {since: line 6}\n",
     nullptr},
    {"the power-up beep waited for",
     "  - power: off\n  - power: on\n  - wait-beep: {length: 500ms, within: 1s}\n", nullptr},
    {"the power-up beep is no shorter one", "  - expect-beep: {length: 100ms, since: start}\n",
     "expected a beep of 100ms since the start, seen beeps of 500ms at 0:00:00."},
    // Enter opens the menu with an accepted key's 10 ticks; Up from "LIGh" is refused with
    // 200 ticks.
    {"an accepted and a refused key",
     "  - press: Enter\n  - expect-beep: 10ms\n  - press: {key: Up, for: 10ms, gap: 0}\n"
     "  - wait-display: {text: \"----\", within: 100ms}\n  - expect-beep: 200ms\n"
     "  - expect-no-beep: {for: 1s, since: now}\n",
     nullptr},
    {"a refused key beeps longer", "  - press: Enter\n  - press: Down\n  - expect-beep: 200ms\n",
     "expected a beep of 200ms since the step at line 8, seen beeps of 10ms at 0:00:"},
    {"no beep where one came", "  - press: Enter\n  - expect-no-beep\n",
     "expected no beep since the step at line 7, seen a beep of 10ms at 0:00:"},
    {"a beep that never comes", "  - wait-beep: {within: 2s}\n",
     "expected any beep within 0:00:02.000, seen no beep"},
    // The status rotates on its own: its rightmost point is lit and blinks, steady at the
    // water temperature's position 1.
    {"a blinking point", "  - expect-display: {text: \"25.0^.\", blinking: \"__.___.x\"}\n",
     nullptr},
    {"a steady point that blinks",
     "  - expect-display: {text: \"25.0^.\", blinking: \"__.___._\"}\n",
     "expected \"25.0^.\" blinking \"__.___._\", seen blinking \"__.___.x\" (watched for "
     "0:00:00.600)"},
    // The greeting's four points blink, its glyphs not judged: watched for 400 ms.
    {"the greeting's blinking points",
     "  - power: off\n  - power: on\n  - wait-display: {text: \"U.1.2.0.\", within: 8s}\n"
     "  - expect-display: {text: \"U.1.2.0.\", blinking: \"?.x?.x?.x?.x\"}\n",
     nullptr},
    // The status is drawn anew when the menu times out, in the dark phase of its blinking
    // point: the point counts as lit when it lights within its blink period.
    {"a point just drawn in its dark phase",
     "  - press: Enter\n  - wait-display: {text: \"25.0^\", within: 15s}\n"
     "  - expect-display: \"25.0^.\"\n",
     nullptr},
    {"a point that stays dark", "  - expect-display: \"25.0.^\"\n",
     "expected \"25.0.^\", seen \"25.0^"},
    // The keypad gives an event on the sixth pass that reads the key: a 3 ms touch gives
    // none, a 10 ms one gives one.
    {"a touch too short and one long enough",
     "  - press: Enter\n  - press: {key: Down, for: 3ms}\n  - expect-no-beep\n"
     "  - expect-display: \"LIGh\"\n  - press: {key: Down, for: 10ms}\n  - expect-beep: 10ms\n"
     "  - expect-display: \"HEAt\"\n",
     nullptr},
    {"five passes give no event",
     "  - press: Enter\n  - press: {key: Down, for: 5ms}\n  - expect-display: \"HEAt\"\n",
     "expected \"HEAt\", seen \"LIGh\""},
    // The start-up logs State 2 (stop, restored) and State 1 (automatic).
    {"log lines counted",
     "  - expect-log: {event: State, count: 2, since: start}\n"
     "  - expect-log: {event: State, value: 1, at-most: 1, since: line 4}\n"
     "  - expect-log: {event: LogON, at-least: 1, at-most: 1, since: start}\n"
     "  - expect-no-log: {event: State, since: line 6}\n",
     nullptr},
    {"a count that differs", "  - expect-log: {event: State, count: 3, since: start}\n",
     "expected 3 log lines \"State\" since the start, seen 2 (the last State lines: [12:00:0"},
    {"a whole line",
     "  - expect-log: {line: \"2013.02.25\\t12:00:??\\tState\\t1\\t\", since: start}\n", nullptr},
    {"a whole line of another format",
     "  - expect-log: {line: \"2013.02.25\\t12:00:??\\tState\\t1\\t0x00\", since: start}\n",
     "case.yaml:7: column2: `0x00` never appears in a State line", 2},
    // The time of day as the status shows it, whatever minute it is.
    {"a ? in a time item", "  - wait-display: \"12.??\"\n  - wait-display: \"?2.0?\"\n", nullptr},
    {"a ? that does not fit", "  - wait-display: {text: \"13.??\", within: 3s}\n",
     "expected \"13.??\" within 0:00:03.000, seen \""},
    // A service tool writes a parameter while the device is off; the device keeps it.
    {"a parameter set while off",
     "  - power: off\n  - param: {EE_ID_TARGET_AQUA_TEMP: 27.0, EE_ID_BEEPER_OPT: 0x81}\n"
     "  - expect-param: {EE_ID_TARGET_AQUA_TEMP: 27.0}\n  - power: on\n"
     "  - wait-lamp: {Pause: off, Stop: off, within: 15s}\n"
     "  - expect-param: {EE_ID_TARGET_AQUA_TEMP: 27.0, EE_ID_BEEPER_OPT: 0x81}\n"
     "  - press: Enter\n  - expect-no-beep\n",
     nullptr},
    {"a parameter above its maximum", "  - power: off\n  - param: {EE_ID_TARGET_AQUA_TEMP: 33.0}\n",
     "EE_ID_TARGET_AQUA_TEMP: 33.0 refused by the parameter store: outside its range "
     "23.0..32.0"},
    {"a parameter while the device is on", "  - param: {EE_ID_TARGET_AQUA_TEMP: 27.0}\n",
     "the device is on: a parameter is set only while it is off"},
};

TEST_F(RunnerTest, DeviceExpressionsHoldAndFailWithWhatWasSeen) {
  for (const Case &c : CASES) {
    SCOPED_TRACE(c.name);
    Write("case.yaml", std::string(HEAD) + c.steps);
    const Outcome o = Vovsim({"run", "case.yaml"});
    if (c.seen == nullptr) {
      EXPECT_EQ(o.status, 0) << o.out << o.err;
      continue;
    }
    EXPECT_EQ(o.status, c.status) << o.out;
    EXPECT_TRUE(Contains(o.err, c.seen)) << o.err;
  }
}

// A fresh EEPROM holds no parameters until the first power-up, which would replace a
// value written into it with the factory values: the runner says so.
TEST_F(RunnerTest, AParameterIsRefusedBeforeTheFirstPowerUp) {
  Write("fresh.yaml", "steps:\n  - param: {EE_ID_TARGET_AQUA_TEMP: 27.0}\n");
  const Outcome o = Vovsim({"run", "fresh.yaml"});
  EXPECT_EQ(o.status, 1);
  EXPECT_TRUE(Contains(o.err, "the EEPROM holds no parameters yet (EE_ID_EE_VERSION is 0xFFFF"))
      << o.err;
}

TEST_F(RunnerTest, MalformedDeviceExpressionsAreRefusedWithTheirLines) {
  Write("bad.yaml",
        "steps:\n  - expect-beep: {length: 0ms}\n  - wait-beep: {length: 1s, for: 2s}\n"
        "  - expect-log: {event: State, since: line 9}\n"
        "  - expect-log: {event: State, count: 1, at-most: 2}\n"
        "  - expect-log: {line: \"State 1\"}\n  - param: {EE_ID_TARGET_AQUA_TEMP: warm}\n"
        "  - expect-display: {text: \"25.0^\", blinking: \"_._x\"}\n"
        "  - expect-no-beep: {since: yesterday}\n");
  const Outcome o = Vovsim({"run", "bad.yaml"});
  EXPECT_EQ(o.status, 2);
  for (const char *line :
       {"bad.yaml:2: length: a beep lasts 1ms to 1min", "bad.yaml:3: wait-beep: unknown key `for`",
        "bad.yaml:4: expect-log: since: line 9: no step of the scenario begins on that line",
        "bad.yaml:5: expect-log: give count alone", "bad.yaml:6: line: `State 1` is not a log line",
        "bad.yaml:7: EE_ID_TARGET_AQUA_TEMP: `warm` is not", "bad.yaml:8: blinking: `_._x` is not",
        "bad.yaml:9: since: `yesterday` is not start"})
    EXPECT_TRUE(Contains(o.err, line)) << line << "\n" << o.err;
}

}  // namespace
}  // namespace runnertest
