// main.cpp - vovsim, the headless runner: the command line, one fresh process per
// scenario (so that every scenario meets the firmware as freshly loaded), the reports and
// the exit status: 0 all held, 1 an expectation failed, 2 a scenario cannot be read
// (nothing is run), 3 the virtual-time limit ran out first, 128 + the signal (130, 143) when
// SIGINT or SIGTERM ended the run.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "HtmlReport.h"
#include "JUnit.h"
#include "Params.h"
#include "Plot.h"
#include "ProgramInfo.h"
#include "Report.h"
#include "Runner.h"
#include "SafeFiles.h"
#include "Scenario.h"
#include "Schema.h"
#include "Signals.h"
#include "SimPaths.h"
#include "TextEscape.h"
#include "Values.h"

namespace {

using vovsim::Outcome;
using vovsim::RunResult;

constexpr int EXIT_PASSED = 0, EXIT_FAILED = 1, EXIT_UNREADABLE = 2, EXIT_TIMED_OUT = 3;

const char USAGE[] =
    "usage: vovsim run SCENARIO.yaml... [--log FILE] [--vcd FILE] [--shots DIR] [--config FILE]\n"
    "                  [--junit FILE] [--report FILE.html] [--timeout DURATION] [--trace]\n"
    "                  [-j N] [--shard K/N]\n"
    "       vovsim params [--config FILE]\n"
    "       vovsim schema\n"
    "       vovsim --help | --version\n"
    "\n"
    "run     runs the scenarios in virtual time; exit status 0 when every expectation held,\n"
    "        1 when one failed, 2 when a scenario cannot be read, 3 when the virtual-time\n"
    "        limit ran out first, 130 or 143 when SIGINT or SIGTERM ended the run.\n"
    "  --log FILE        keep the panel's event log of the run\n"
    "  --vcd FILE        write a value change dump of ports 0-2, PWM 0-1, analog channel 0\n"
    "                    and, decoded, the lamps, the beeper, temperatures, levels and mode\n"
    "  --shots DIR       save the screenshots of the scenarios' screenshot steps\n"
    "  --config FILE     keep the run's configuration file (EEPROM and panel settings)\n"
    "  --junit FILE      write a JUnit XML report, one test case per scenario\n"
    "  --report FILE     write an HTML report with a timeline of each scenario's run\n"
    "  --timeout DURATION  virtual-time limit of each scenario, like 10min or 2d\n"
    "  --trace           print the display and the lit lamps whenever they change\n"
    "  -j N              run N scenarios at once (default: one per processor, 1 with --trace)\n"
    "  --shard K/N       run only the K-th of N shares of the scenarios (also from\n"
    "                    GTEST_TOTAL_SHARDS/GTEST_SHARD_INDEX, "
    "TEST_TOTAL_SHARDS/TEST_SHARD_INDEX)\n"
    "  With several scenarios each FILE gets the scenario's name before its extension.\n"
    "schema  prints the JSON Schema of the scenario language\n"
    "params  prints the 97 parameters of a configuration file's [EEProm] section, decoded;\n"
    "        the file defaults to the window's own configuration file.\n";

int Usage(const std::string &problem) {
  if (!problem.empty()) std::fprintf(stderr, "vovsim: %s\n", problem.c_str());
  std::fputs(USAGE, stderr);
  return EXIT_UNREADABLE;
}

// FILE for one scenario; with several, "run.log" becomes "run.STEM.log".
std::string OutputPath(const std::string &base, const std::string &stem, bool several) {
  if (base.empty() || !several) return base;
  const size_t slash = base.rfind('/');
  const size_t dot = base.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
    return base + "." + stem;
  return base.substr(0, dot) + "." + stem + base.substr(dot);
}

// The result crosses from the scenario's process to the runner's as text: six numbers,
// then the lengths and bytes of the notes and the message.
std::string Encode(const RunResult &r) {
  char head[256];
  std::snprintf(head, sizeof head, "%d %lld %.6f %ld %d %d %zu %zu\n", static_cast<int>(r.outcome),
                static_cast<long long>(r.virtualMs), r.wallSeconds, r.peakRssKb, r.steps,
                r.unavailable, r.notes.size(), r.message.size());
  return head + r.notes + r.message;
}

bool Decode(const std::string &text, RunResult *r) {
  const size_t end = text.find('\n');
  if (end == std::string::npos) return false;
  int outcome = 0;
  long long virtualMs = 0;
  size_t notes = 0, message = 0;
  if (std::sscanf(text.substr(0, end).c_str(), "%d %lld %lf %ld %d %d %zu %zu", &outcome,
                  &virtualMs, &r->wallSeconds, &r->peakRssKb, &r->steps, &r->unavailable, &notes,
                  &message) != 8)
    return false;
  if (end + 1 + notes + message != text.size()) return false;
  r->outcome = static_cast<Outcome>(outcome);
  r->virtualMs = virtualMs;
  r->notes = text.substr(end + 1, notes);
  r->message = text.substr(end + 1 + notes, message);
  return true;
}

bool WriteAll(int fd, const std::string &data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// One scenario's process: its pid, the read end of the pipe its result comes through.
struct Child {
  size_t index = 0;
  pid_t pid = -1;
  int fd = -1;
  std::string data;
};

RunResult Failed(const std::string &message) {
  RunResult failed;
  failed.outcome = Outcome::Failed;
  failed.message = message;
  return failed;
}

// Starts one scenario in a child process, whose library and firmware start as loaded;
// false (and `*failed` says why) when it cannot start.
bool StartIsolated(const vovsim::Scenario &scenario, const vovsim::RunOptions &options,
                   Child *child, RunResult *failed) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    *failed = Failed(scenario.file + ": cannot start the run: " + std::strerror(errno));
    return false;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = vovsim::signals::ForkScenario();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    *failed = Failed(scenario.file + ": cannot start the run: " + std::strerror(errno));
    return false;
  }
  if (pid == 0) {
    ::close(fds[0]);
    const RunResult r = vovsim::RunScenarioWithTimeline(scenario, options);
    const bool sent = WriteAll(fds[1], Encode(r));
    ::close(fds[1]);
    std::fflush(stdout);
    std::exit(sent ? 0 : 1);
  }
  ::close(fds[1]);
  child->pid = pid;
  child->fd = fds[0];
  child->data.clear();
  return true;
}

