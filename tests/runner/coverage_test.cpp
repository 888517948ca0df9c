// What a suite of scenarios made the device do, counted (`vovsim run --coverage`, `vovsim
// coverage`): exact counts of chosen behaviours of a suite of two, the same file from one
// run with -j and from its shards merged, the behaviours never reached listed, the table
// in the HTML report and on a page of its own, and files that are no coverage refused.
#include <string>

#include "runner_fixture.h"

namespace runnertest {
namespace {

// The target temperature raised by a tenth in the menus: four Enters, one Down, one Up,
// two Returns; one confirmed editor.
const char MENU_CHANGE[] =
    "name: a setting changed from the menus\n"
    "clock: {date: 2013-02-25, time: \"12:00\"}\n"
    "steps:\n"
    "  - power: on\n"
    "  - wait-lamp: {Pause: off, Stop: off, within: 15s}\n"
    "  - press: Enter\n  - press: Down\n  - press: Enter\n  - press: Enter\n"
    "  - press: Up\n  - press: Enter\n"
    "  - expect-param: {EE_ID_TARGET_AQUA_TEMP: 26.1}\n"
    "  - press: Return\n  - press: Return\n"
    "  - wait-display: \"25.0^\"\n"
    "  - power: off\n";

// Off clicked during the start-up animation, on again, and the Heater key: pause.
const char CYCLE_AND_HEATER[] =
    "name: a power cycle in the start-up, then the Heater key\n"
    "clock: {date: 2013-02-25, time: \"12:00\"}\n"
    "steps:\n"
    "  - power: on\n  - wait: 1s\n  - power: off\n  - power: on\n"
    "  - wait-lamp: {Pause: off, Stop: off, within: 15s}\n"
    "  - press: Heater\n"
    "  - wait-lamp: {Pause: blinking}\n";

class CoverageTest : public RunnerTest {
 protected:
  void SetUp() override {
    Write("a.yaml", MENU_CHANGE);
    Write("b.yaml", CYCLE_AND_HEATER);
  }
};

// The count of an item of a group in a coverage file, -1 when there is none.
long CountOf(const std::string &file, const std::string &group, const std::string &name) {
  const size_t g = file.find("{\"id\": \"" + group + "\"");
  if (g == std::string::npos) return -1;
  const size_t end = file.find("}}", g);
  const std::string key = "\"" + name + "\": ";
  const size_t at = file.find(key, g);
  if (at == std::string::npos || at > end) return -1;
  return std::stol(file.substr(at + key.size()));
}

struct Counted {
  const char *group, *name;
  long count;
};

TEST_F(CoverageTest, ASuiteOfTwoCountsWhatTheDeviceDidAndListsWhatItNeverDid) {
  const Outcome run = Vovsim({"run", "a.yaml", "b.yaml", "-j", "2", "--coverage", "whole.json"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string whole = Read("whole.json");
  const Counted counted[] = {
      {"key-pressed", "Enter", 4},
      {"key-pressed", "Return", 2},
      {"key-pressed", "Heater", 1},
      {"key-pressed", "Stop", 0},
      // The menu row shown once and its editor confirmed; the value editor entered once.
      {"menu", "20 tEnP", 1},
      {"confirm", "20 tEnP", 1},
      {"screen", "Value editor", 1},
      // a: one power-on; b: two, the first switched off during the start-up.
      {"power", "power on", 3},
      {"power", "power off during the start-up", 1},
      {"power", "power off", 1},
      // Raised at both fresh power-ups, and cleared at b's second: the first one saved the
      // parameters it set.
      {"alarm-raised", "12 factory defaults", 2},
      {"alarm-cleared", "12 factory defaults", 1},
      {"alarm-raised", "0 water cold", 0},
      {"mode", "pause", 1},  // the Heater key in automatic mode
      // Written by both factory resets and by the confirmed editor.
      {"param", "EE_ID_TARGET_AQUA_TEMP", 3},
  };
  for (const Counted &c : counted)
    EXPECT_EQ(CountOf(whole, c.group, c.name), c.count) << c.group << " " << c.name << "\n"
                                                        << whole;

  // The same counts from the two shards of the suite, merged.
  ASSERT_EQ(Vovsim({"run", "a.yaml", "b.yaml", "--shard", "1/2", "--coverage", "s1.json"}).status,
            0);
  ASSERT_EQ(Vovsim({"run", "a.yaml", "b.yaml", "--shard", "2/2", "--coverage", "s2.json"}).status,
            0);
  const Outcome merged =
      Vovsim({"coverage", "s1.json", "s2.json", "--coverage", "merged.json", "--html", "c.html"});
  ASSERT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(Read("merged.json"), whole);
  EXPECT_TRUE(Contains(merged.out, "Coverage of 2 scenarios: ")) << merged.out;
  EXPECT_TRUE(Contains(merged.out,
                       "  Alarms raised: 1 of 13\n    never: 0 water cold, 1 water "
                       "hot, 2 clock stopped"))
      << merged.out;
  EXPECT_TRUE(Contains(merged.out, "  Keys held for 500 passes")) << merged.out;
  EXPECT_TRUE(Contains(Read("c.html"), "<tr class=\"never\"><td>0 water cold</td>"));
}

TEST_F(CoverageTest, TheReportShowsTheRunsCoverage) {
  const Outcome o = Vovsim({"run", "a.yaml", "--coverage", "c.json", "--report", "r.html"});
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string report = Read("r.html");
  EXPECT_TRUE(Contains(report, "<h2>Coverage</h2>")) << report.substr(0, 400);
  EXPECT_TRUE(Contains(report, "<tr><td>20 tEnP</td><td class=\"n\">1</td></tr>"));
}

TEST_F(CoverageTest, AFileThatIsNoCoverageIsRefused) {
  Write("other.json", "{\"groups\": []}\n");
  const Outcome o = Vovsim({"coverage", "other.json", "a.yaml"});
  EXPECT_EQ(o.status, 2);
  EXPECT_TRUE(Contains(o.err, "other.json: not a coverage file of vovsim run --coverage")) << o.err;
  EXPECT_TRUE(Contains(o.err, "a.yaml: not a coverage file")) << o.err;
}

}  // namespace
}  // namespace runnertest
