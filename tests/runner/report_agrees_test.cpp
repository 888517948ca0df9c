// report_agrees_test.cpp - every scenario of the project run with --report and --vcd: each
// lamp row of the report's timeline and each lamp wire of the value change dump change at
// the same virtual times, and agree on what the lamp shows between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DeviceFace.h"
#include "HtmlReport.h"
#include "RunTimeline.h"
#include "Runner.h"
#include "Scenario.h"
#include "host/testing.h"
#include "temp_dir.h"

namespace {

struct Change {
  int64_t ms;  // virtual milliseconds (the dump's microseconds count ticks within one)
  bool lit;
};

// The lamp wires of a dump: name ("Light", "Sens 1", ...) -> the initial value at 0 and
// each change after it.
std::map<std::string, std::vector<Change>> LampWires(const std::string &path) {
  std::ifstream in(path);
  std::map<std::string, std::string> nameOfId;
  std::map<std::string, std::vector<Change>> wires;
  std::string line;
  int64_t us = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "$var") {
      std::string kind, width, id, name;
      words >> kind >> width >> id >> name;
      if (name.rfind("lamp_", 0) == 0) {
        std::string lamp = name.substr(5);
        for (char &c : lamp)
          if (c == '_') c = ' ';
        nameOfId[id] = lamp;
      }
    } else if (!first.empty() && first[0] == '#') {
      us = std::stoll(first.substr(1));
    } else if (!first.empty() && (first[0] == '0' || first[0] == '1')) {
      const auto found = nameOfId.find(first.substr(1));
      if (found == nameOfId.end()) continue;
      std::vector<Change> &w = wires[found->second];
      const Change c{us / 1000, first[0] == '1'};
      if (!w.empty() && w.back().lit == c.lit) continue;
      w.push_back(c);
    }
  }
  return wires;
}

// The dump's value at the end of millisecond `ms`.
bool LitAt(const std::vector<Change> &wire, int64_t ms) {
  bool lit = false;
  for (const Change &c : wire) {
    if (c.ms > ms) break;
    lit = c.lit;
  }
  return lit;
}

class ReportAgrees : public ::testing::TestWithParam<std::string> {};

TEST_P(ReportAgrees, EachLampRowChangesWhereTheDumpsWireChanges) {
  fwtest::TempDir dir("report-agrees");
  vovsim::Scenario scenario;
  std::string error;
  ASSERT_TRUE(vovsim::LoadScenario(std::string(VOVSIM_SOURCE_DIR) + "/scenarios/" + GetParam(),
                                   &scenario, &error))
      << error;
  fwtest_ResetAll();
  vovsim::RunRecorder recorder;  // hears what the report's own recorder hears
  vovsim::RunOptions options;
  options.vcdFile = dir.File("run.vcd");
  options.timelineFile = dir.File("run.timeline");
  options.listener = &recorder;
  const vovsim::RunResult result = vovsim::RunScenarioWithTimeline(scenario, options);
  fwtest_ResetAll();
  ASSERT_EQ(result.outcome, vovsim::Outcome::Passed) << result.message;
  const int64_t end = std::max(result.virtualMs, recorder.latest);
  recorder.Finish(end);

  const auto wires = LampWires(options.vcdFile);
  for (int lamp = 0; lamp < vovsim::RunRecorder::LAMPS; ++lamp) {
    const std::string name = face::LampNames[lamp];
    SCOPED_TRACE(name);
    const auto found = wires.find(name);
    ASSERT_NE(found, wires.end());
    const std::vector<Change> &wire = found->second;
    const auto spans = recorder.lamps[lamp].SpansTo(end);
    // Where the row has no span the report draws the lamp dark.
    if (spans.empty()) {
      for (const Change &c : wire) EXPECT_FALSE(c.lit) << "lit at " << c.ms << " ms, drawn dark";
      continue;
    }
    // Before the row's first span it is drawn dark.
    for (const Change &c : wire) {
      if (c.ms < spans.front().from) {
        EXPECT_FALSE(c.lit) << "lit at " << c.ms << " ms, drawn dark";
      }
    }
    for (size_t i = 0; i < spans.size(); ++i) {
      const int64_t from = spans[i].from;
      const int64_t to = i + 1 < spans.size() ? spans[i + 1].from : end + 1;
      bool changesThere = from == 0;
      int inside = 0;
      for (const Change &c : wire) {
        changesThere = changesThere || c.ms == from;
        if (c.ms > from && c.ms < to) ++inside;
      }
      EXPECT_TRUE(changesThere) << "the row changes at " << from << " ms, the wire does not";
      const auto state = spans[i].state;
      if (state == chart::LAMP_LIT || state == chart::LAMP_DARK) {
        EXPECT_EQ(inside, 0) << "the wire changes inside the steady span from " << from << " ms";
        EXPECT_EQ(LitAt(wire, from), state == chart::LAMP_LIT) << "span from " << from << " ms";
      } else {
        EXPECT_GT(inside, 0) << "the row blinks from " << from << " ms, the wire does not";
      }
    }
  }
}

std::vector<std::string> ProjectScenarios() {
  std::vector<std::string> names;
  for (const auto &e :
       std::filesystem::directory_iterator(std::string(VOVSIM_SOURCE_DIR) + "/scenarios"))
    if (e.path().extension() == ".yaml") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(EveryScenario, ReportAgrees, ::testing::ValuesIn(ProjectScenarios()),
                         [](const ::testing::TestParamInfo<std::string> &param) {
                           std::string n = param.param.substr(0, param.param.size() - 5);
                           for (char &c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

}  // namespace