// Reads what is there; false once the child has closed its end.
bool ReadChild(Child &c) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(c.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    if (n <= 0) return false;
    c.data.append(buffer, static_cast<size_t>(n));
    return true;
  }
}

// The child has closed its end: waits for it and decodes its result.
RunResult FinishIsolated(const vovsim::Scenario &scenario, Child &c) {
  ::close(c.fd);
  c.fd = -1;
  int status = 0;
  while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
  }
  vovsim::signals::ScenarioEnded(c.pid);
  RunResult r;
  if (!Decode(c.data, &r))
    return Failed(scenario.file + ": the run ended abnormally (" +
                  (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                       : "exit status " + std::to_string(WEXITSTATUS(status))) +
                  ")");
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    r.outcome = Outcome::Failed;
    r.message += (r.message.empty() ? "" : "\n") + scenario.file + ": the run ended with " +
                 (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                      : "exit status " + std::to_string(WEXITSTATUS(status)));
  }
  return r;
}

struct Args {
  std::vector<std::string> files;
  int jobs = 0;                         // 0: one per processor (one with --trace)
  int shardIndex = -1, shardCount = 0;  // --shard K/N: index K - 1
  vovsim::RunOptions options;
  std::string junit;
  std::string report;
  std::string config;
  bool haveConfig = false;
};

// "K/N" (K counted from 1 on the command line, from 0 in the environment's index).
bool ParseShard(const std::string &text, int *index, int *count, bool fromOne) {
  const size_t slash = text.find('/');
  uint32_t k = 0, n = 0;
  if (slash == std::string::npos || !vovsim::ParseUnsigned(text.substr(0, slash), &k) ||
      !vovsim::ParseUnsigned(text.substr(slash + 1), &n) || n < 1 || n > 1000000)
    return false;
  if (fromOne ? k < 1 || k > n : k >= n) return false;
  *index = static_cast<int>(fromOne ? k - 1 : k);
  *count = static_cast<int>(n);
  return true;
}

