// Running many scenarios: in parallel processes with -j, reported in the order of the
// command line, and shared among machines by the test runners' sharding convention.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ProcessPool.h"
#include "Report.h"
#include "Signals.h"
#include "runner_fixture.h"

namespace runnertest {
namespace {

// The scenarios of the PASS and FAIL lines, in the order printed.
std::vector<std::string> Reported(const std::string &out) {
  // Matches only names of the form that Suite writes, so the summary and other output lines are
  // passed over.
  static const std::regex line(R"(^(?:PASS|FAIL)  (s\d+\.yaml)  )");
  std::vector<std::string> names;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) {
    std::smatch m;
    if (std::regex_search(l, m, line)) names.push_back(m[1]);
  }
  return names;
}

class ScalingTest : public RunnerTest {
 protected:
  // Seven scenarios of different lengths, so that in parallel they end out of order;
  // the third fails.
  std::vector<std::string> Suite() {
    std::vector<std::string> files;
    for (int i = 0; i < 7; ++i) {
      const std::string name = "s" + std::to_string(i) + ".yaml";
      // The waits fall from 7 s for s0 to 1 s for s6. In s2 the extra step is the fourth line of
      // the file, hence the "s2.yaml:4" expected on stderr.
      Write(name, "steps:\n  - power: on\n  - wait: " + std::to_string(7 - i) + "s\n" +
                      (i == 2 ? "  - expect-display: \"9999\"\n" : ""));
      files.push_back(name);
    }
    return files;
  }

  // The variables belong to this process and would otherwise reach later tests. The shard test
  // also calls this between runs; unsetting a name that is not set does no harm.
  void TearDown() override {
    for (const char *name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE",
                             "TEST_TOTAL_SHARDS", "TEST_SHARD_INDEX", "TEST_SHARD_STATUS_FILE"})
      unsetenv(name);
  }
};

TEST_F(ScalingTest, ParallelRunReportsInCommandLineOrderWithOneSummaryAndJUnitFile) {
  std::vector<std::string> args = {"run", "-j", "4", "--junit", "all.xml", "--log", "run.log"};
  const std::vector<std::string> files = Suite();
  args.insert(args.end(), files.begin(), files.end());
  const auto start = std::chrono::steady_clock::now();
  const Outcome o = Vovsim(args);
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(Reported(o.out), files) << o.out;
  EXPECT_TRUE(Contains(o.out, "vovsim: 7 scenarios: 6 passed, 1 failed;")) << o.out;
  // The summary gives the run's own elapsed time, not the scenarios' times added up, and
  // the runner's peak memory; each result line that of the scenario's process.
  std::smatch m;
  const std::regex summary(R"(of virtual time in (\d+\.\d+) s of wall time: \d+ virtual ms per )"
                           R"(wall ms; peak memory (\d+\.\d) MB in the runner\n)");
  ASSERT_TRUE(std::regex_search(o.out, m, summary)) << o.out;
  EXPECT_LE(std::stod(m[1]), elapsed) << o.out;
  EXPECT_GT(std::stod(m[2]), 0) << o.out;
  const std::regex process(R"(, peak memory [1-9]\d*\.\d MB in its process\))");
  EXPECT_EQ(std::distance(std::sregex_iterator(o.out.begin(), o.out.end(), process),
                          std::sregex_iterator()),
            7)
      << o.out;
  EXPECT_TRUE(Contains(o.err, "s2.yaml:4: expect-display")) << o.err;
  const std::string xml = Read("all.xml");
  size_t at = 0;
  for (const std::string &f : files) {
    const size_t found = xml.find("file=\"" + f + "\"", at);
    ASSERT_NE(found, std::string::npos) << f;
    at = found;
  }
  for (int i = 0; i < 7; ++i)
    EXPECT_TRUE(Contains(Read("run.s" + std::to_string(i) + ".log"), "\tLogON\t"));
  // Sequentially the same.
  args[2] = "1";
  const Outcome one = Vovsim(args);
  EXPECT_EQ(Reported(one.out), files);
  EXPECT_EQ(Read("all.xml").size(), xml.size());
}

