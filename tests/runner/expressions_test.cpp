// The scenario language's finer expressions: lamps flashing or blipping, display points
// and blinking marks, expect-no-log, ranges of parameters, short and repeated presses, a
// key held across power on, every problem of a malformed file, a failing step written
// over several lines echoed whole, the speed note against a measured pause, and the log
// selection.
#include <cmath>
#include <set>
#include <sstream>
#include <string>

#include "Report.h"
#include "runner_fixture.h"

namespace runnertest {
namespace {

const char *const HEAD = POWERED_AT_NOON;

TEST_F(RunnerTest, FinerExpressionsHoldOnTheHeaterKeyInAutomaticMode) {
  Write("fine.yaml",
        std::string(HEAD) +
            "  - expect-display: {text: \"25.0^\", blinking: \"___?\"}\n"
            "  - press: Heater\n"
            // Forced off against the thermostat the Heater lamp is dark with short flashes.
            "  - expect-lamp: {Heater: flashing, Pause: blinking}\n"
            "  - expect-no-log: {event: Service}\n"
            "  - expect-no-log: {event: State, value: 1}\n"
            "  - expect-param:\n"
            "      EE_ID_DEVICE_STATE: \">= 0x10\"\n"
            "      EE_ID_TARGET_AQUA_TEMP: {min: 25.5, max: 26.5}\n"
            "      EE_ID_MIN_HEATER_TIME: \"< 61\"\n"
            "  - press: {key: Down, times: 3, for: 200ms, gap: 0}\n"
            "  - press: {key: Up, for: 450ms}\n");
  const Outcome o = Vovsim({"run", "fine.yaml"});
  EXPECT_EQ(o.status, 0) << o.out << o.err;
  // HEAD brings three steps and the text above adds eight. A press repeated three times and an
  // expect-param with three conditions each count as one step, so adding a line to HEAD changes
  // this number.
  EXPECT_TRUE(Contains(o.out, "(11 steps, ")) << o.out;
}

struct Failing {
  const char *name;
  const char *steps;
  // A part of the error output, cut off before text such as seconds or lit times that the test
  // does not pin down.
  const char *seen;
};

const Failing FAILING[] = {
    {"a log line that must not be there", "  - press: Heater\n  - expect-no-log: {event: State}\n",
     "expected no log line \"State\" since the step at line 7, seen [12:00:"},
    {"a parameter outside its range", "  - expect-param: {EE_ID_TARGET_AQUA_TEMP: {min: 26.5}}\n",
     "EE_ID_TARGET_AQUA_TEMP: expected >= 26.5, seen 26.0 (0x0104)"},
    {"a point that must be dark", "  - expect-display: {text: \"25.0^\", points: exact}\n",
     "expected \"25.0^\", seen \"25.0^.\""},
    {"a steady position that blinks", "  - expect-display: {text: \"25.0^\", blinking: \"x___\"}\n",
     "blinking \"x___\", seen blinking \"____\""},
    {"a flashing lamp taken for blipping",
     "  - press: Heater\n  - expect-lamp: {Heater: blipping}\n",
     "Heater: expected blipping, seen flashing (lit "},
};

TEST_F(RunnerTest, FinerExpressionsFailWithWhatWasSeen) {
  for (const Failing &c : FAILING) {
    SCOPED_TRACE(c.name);
    Write("case.yaml", std::string(HEAD) + c.steps);
    const Outcome o = Vovsim({"run", "case.yaml"});
    // Status 1 shows that the file was accepted and ran; a spelling mistake in a row's steps would
    // give 2 instead.
    EXPECT_EQ(o.status, 1) << o.out;
    EXPECT_TRUE(Contains(o.err, c.seen)) << o.err;
  }
}

// Echoed without its comments, and labelled in the report's timeline with what was
// expected and seen, not with one of its own lines.
TEST_F(RunnerTest, AStepOverSeveralLinesIsEchoedWhole) {
  struct Case {
    const char *steps, *echo, *label;
  };
  const Case cases[] = {
      {"  - expect-lamp:   # by day\n"
       "      # the phase lamps\n"
       "      Day: on   # lit\n"
       "      Night: on\n",
       "long.yaml:7: expect-lamp:\n      Day: on\n      Night: on\n  Night: expected on, seen off",
       "line 7: Night: expected on, seen off"},
      {"  - expect-display: {text: \"25.0^\",\n"
       "      points: exact}  # the point dark\n",
       "long.yaml:7: expect-display: {text: \"25.0^\",\n      points: exact}\n  expected",
       "line 7: expected &quot;25.0^&quot;, seen &quot;25.0^.&quot;"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.steps);
    Write("long.yaml", std::string(HEAD) + c.steps + "  - wait: 1s\n");
    const Outcome o = Vovsim({"run", "long.yaml", "--report", "long.html"});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(Contains(o.err, c.echo)) << o.err;
    const std::string html = Read("long.html");
    EXPECT_TRUE(Contains(html, c.label)) << html;
    EXPECT_FALSE(Contains(html, "# ")) << "a comment in the report";
  }
}

TEST_F(RunnerTest, AMalformedFileIsReportedWithEveryProblem) {
  Write("bad.yaml",
        "name: x\ncolour: red\nsteps:\n  - power: on\n  - press: Entr\n  - wait: 5\n"
        "  - expect-lamp: {Heater: dim}\n  - press: {key: Up, for: 0ms}\n"
        "  - expect-param: {EE_ID_TARGET_AQUA_TEMP: \">= warm\"}\n"
        "  - expect-display: {text: \"25.0^\", blinking: \"xx\"}\n");
  const Outcome o = Vovsim({"run", "bad.yaml"});
  EXPECT_EQ(o.status, 2);
  for (const char *line :
       {"bad.yaml:2: unknown header key `colour`", "bad.yaml:5: press: unknown key `Entr`",
        "bad.yaml:6: wait: `5` is not a duration", "bad.yaml:7: Heater: `dim` is not on, off",
        "bad.yaml:8: press: for must be at least 1ms",
        "bad.yaml:9: EE_ID_TARGET_AQUA_TEMP: `warm` is not",
        "bad.yaml:10: blinking: `xx` is not four marks"})
    EXPECT_TRUE(Contains(o.err, line)) << line << "\n" << o.err;
}

// The key's level is on the input from the firmware's first instruction on, so Up held
// across power on restores the factory parameters; and the header's speed is told with
// what a virtual second is.
TEST_F(RunnerTest, UpHeldAcrossPowerOnRestoresTheFactoryParameters) {
  Write("change.yaml",
        "clock: {date: 2013-02-25, time: \"12:00\"}\nsteps:\n  - power: on\n"
        "  - wait-lamp: {Pause: off, Stop: off, within: 15s}\n  - press: Enter\n"
        "  - press: Down\n  - press: Enter\n  - press: Enter\n"
        "  - expect-display: \"26.0^\"\n  - hold: {key: Up, for: 2200ms}\n  - press: Enter\n"
        "  - expect-param: {EE_ID_TARGET_AQUA_TEMP: 27.0}\n  - power: off\n");
  // Raises the water target from 26.0 to 27.0 and keeps it in changed.cfg. Both scenarios below
  // start from that file, so the test cannot go on if this run fails.
  ASSERT_EQ(Vovsim({"run", "change.yaml", "--config", "changed.cfg"}).status, 0);
  const std::string after = "  - wait: 5s\n  - expect-param: {EE_ID_TARGET_AQUA_TEMP: 26.0}\n";
  Write("held.yaml",
        "config: changed.cfg\nspeed: 100\nsteps:\n"
        "  - power: {state: on, key: Up, for: 1s}\n" +
            after);
  const Outcome o = Vovsim({"run", "held.yaml"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(Contains(o.out,
                       "speed 100: a virtual second is 100 s of the device's clock and up "
                       "to 66.7 device seconds"))
      << o.out;
  // The counterpart without the key: the target stays at 27.0, so it is the held key and not the
  // power-on that restores 26.0. It runs after held.yaml on the same file, so it also needs that
  // run to have left the 27.0 in changed.cfg.
  Write("plain.yaml", "config: changed.cfg\nsteps:\n  - power: on\n" + after);
  const Outcome plain = Vovsim({"run", "plain.yaml"});
  EXPECT_EQ(plain.status, 1);
  EXPECT_TRUE(Contains(plain.err, "expected 26.0, seen 27.0")) << plain.err;

  // A key can accompany power on but not power off, which is refused when the file is loaded.
  Write("refused.yaml", "steps:\n  - power: {state: off, key: Up}\n");
  EXPECT_EQ(Vovsim({"run", "refused.yaml"}).status, 2);
}

// The result line's speed note gives the firmware's own seconds per virtual second, as a
// pause of EE_ID_PAUSE_TIME (600 device seconds) measures them: it ends within a virtual
// second of 600 / rate.
TEST_F(RunnerTest, APauseLastsTheDeviceSecondsTheSpeedNoteGives) {
  const struct {
    int speed;
    const char *rate;
  } cases[] = {{2, "4.0"}, {3, "10.1"}, {6, "62.5"}, {10, "66.7"}, {1000, "66.7"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.speed);
    const double rate = vovsim::DeviceSecondsPerVirtualSecond(c.speed);
    const long pauseMs = std::lround(600000 / rate);
    Write("pause.yaml", "speed: " + std::to_string(c.speed) +
                            "\nclock: {date: 2013-02-25, time: \"12:00\"}\nsteps:\n"
                            "  - power: on\n  - wait-lamp: {Pause: off, Stop: off, within: 15s}\n"
                            "  - press: Pause\n  - expect-log: {event: State, value: 3}\n"
                            "  - wait: " +
                            std::to_string(pauseMs - 1000) +
                            "ms\n  - expect-no-log: {event: State, value: 1}\n  - wait: 2s\n"
                            "  - expect-log: {event: State, value: 1}\n");
    const Outcome o = Vovsim({"run", "pause.yaml"});
    EXPECT_EQ(o.status, 0) << o.out << o.err;
    EXPECT_TRUE(Contains(o.out, "speed " + std::to_string(c.speed) + ": a virtual second is " +
                                    std::to_string(c.speed) +
                                    " s of the device's clock and up to " + c.rate +
                                    " device seconds"))
        << o.out;
  }
}

// "Set Log..." as a step: the log holds the ticked events only, from the step on, and the
// selection is kept in the configuration as the dialog's OK keeps it.
TEST_F(RunnerTest, SelectLogChoosesTheEventsTheLogWrites) {
  // The pointer arithmetic skips HEAD's own header and appends its steps alone, because this file
  // opens with its own header and puts select-log before power on. The searched text must occur in
  // HEAD, as the result of find serves directly as the offset.
  Write("select.yaml", std::string("name: select\nsteps:\n  - select-log: [Heater]\n") +
                           (HEAD + std::string(HEAD).find("  - power")) +
                           "  - press: Heater\n  - wait: 2s\n"
                           "  - expect-log: {event: Heater}\n  - expect-no-log: {event: AquaT}\n"
                           "  - select-log: none\n  - press: Heater\n  - wait: 2s\n"
                           "  - expect-no-log: {event: Heater}\n  - power: off\n");
  const Outcome o = Vovsim({"run", "select.yaml", "--log", "run.log", "--config", "run.cfg"});
  ASSERT_EQ(o.status, 0) << o.out << o.err;
  // A set, because it matters which events occur and not how often. Each log line starts with
  // date, time and event name separated by tabs, so three reads from the stream reach the name.
  std::set<std::string> events;
  std::istringstream log(Read("run.log"));
  for (std::string line; std::getline(log, line);) {
    std::istringstream fields(line);
    std::string date, time, event;
    fields >> date >> time >> event;
    events.insert(event);
  }
  // LogON and LogOFF appear although the selection did not name them. The set cannot tell the two
  // Heater presses apart; the scenario's own expect-no-log step covers the second one.
  EXPECT_EQ(events, (std::set<std::string>{"LogON", "Heater", "LogOFF"}));
  // The last selection was none, so the mask kept in the file is 0 and no longer the one for
  // Heater.
  EXPECT_TRUE(Contains(Read("run.cfg"), "LogMask=0\n")) << Read("run.cfg");

  // One fault per line: an event that cannot be chosen, a duplicate, a misspelt name given without
  // a list, and a mapping where a list belongs.
  Write("bad.yaml",
        "steps:\n  - select-log: [Heater, LogON]\n  - select-log: [Heater, Heater]\n"
        "  - select-log: Hetaer\n  - select-log: {Heater: on}\n");
  const Outcome bad = Vovsim({"run", "bad.yaml"});
  EXPECT_EQ(bad.status, 2);
  for (const char *line : {"bad.yaml:2: select-log: LogON is always written",
                           "bad.yaml:3: select-log: Heater is given twice",
                           "bad.yaml:4: select-log: unknown event `Hetaer`",
                           "bad.yaml:5: select-log: expected a list of events"})
    EXPECT_TRUE(Contains(bad.err, line)) << line << "\n" << bad.err;
}

}  // namespace
}  // namespace runnertest
