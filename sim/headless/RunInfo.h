// RunInfo.h - what a run of vovsim says about itself in its reports (the version, when and
// where it ran, the command line and options, the shard, how long it took), and the
// scenarios it refused, which the reports list as errors.
#pragma once

#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "Report.h"

namespace vovsim {

struct RunInfo {
  std::string version;
  std::time_t started = 0;
  std::string host;
  std::string commandLine;                                   // as a shell would take it back
  std::vector<std::pair<std::string, std::string>> options;  // name, value ("" for a switch)
  std::string shard;       // "2/3"; empty when the run is not sharded
  double wallSeconds = 0;  // the whole run so far
};

// The version, the time now, the host's name and the command line.
RunInfo StartRunInfo(int argc, char *const *argv);

// ISO 8601 local time without a zone, as JUnit's timestamp: "2013-02-25T12:00:00".
std::string IsoLocalTime(std::time_t t);
// "2013-02-25 12:00:00 +0100".
std::string LocalTimeText(std::time_t t);
// A word for a POSIX shell: as it is when it needs no quotes, else in single quotes.
std::string ShellWord(const std::string &word);

// A scenario that could not be read: its file, the problems (one per line, each
// "FILE:LINE: what") and the first problem's line.
struct Refused {
  std::string file;
  std::string message;
  int line = 0;
};

// What a run's machine-readable reports hold: the scenarios run, in order, or the
// scenarios refused and those not run because of them.
struct RunCases {
  std::vector<ScenarioReport> reports;
  std::vector<Refused> refused;
  std::vector<std::string> notRun;
};

// The line of the first "FILE:LINE:" in a loader's message about `file` (0: none).
int FirstProblemLine(const std::string &file, const std::string &message);

}  // namespace vovsim