// Each machine runs its share; together the shares are the whole suite, none twice.
TEST_F(ScalingTest, ShardsTogetherRunTheWholeSuiteOnce) {
  const std::vector<std::string> files = Suite();
  for (const char *convention : {"--shard", "GTEST_", "TEST_"}) {
    SCOPED_TRACE(convention);
    // Counts gather over the three shards of one convention and start afresh for the next.
    std::map<std::string, int> runs;
    for (int k = 0; k < 3; ++k) {
      std::vector<std::string> args = {"run"};
      args.insert(args.end(), files.begin(), files.end());
      const std::string status = Path("status" + std::to_string(k));
      if (std::string(convention) == "--shard") {
        args.push_back("--shard");
        // --shard counts from one and the environment index from zero, so k = 2 is "3/3" here and
        // SHARD_INDEX 2 below.
        args.push_back(std::to_string(k + 1) + "/3");
      } else {
        const std::string p = convention;
        setenv((p + "TOTAL_SHARDS").c_str(), "3", 1);
        setenv((p + "SHARD_INDEX").c_str(), std::to_string(k).c_str(), 1);
        setenv((p + "SHARD_STATUS_FILE").c_str(), status.c_str(), 1);
      }
      const Outcome o = Vovsim(args);
      EXPECT_EQ(o.status, k == 2 ? 1 : 0) << o.out << o.err;  // s2 is the third shard's
      for (const std::string &name : Reported(o.out)) ++runs[name];
      if (std::string(convention) != "--shard") {
        EXPECT_EQ(access(status.c_str(), F_OK), 0) << "the status file is touched";
      }
      // Clears this convention's variables before the next run; left in place, GTEST_ values could
      // contradict the TEST_ ones, which the runner refuses.
      TearDown();
    }
    // Seven names with a count of one each mean that no scenario was left out and none ran twice.
    ASSERT_EQ(runs.size(), files.size());
    for (const auto &[name, count] : runs) EXPECT_EQ(count, 1) << name;
  }
}

// Under taskset, or in a container with a cpuset, the default -j is the processors the
// run may use, not those online.
TEST(Jobs, TheDefaultIsOnePerProcessorTheRunMayUse) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const size_t onOne = vovsim::JobsFor(0, false);
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(onOne, 1u);
  EXPECT_EQ(vovsim::JobsFor(0, false),
            static_cast<size_t>(std::min(CPU_COUNT(&all), vovsim::signals::MAX_JOBS)));
  EXPECT_EQ(vovsim::JobsFor(0, true), 1u);
  EXPECT_EQ(vovsim::JobsFor(5, false), 5u);
}

// The summary line's figures: the run's elapsed time however long its scenarios took
// each, and the runner's peak memory.
TEST(Summary, GivesTheRunsElapsedTimeAndTheRunnersPeakMemory) {
  std::vector<vovsim::ScenarioReport> reports(3);
  for (vovsim::ScenarioReport &r : reports) {
    r.result.virtualMs = 1000;
    r.result.wallSeconds = 2.0;
  }
  reports[1].result.outcome = vovsim::Outcome::Failed;
  EXPECT_EQ(vovsim::SummaryLine(reports, {.wallSeconds = 2.5, .runnerPeakKb = 16 * 1024}),
            "vovsim: 3 scenarios: 2 passed, 1 failed; 0:00:03.000 of virtual time in 2.500 s of "
            "wall time: 1 virtual ms per wall ms; peak memory 16.0 MB in the runner");
}

TEST_F(ScalingTest, MalformedShardingIsRefused) {
  Suite();
  for (const std::vector<std::string> &args :
       std::vector<std::vector<std::string>>{{"run", "s0.yaml", "--shard", "0/3"},
                                             {"run", "s0.yaml", "--shard", "4/3"},
                                             {"run", "s0.yaml", "--shard", "two"},
                                             {"run", "s0.yaml", "--shard", "0x1/2"},
                                             {"run", "s0.yaml", "--shard", "1/0x2"},
                                             {"run", "s0.yaml", "--shard", "+1/2"},
                                             {"run", "s0.yaml", "-j", "0"}}) {
    SCOPED_TRACE(args[3]);
    EXPECT_EQ(Vovsim(args).status, 2);
  }
  setenv("GTEST_TOTAL_SHARDS", "3", 1);
  setenv("GTEST_SHARD_INDEX", "0x1", 1);
  EXPECT_EQ(Vovsim({"run", "s0.yaml"}).status, 2);
  setenv("GTEST_SHARD_INDEX", "3", 1);
  EXPECT_EQ(Vovsim({"run", "s0.yaml"}).status, 2);
  setenv("GTEST_SHARD_INDEX", "1", 1);
  setenv("TEST_TOTAL_SHARDS", "3", 1);
  setenv("TEST_SHARD_INDEX", "2", 1);
  const Outcome o = Vovsim({"run", "s0.yaml"});
  EXPECT_EQ(o.status, 2);
  EXPECT_TRUE(Contains(o.err, "disagree")) << o.err;
}

}  // namespace
}  // namespace runnertest
