// Report.h - what the runner tells its user: one line per scenario, the failure report, the
// speed summary, the JUnit XML file for CI systems, and the decoded parameters.
#pragma once

#include <string>
#include <vector>

#include "Runner.h"
#include "Scenario.h"

namespace vovsim {

struct ScenarioReport {
  std::string file;
  std::string name;
  RunResult result;
  int speed = 1;  // the header's clock speed
};

// "speed 100: a virtual second is 100 s of the device's clock and up to 66.7 device
// seconds"; empty at speed 1.
std::string SpeedNote(int speed);

// "PASS  FILE  NAME  (steps, virtual time in wall time: speed, peak memory)".
std::string ResultLine(const ScenarioReport &r);
// "N scenarios: ... passed, ... failed; virtual time in wall time: speed".
std::string SummaryLine(const std::vector<ScenarioReport> &reports);
// The JUnit XML report, one test case per scenario; false with the reason on failure.
bool WriteJUnit(const std::string &path, const std::vector<ScenarioReport> &reports,
                std::string *error);

// Prints the 97 parameters of a configuration file's [EEProm] section; the exit status.
int PrintParams(const std::string &configPath);

}  // namespace vovsim
