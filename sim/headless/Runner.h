// Runner.h - runs one scenario against the panel's logic and the firmware library in
// virtual time, and reports whether every expectation held.
#pragma once

#include <cstdint>
#include <string>

#include "Scenario.h"

namespace vovsim {

struct RunOptions {
  std::string logFile;     // the panel's event log of the run ("" = not kept)
  std::string vcdFile;     // value change dump ("" = none)
  std::string shotsDir;    // folder for saved screenshots ("" = pictures are not saved)
  std::string configFile;  // where the run's configuration file is kept ("" = not kept)
  int64_t timeoutMs = 0;   // virtual-time limit; 0 = none
  bool trace = false;      // print the display and the lit lamps at every change
};

enum class Outcome {
  Passed = 0,
  Failed = 1,    // an expectation did not hold, or the run could not go on
  TimedOut = 3,  // the virtual-time limit ran out first
};

struct RunResult {
  Outcome outcome = Outcome::Passed;
  std::string message;  // what failed: file, line, step, expected, seen, virtual time
  int64_t virtualMs = 0;
  double wallSeconds = 0;
  long peakRssKb = 0;
  int steps = 0;        // steps completed
  int unavailable = 0;  // screenshot steps that this build cannot carry out
  std::string notes;    // remarks printed with the result (pictures not saved, ...)
};

// Runs the scenario in this process. The library's state must be as loaded: the caller
// runs each scenario in a fresh process.
RunResult RunScenario(const Scenario &scenario, const RunOptions &options);

}  // namespace vovsim
