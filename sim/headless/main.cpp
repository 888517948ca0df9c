// main.cpp - vovsim, the headless runner: its commands, the reports and the exit status:
// 0 all held, 1 an expectation failed, 2 a scenario cannot be read (nothing is run) or the
// command line is wrong, 3 the virtual-time limit ran out first, 128 + the signal (130,
// 143) when SIGINT or SIGTERM ended the run.
#include <csignal>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "HtmlReport.h"
#include "JUnit.h"
#include "Params.h"
#include "Plot.h"
#include "ProcessPool.h"
#include "ProgramInfo.h"
#include "Report.h"
#include "SafeFiles.h"
#include "Scenario.h"
#include "Schema.h"
#include "Signals.h"
#include "SimPaths.h"
#include "TextEscape.h"

namespace {

using vovsim::RunResult;
using vovsim::cli::Args;

using vovsim::EXIT_FAILED;
using vovsim::EXIT_PASSED;
using vovsim::EXIT_UNREADABLE;

// A wrong command line: the problem, then the help.
int Usage(const std::string &problem) {
  if (!problem.empty()) std::fprintf(stderr, "vovsim: %s\n", problem.c_str());
  std::fputs(vovsim::cli::HelpText().c_str(), stderr);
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

// The output files of one scenario's run, with the options that name them.
std::vector<vovsim::NamedOutput> OutputsOf(const vovsim::RunOptions &o) {
  std::vector<vovsim::NamedOutput> list;
  if (!o.logFile.empty()) list.push_back({"--log", o.logFile});
  if (!o.vcdFile.empty()) list.push_back({"--vcd", o.vcdFile});
  if (!o.configFile.empty()) list.push_back({"--config", o.configFile});
  return list;
}

int Run(const Args &a) {
  const double start = vovsim::SteadySeconds();
  // Everything is read and checked before anything runs.
  std::vector<vovsim::Scenario> scenarios(a.operands.size());
  bool unreadable = false;
  for (size_t i = 0; i < a.operands.size(); ++i) {
    std::string error;
    if (!vovsim::LoadScenario(a.operands[i], &scenarios[i], &error)) {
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
  vovsim::CheckOutputs(a.operands, outputs, &problems);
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
  for (size_t i = 0; i < scenarios.size(); ++i)
    scenarios[i].file = vovsim::Printable(a.operands[i]);
  const std::vector<size_t> share = vovsim::ScenariosOf(a.shard, scenarios.size());
  // Each scenario's process leaves its timeline in the run folder for the report, which
  // has a section for each scenario of this share, in the order of the command line.
  std::vector<std::string> timelines;
  for (size_t i : share) {
    if (a.report.empty()) break;
    runs[i].timelineFile = folder + "/timeline-" + std::to_string(i + 1) + ".html";
    timelines.push_back(runs[i].timelineFile);
  }
  // Each report is printed as soon as those before it on the command line are.
  std::vector<vovsim::ScenarioReport> reports;
  vovsim::RunInProcesses(scenarios, runs, share, vovsim::JobsFor(a.jobs, a.options.trace),
                         [&](size_t k, const RunResult &result) {
                           const size_t i = share[k];
                           vovsim::ScenarioReport report{a.operands[i], scenarios[i].header.name,
                                                         result,
                                                         scenarios[i].header.speed.value_or(1)};
                           vovsim::PrintResult(report);
                           reports.push_back(std::move(report));
                         });
  const vovsim::RunTotals totals = vovsim::RunnerTotals(start);
  bool reportFailed = false;
  if (!a.report.empty() && !vovsim::WriteHtmlReport(a.report, reports, totals, timelines, &error)) {
    std::fprintf(stderr, "vovsim: --report: %s\n", vovsim::Printable(error).c_str());
    reportFailed = true;
  }
  vovsim::signals::RemoveRunFolder();
  std::printf("%s\n", vovsim::SummaryLine(reports, totals).c_str());

  int status = vovsim::ExitStatus(reports);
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
  namespace cli = vovsim::cli;
  Args args;
  std::string problem;
  if (!cli::Parse(argc, argv, &args, &problem)) return Usage(problem);
  if (args.version) {
    PrintVersion("vovsim");
    return EXIT_PASSED;
  }
  if (args.help) {
    // --help before a command prints all of the help, after one that command's.
    const cli::CommandSpec *command = cli::FindCommand(args.command);
    std::fputs((command != nullptr ? cli::CommandHelp(*command) : cli::HelpText()).c_str(), stdout);
    return EXIT_PASSED;
  }
  switch (args.command) {
    case cli::HELP: {
      if (args.operands.empty()) {
        std::fputs(cli::HelpText().c_str(), stdout);
        return EXIT_PASSED;
      }
      const cli::CommandSpec *command = cli::FindCommand(args.operands[0]);
      if (command == nullptr) return Usage("unknown command " + args.operands[0]);
      std::fputs(cli::CommandHelp(*command).c_str(), stdout);
      return EXIT_PASSED;
    }
    case cli::SCHEMA: std::fputs(vovsim::ScenarioSchema().c_str(), stdout); return EXIT_PASSED;
    case cli::PARAMS:
      return vovsim::PrintParams(args.haveConfig ? args.config : ConfigFilePathUncreated());
    case cli::PLOT: return vovsim::PlotMain({args.operands[0], args.output, args.hour, args.width});
    case cli::RUN:
      if (!vovsim::ShardOf(&args.shard, &problem)) return Usage(problem);
      return Run(args);
    default: return Usage("");
  }
}
