// runner_listener_test.cpp - a listener watching a run in this process: each step's start
// and end with its outcome, and the device's changes in virtual time.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runner.h"
#include "Scenario.h"
#include "host/testing.h"
#include "runner_fixture.h"

namespace runnertest {
namespace {

// Step notifications become strings that the test compares whole, while device changes are only
// counted. Each callback goes through At first, so one flag covers the order of steps and device
// changes together.
struct Watcher : vovsim::RunListener {
  std::vector<std::string> steps;  // "start NAME@ms", "pass NAME@ms", "FAIL NAME"
  int displays = 0, lamps = 0, ports = 0, temperatures = 0;
  int64_t last = 0;
  bool ordered = true;  // every notification at or after the one before

  void At(int64_t now) {
    // Once false, the flag stays false for the rest of the run. Equal times pass, so the first
    // step may start at 0, where last begins.
    ordered = ordered && now >= last;
    last = now;
  }
  void StepStarted(const vovsim::Step &s, int64_t now) override {
    At(now);
    steps.push_back(std::string("start ") + s.Name() + "@" + std::to_string(now));
  }
  void StepEnded(const vovsim::Step &s, int64_t now, bool passed,
                 const std::string &message) override {
    At(now);
    // A pass carries its time, a failure its message instead, which lets the test compare the
    // failed entry with the run's own message.
    steps.push_back(passed ? std::string("pass ") + s.Name() + "@" + std::to_string(now)
                           : std::string("FAIL ") + s.Name() + ": " + message);
  }
  void DisplayChanged(int64_t now, const uint8_t *) override {
    At(now);
    ++displays;
  }
  void LampChanged(int64_t now, int, bool) override {
    At(now);
    ++lamps;
  }
  void PortWritten(int64_t now, int, int, int) override {
    At(now);
    ++ports;
  }
  void TemperatureChanged(int64_t now, int sensor, int tenths) override {
    At(now);
    // Counts only sensor 0 at 262 tenths, the 26.2 that the scenario sets for the water.
    if (sensor == 0 && tenths == 262) ++temperatures;
  }
};

TEST_F(RunnerTest, AListenerSeesEveryStepAndTheDevicesChangesInVirtualTime) {
  fwtest_ResetAll();
  const std::string file = Write("watched.yaml",
                                 "config: fresh\n"
                                 "steps:\n"
                                 "  - power: on\n"
                                 "  - wait: 13s\n"
                                 "  - set: {water: 26.2}\n"
                                 "  - press: Heater\n"
                                 "  - expect-display: \"ZZZZ\"\n"
                                 "  - wait: 1s\n");
  vovsim::Scenario scenario;
  std::string error;
  ASSERT_TRUE(vovsim::LoadScenario(file, &scenario, &error)) << error;
  Watcher w;
  vovsim::RunOptions options;
  options.listener = &w;
  const vovsim::RunResult result = vovsim::RunScenario(scenario, options);
  EXPECT_EQ(result.outcome, vovsim::Outcome::Failed);

  // Five of the six steps start, with two entries each; the failed expect-display ends the run, so
  // the last wait leaves none.
  ASSERT_EQ(w.steps.size(), 10u);
  EXPECT_EQ(w.steps[0], "start power@0");
  EXPECT_EQ(w.steps[1], "pass power@0");
  EXPECT_EQ(w.steps[2], "start wait@1");  // the firmware goes first after the power-on
  // 1 + 13000 ms. The set step after it takes no virtual time, since the press also starts at
  // 13001.
  EXPECT_EQ(w.steps[3], "pass wait@13001");
  EXPECT_EQ(w.steps[6], "start press@13001");
  // A press without a duration of its own takes 250 ms: 13001 + 250.
  EXPECT_EQ(w.steps[7], "pass press@13251");
  EXPECT_EQ(w.steps[8], "start expect-display@13251");
  EXPECT_NE(w.steps[9].find("expected \"ZZZZ\""), std::string::npos) << w.steps[9];
  EXPECT_EQ(w.steps[9], "FAIL expect-display: " + result.message);
  EXPECT_TRUE(w.ordered);
  EXPECT_GT(w.displays, 10);  // the start-up animation, then the clock
  EXPECT_GT(w.lamps, 0);
  EXPECT_GT(w.ports, 1000);
  EXPECT_EQ(w.temperatures, 1);
  fwtest_ResetAll();
}

}  // namespace
}  // namespace runnertest
