// What the runner judges: only what the panel shows from a step's start on counts for
// the waits and the lamp expectations, and a blinking position met in its dark phase
// right after its screen was drawn counts as what it shows when lit.
#include <string>

#include "runner_fixture.h"

namespace runnertest {
namespace {

// At 12:00 the device lights neither the Service lamp nor the Night and Morning phases;
// before the first power-on every lamp shows its lit picture, and that picture from
// before the step must not count.
TEST_F(RunnerTest, WaitLampCountsOnlyWhatTheLampsShowFromTheStepOn) {
  Write("fresh.yaml",
        "clock: {date: 2013-02-25, time: \"12:00\"}\nsteps:\n  - wait: 5s\n  - power: on\n"
        "  - wait-lamp: {Service: on, Night: on, Morning: on}\n");
  const Outcome o = Vovsim({"run", "fresh.yaml"});
  EXPECT_EQ(o.status, 1) << o.out << o.err;
  EXPECT_TRUE(Contains(o.err, "Service: expected on within 0:00:10.000, seen off")) << o.err;

  // After a power cycle the lamps keep the pictures of the last run until the firmware
  // writes new ones: waiting for a steady state takes a whole judging window again.
  Write("cycle.yaml",
        "clock: {date: 2013-02-25, time: \"12:00\"}\nsteps:\n  - power: on\n"
        "  - wait-lamp: {Stop: off, Pause: off, Day: on, within: 15s}\n  - power: off\n"
        "  - wait: 2s\n  - power: on\n  - wait-lamp: {Stop: off, Pause: off, Day: on}\n"
        "  - expect-display: \"25.0^\"\n");
  const Outcome c = Vovsim({"run", "cycle.yaml"});
  EXPECT_EQ(c.status, 0) << c.out << c.err;
}

// The notice screen's fourth glyph blinks; at 0:00:08.835 the screen is drawn anew in
// the glyph's dark phase, and 180 ms later it is lit.
TEST_F(RunnerTest, ExpectDisplayTakesAFreshlyDrawnBlinkingPositionInItsLitPhase) {
  const std::string head =
      "clock: {date: 2013-03-01, time: \"07:00\"}\nspeed: 1000\nsteps:\n  - power: on\n"
      "  - wait-lamp: {Service: on, within: 10s}\n  - press: Return\n";
  Write("notice.yaml", head + "  - wait: 1775ms\n  - expect-display: \"ALAr\"\n");
  const Outcome o = Vovsim({"run", "notice.yaml"});
  EXPECT_EQ(o.status, 0) << o.out << o.err;

  // A position that stays dark for a whole blink period is dark.
  Write("dark.yaml", head + "  - wait: 1775ms\n  - expect-display: \"ALAb\"\n");
  const Outcome d = Vovsim({"run", "dark.yaml"});
  EXPECT_EQ(d.status, 1) << d.out << d.err;
  EXPECT_TRUE(Contains(d.err, "expected \"ALAb\", seen \"ALAr\"")) << d.err;
}

}  // namespace
}  // namespace runnertest