// The share of this machine: --shard, or the test runners' convention in the
// environment (GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX, TEST_TOTAL_SHARDS and
// TEST_SHARD_INDEX); the two conventions must agree when both are given. Every status
// file named is touched, saying that this runner shards.
bool ShardOf(Args *a, std::string *problem) {
  int envIndex = -1, envCount = 0;
  for (const char *prefix : {"GTEST_", "TEST_"}) {
    const std::string p = prefix;
    const char *total = std::getenv((p + "TOTAL_SHARDS").c_str());
    const char *index = std::getenv((p + "SHARD_INDEX").c_str());
    if (total == nullptr && index == nullptr) continue;
    int i = -1, n = 0;
    if (total == nullptr || index == nullptr ||
        !ParseShard(std::string(index) + "/" + total, &i, &n, false)) {
      *problem = p + "TOTAL_SHARDS and " + p + "SHARD_INDEX must both be given, the index " +
                 "from 0 to the total less one";
      return false;
    }
    if (envCount != 0 && (i != envIndex || n != envCount)) {
      *problem =
          "GTEST_SHARD_INDEX/GTEST_TOTAL_SHARDS and TEST_SHARD_INDEX/TEST_TOTAL_SHARDS "
          "disagree";
      return false;
    }
    envIndex = i;
    envCount = n;
  }
  if (a->shardCount == 0 && envCount != 0) {
    a->shardIndex = envIndex;
    a->shardCount = envCount;
  }
  for (const char *name : {"GTEST_SHARD_STATUS_FILE", "TEST_SHARD_STATUS_FILE"}) {
    const char *file = std::getenv(name);
    if (file == nullptr || *file == '\0') continue;
    std::string error;
    if (!vovsim::WriteOutput(file, "", &error)) {
      *problem = std::string(name) + ": " + vovsim::Printable(error);
      return false;
    }
  }
  return true;
}

// Options may stand before or after the files, as "--opt VALUE" or "--opt=VALUE".
bool ParseArgs(int argc, char **argv, int first, bool run, Args *a, std::string *problem) {
  for (int i = first; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg.size() < 2 || arg.compare(0, 2, "--") != 0) && !(run && arg.rfind("-j", 0) == 0)) {
      if (!run) {
        *problem = "params takes no file names; use --config FILE";
        return false;
      }
      a->files.push_back(arg);
      continue;
    }
    if (run && arg == "--trace") {
      a->options.trace = true;
      continue;
    }
    if (run && arg.rfind("-j", 0) == 0 && arg.rfind("--", 0) != 0) {
      std::string value = arg.substr(2);
      if (value.empty() && i + 1 < argc) value = argv[++i];
      uint32_t n = 0;
      if (!vovsim::ParseUnsigned(value, &n) || n < 1 || n > vovsim::signals::MAX_JOBS) {
        *problem = "-j: `" + value + "` is not a number of processes, 1.." +
                   std::to_string(vovsim::signals::MAX_JOBS);
        return false;
      }
      a->jobs = static_cast<int>(n);
      continue;
    }
    std::string value;
    const size_t eq = arg.find('=');
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      *problem = arg + " needs a value";
      return false;
    }
    if (value.empty()) {
      *problem = arg + " needs a value";
      return false;
    }
    if (arg == "--config") {
      a->config = value;
      a->haveConfig = true;
    } else if (run && arg == "--log") {
      a->options.logFile = value;
    } else if (run && arg == "--vcd") {
      a->options.vcdFile = value;
    } else if (run && arg == "--shots") {
      a->options.shotsDir = value;
    } else if (run && arg == "--junit") {
      a->junit = value;
    } else if (run && arg == "--shard") {
      if (!ParseShard(value, &a->shardIndex, &a->shardCount, true)) {
        *problem = "--shard: `" + value + "` is not K/N, the K-th of N shards (1 <= K <= N)";
        return false;
      }
    } else if (run && arg == "--report") {
      a->report = value;
    } else if (run && arg == "--timeout") {
      if (!vovsim::ParseDuration(value, &a->options.timeoutMs) || a->options.timeoutMs <= 0) {
        *problem = "--timeout: `" + value + "` is not a duration, like 10min or 2d";
        return false;
      }
    } else {
      *problem = "unknown option " + arg;
      return false;
    }
  }
  return true;
}

// The output files of one scenario's run, with the options that name them.
std::vector<vovsim::NamedOutput> OutputsOf(const vovsim::RunOptions &o) {
  std::vector<vovsim::NamedOutput> list;
  if (!o.logFile.empty()) list.push_back({"--log", o.logFile});
  if (!o.vcdFile.empty()) list.push_back({"--vcd", o.vcdFile});
  if (!o.configFile.empty()) list.push_back({"--config", o.configFile});
  return list;
}

// The run ends at a signal: the run folder goes, the status is 128 + the signal.
[[noreturn]] void EndInterrupted() {
  vovsim::signals::RemoveRunFolder();
  const int sig = vovsim::signals::Received();
  std::fflush(stdout);
  std::fprintf(stderr, "vovsim: interrupted by %s; the run was stopped\n",
               sig == SIGINT    ? "SIGINT"
               : sig == SIGTERM ? "SIGTERM"
                                : "a signal");
  std::exit(128 + sig);
}

