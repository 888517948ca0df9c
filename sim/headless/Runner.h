// Runner.h - runs one scenario against the panel's logic and the firmware library in
// virtual time, and reports whether every expectation held.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "RunResult.h"
#include "Scenario.h"

namespace vovsim {

struct RunOptions {
  std::string logFile;              // the panel's event log of the run ("" = not kept)
  std::string vcdFile;              // value change dump ("" = none)
  uint32_t vcdSignals = ~0u;        // the dump's signals, VcdWriter::SignalSet bits
  std::string shotsDir;             // folder for saved screenshots ("" = pictures are not saved)
  std::string configFile;           // where the run's configuration file is kept ("" = not kept)
  std::string timelineFile;         // the run's timeline for the HTML report ("" = none)
  std::string coverageFile;         // what the device did, counted (JSON; "" = not counted)
  int64_t timeoutMs = 0;            // virtual-time limit; 0 = none
  bool trace = false;               // print the display and the lit lamps at every change
  RunListener *listener = nullptr;  // told of the run's steps and changes; may be null
  std::atomic<int64_t> *progressMs = nullptr;  // where the run keeps its virtual time, or null
};

// Runs the scenario in this process. The library's state must be as loaded: the caller
// runs each scenario in a fresh process.
RunResult RunScenario(const Scenario &scenario, const RunOptions &options);

}  // namespace vovsim
