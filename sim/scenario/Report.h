// Report.h - what a run of scenarios tells its user, in the runner and in the window that
// plays one: one line per scenario, the failure report and the speed summary.
#pragma once

#include <string>
#include <vector>

#include "RunResult.h"
#include "Scenario.h"

namespace vovsim {

// Exit statuses of a run: every expectation held, one failed, a scenario cannot be read
// (nothing ran), the virtual-time limit ran out first.
constexpr int EXIT_PASSED = 0, EXIT_FAILED = 1, EXIT_UNREADABLE = 2, EXIT_TIMED_OUT = 3;

struct ScenarioReport {
  std::string file;
  std::string name;
  RunResult result;
  int speed = 1;  // the header's clock speed
};

// Wall-clock seconds with three decimals, "1.250".
std::string Seconds(double s);
// "PASS", "FAIL" or "TIME".
const char *Verdict(Outcome o);

// How many of the firmware's own seconds (its mode timer, pause and override times, moon
// ramp) pass in a virtual second at the clock's speed factor: 4 at speed 2, 66.7 from
// speed 7 on. They pass only while its main loop runs.
double DeviceSecondsPerVirtualSecond(int speed);
// "speed 100: a virtual second is 100 s of the device's clock and up to 66.7 device
// seconds"; empty at speed 1.
std::string SpeedNote(int speed);

// "PASS  FILE  NAME  (steps, virtual time in wall time: speed, peak memory in its
// process)".
std::string ResultLine(const ScenarioReport &r);
// Prints a scenario's notes and its result line on stdout, and what failed on stderr.
void PrintResult(const ScenarioReport &r);
// The run's exit status: EXIT_FAILED if a scenario failed, else EXIT_TIMED_OUT if one ran
// out of time, else EXIT_PASSED.
int ExitStatus(const std::vector<ScenarioReport> &reports);

// What a run of scenarios took as a whole.
struct RunTotals {
  double wallSeconds = 0;  // elapsed from reading the scenarios to the last result
  long runnerPeakKb = 0;   // the runner's own peak resident memory
};
// The runner's own figures so far, `wallSeconds` after `start` (a steady_clock time in
// seconds, SteadySeconds()).
RunTotals RunnerTotals(double start);
double SteadySeconds();

// "N scenarios: ... passed, ... failed; virtual time in the run's wall time: speed; peak
// memory in the runner".
std::string SummaryLine(const std::vector<ScenarioReport> &reports, const RunTotals &run);
}  // namespace vovsim