// Prints one scenario's report as the sequential run always has.
void PrintReport(const vovsim::ScenarioReport &report) {
  std::fputs(vovsim::Printable(report.result.notes, true).c_str(), stdout);
  std::printf("%s\n", vovsim::ResultLine(report).c_str());
  std::fflush(stdout);
  if (report.result.outcome != Outcome::Passed)
    std::fprintf(stderr, "%s\n", vovsim::Printable(report.result.message, true).c_str());
  std::fflush(stdout);
  std::fflush(stderr);
}

// Runs the scenarios of `share` in up to `jobs` processes at once and reports them in
// the order of the command line, each as soon as those before it are reported. A signal
// ends every process; the run then ends once all have been waited for.
std::vector<vovsim::ScenarioReport> RunShare(const Args &a,
                                             const std::vector<vovsim::Scenario> &scenarios,
                                             const std::vector<vovsim::RunOptions> &runs,
                                             const std::vector<size_t> &share) {
  long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
  if (processors < 1) processors = 1;
  size_t jobs = a.jobs > 0 ? static_cast<size_t>(a.jobs)
                : a.options.trace
                    ? 1
                    : static_cast<size_t>(std::min<long>(processors, vovsim::signals::MAX_JOBS));
  std::vector<std::optional<RunResult>> results(share.size());
  std::vector<Child> running;
  std::vector<vovsim::ScenarioReport> reports;
  size_t next = 0;
  auto endAll = [&running]() {
    for (Child &c : running) {
      ::kill(c.pid, SIGTERM);
      ::close(c.fd);
      int status = 0;
      while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
      }
      vovsim::signals::ScenarioEnded(c.pid);
    }
    EndInterrupted();
  };
  while (reports.size() < share.size()) {
    if (vovsim::signals::Received() != 0) endAll();
    while (running.size() < jobs && next < share.size()) {
      const size_t i = share[next];
      Child c;
      c.index = next;
      RunResult failed;
      if (StartIsolated(scenarios[i], runs[i], &c, &failed))
        running.push_back(std::move(c));
      else
        results[next] = failed;
      ++next;
      if (vovsim::signals::Received() != 0) endAll();
    }
    if (!running.empty()) {
      std::vector<pollfd> fds;
      fds.reserve(running.size());
      for (const Child &c : running) fds.push_back({c.fd, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), -1) < 0) {
        if (errno != EINTR) endAll();
        continue;
      }
      for (size_t k = running.size(); k-- > 0;) {
        if (fds[k].revents == 0) continue;
        if (ReadChild(running[k])) continue;
        const size_t at = running[k].index;
        results[at] = FinishIsolated(scenarios[share[at]], running[k]);
        running.erase(running.begin() + static_cast<long>(k));
      }
    }
    if (vovsim::signals::Received() != 0) endAll();
    while (reports.size() < share.size() && results[reports.size()]) {
      const size_t i = share[reports.size()];
      vovsim::ScenarioReport report{a.files[i], scenarios[i].header.name, *results[reports.size()],
                                    scenarios[i].header.speed.value_or(1)};
      PrintReport(report);
      reports.push_back(std::move(report));
    }
  }
  return reports;
}

int Run(const Args &a) {
  // Everything is read and checked before anything runs.
  std::vector<vovsim::Scenario> scenarios(a.files.size());
  bool unreadable = false;
  for (size_t i = 0; i < a.files.size(); ++i) {
    std::string error;
    if (!vovsim::LoadScenario(a.files[i], &scenarios[i], &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      unreadable = true;
    }
  }
  if (unreadable) {
    std::fprintf(stderr, "vovsim: nothing was run\n");
    return EXIT_UNREADABLE;
  }

  const bool several = scenarios.size() > 1;
  std::set<std::string> stems;
  std::vector<vovsim::RunOptions> runs;
  std::vector<vovsim::NamedOutput> outputs;
  for (const vovsim::Scenario &s : scenarios) {
    std::string stem = s.file.substr(s.file.rfind('/') + 1);
    stem = stem.substr(0, stem.rfind('.'));
    for (int n = 2; !stems.insert(stem).second; ++n) stem += "-" + std::to_string(n);
    vovsim::RunOptions options = a.options;
    options.logFile = OutputPath(a.options.logFile, stem, several);
    options.vcdFile = OutputPath(a.options.vcdFile, stem, several);
    options.configFile = OutputPath(a.haveConfig ? a.config : "", stem, several);
    for (const vovsim::NamedOutput &o : OutputsOf(options)) outputs.push_back(o);
    runs.push_back(options);
  }
  if (!a.junit.empty()) outputs.push_back({"--junit", a.junit});
  if (!a.report.empty()) outputs.push_back({"--report", a.report});
  std::vector<std::string> problems;
  vovsim::CheckOutputs(a.files, outputs, &problems);
  std::string folderProblem;
  if (!a.options.shotsDir.empty() && !vovsim::CheckOutputFolder(a.options.shotsDir, &folderProblem))
    problems.push_back("--shots " + folderProblem);
  if (!problems.empty()) {
    for (const std::string &p : problems)
      std::fprintf(stderr, "vovsim: %s\n", vovsim::Printable(p).c_str());
    std::fprintf(stderr, "vovsim: nothing was run\n");
    return EXIT_UNREADABLE;
  }

  std::string folder, error;
  if (!vovsim::signals::CreateRunFolder(&folder, &error)) {
    std::fprintf(stderr, "vovsim: %s\n", vovsim::Printable(error).c_str());
    return EXIT_FAILED;
  }
  // The run's messages quote the file name, which may hold a line feed: they get it
  // escaped, the JUnit report the name itself.
  for (size_t i = 0; i < scenarios.size(); ++i) scenarios[i].file = vovsim::Printable(a.files[i]);
  std::vector<size_t> share;
  for (size_t i = 0; i < scenarios.size(); ++i)
    if (a.shardCount == 0 ||
        static_cast<int>(i % static_cast<size_t>(a.shardCount)) == a.shardIndex)
      share.push_back(i);
  // Each scenario's process leaves its timeline in the run folder for the report, which
  // has a section for each scenario of this share, in the order of the command line.
  std::vector<std::string> timelines;
  for (size_t i : share) {
    if (a.report.empty()) break;
    runs[i].timelineFile = folder + "/timeline-" + std::to_string(i + 1) + ".html";
    timelines.push_back(runs[i].timelineFile);
  }
  std::vector<vovsim::ScenarioReport> reports = RunShare(a, scenarios, runs, share);
  bool reportFailed = false;
  if (!a.report.empty() && !vovsim::WriteHtmlReport(a.report, reports, timelines, &error)) {
    std::fprintf(stderr, "vovsim: --report: %s\n", vovsim::Printable(error).c_str());
    reportFailed = true;
  }
  vovsim::signals::RemoveRunFolder();
  std::printf("%s\n", vovsim::SummaryLine(reports).c_str());

  int status = EXIT_PASSED;
  for (const vovsim::ScenarioReport &r : reports) {
    if (r.result.outcome == Outcome::Failed) status = EXIT_FAILED;
    if (r.result.outcome == Outcome::TimedOut && status == EXIT_PASSED) status = EXIT_TIMED_OUT;
  }
  if (reportFailed && status == EXIT_PASSED) status = EXIT_FAILED;
  if (!a.junit.empty()) {
    if (!vovsim::WriteJUnit(a.junit, reports, &error)) {
      std::fprintf(stderr, "vovsim: --junit: %s\n", vovsim::Printable(error).c_str());
      if (status == EXIT_PASSED) status = EXIT_FAILED;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char **argv) {
  // A full disk or a file size limit makes a write fail, which the run reports, instead
  // of ending a scenario's process.
  std::signal(SIGXFSZ, SIG_IGN);
  vovsim::signals::Install();
  if (argc < 2) return Usage("");
  const std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(USAGE, stdout);
    return EXIT_PASSED;
  }
  if (command == "--version") {
    PrintVersion("vovsim");
    return EXIT_PASSED;
  }
  if (command == "plot") return vovsim::PlotMain(argc, argv, 2);
  if (command == "schema") {
    if (argc > 2) return Usage("schema takes no arguments");
    std::fputs(vovsim::ScenarioSchema().c_str(), stdout);
    return EXIT_PASSED;
  }
  if (command != "run" && command != "params") return Usage("unknown command " + command);
  Args args;
  std::string problem;
  if (!ParseArgs(argc, argv, 2, command == "run", &args, &problem)) return Usage(problem);
  if (command == "params")
    return vovsim::PrintParams(args.haveConfig ? args.config : ConfigFilePathUncreated());
  if (args.files.empty()) return Usage("run needs at least one scenario file");
  if (!ShardOf(&args, &problem)) return Usage(problem);
  return Run(args);
}
