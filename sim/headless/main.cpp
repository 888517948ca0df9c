// main.cpp - vovsim, the headless runner: its commands, the reports and the exit status:
// 0 all held, 1 an expectation failed, 2 a scenario cannot be read (nothing is run) or the
// command line is wrong, 3 the virtual-time limit ran out first, 128 + the signal (130,
// 143) when SIGINT or SIGTERM ended the run.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Annotations.h"
#include "CommandLine.h"
#include "Coverage.h"
#include "CoverageHtml.h"
#include "HtmlReport.h"
#include "JUnit.h"
#include "Params.h"
#include "Plot.h"
#include "ProcessPool.h"
#include "ProgramInfo.h"
#include "Progress.h"
#include "Report.h"
#include "RunInfo.h"
#include "SafeFiles.h"
#include "Scenario.h"
#include "Schema.h"
#include "Selection.h"
#include "Signals.h"
#include "SimPaths.h"
#include "Tap.h"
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

// The parts of the scenarios' processes, in the order of the command line, into the one
// coverage file of the run; a scenario whose process ended before it wrote its part is
// left out and named. The report shows the merged coverage.
bool MergeCoverage(const std::vector<std::string> &parts, const std::vector<size_t> &share,
                   const std::vector<std::string> &files, const Args &a, std::string *error) {
  vovsim::CoverageData merged = vovsim::EmptyCoverage();
  for (size_t k = 0; k < parts.size(); ++k) {
    vovsim::CoverageData part;
    std::string problem;
    if (vovsim::ReadCoverage(parts[k], &part, &problem)) {
      merged.Merge(part);
      continue;
    }
    std::fprintf(stderr,
                 "vovsim: --coverage: %s is not counted: its process ended before it "
                 "wrote what it reached\n",
                 vovsim::Printable(files[share[k]]).c_str());
  }
  vovsim::SetReportCoverage(merged);
  return vovsim::WriteOutput(a.coverage, vovsim::CoverageJson(merged), error);
}

// `vovsim coverage A.json B.json ... [--coverage MERGED.json] [--html FILE]`: the files
// merged in order; the totals and what no scenario reached.
int CoverageMain(const Args &a) {
  std::vector<vovsim::NamedOutput> outputs;
  if (!a.coverage.empty()) outputs.push_back({"--coverage", a.coverage});
  if (!a.html.empty()) outputs.push_back({"--html", a.html});
  std::vector<std::string> problems;
  vovsim::CheckOutputs(a.operands, outputs, &problems);
  vovsim::CoverageData merged;
  for (const std::string &file : a.operands) {
    vovsim::CoverageData part;
    std::string problem;
    if (!vovsim::ReadCoverage(file, &part, &problem)) problems.push_back(problem);
    merged.Merge(part);
  }
  if (!problems.empty()) {
    for (const std::string &p : problems)
      std::fprintf(stderr, "vovsim: %s\n", vovsim::Printable(p).c_str());
    return EXIT_UNREADABLE;
  }
  std::fputs(vovsim::CoverageSummary(merged).c_str(), stdout);
  std::string error;
  if (!a.coverage.empty() &&
      !vovsim::WriteOutput(a.coverage, vovsim::CoverageJson(merged), &error)) {
    std::fprintf(stderr, "vovsim: --coverage: %s\n", vovsim::Printable(error).c_str());
    return EXIT_UNREADABLE;
  }
  if (!a.html.empty() && !vovsim::WriteCoverageHtml(a.html, merged, &error)) {
    std::fprintf(stderr, "vovsim: --html: %s\n", vovsim::Printable(error).c_str());
    return EXIT_UNREADABLE;
  }
  return EXIT_PASSED;
}

// The output files of one scenario's run, with the options that name them.
std::vector<vovsim::NamedOutput> OutputsOf(const vovsim::RunOptions &o) {
  std::vector<vovsim::NamedOutput> list;
  if (!o.logFile.empty()) list.push_back({"--log", o.logFile});
  if (!o.vcdFile.empty()) list.push_back({"--vcd", o.vcdFile});
  if (!o.configFile.empty()) list.push_back({"--config", o.configFile});
  return list;
}

// Whether failures become GitHub Actions error lines.
bool Annotating(const Args &a) {
  return a.annotations == Args::Annotations::GitHub ||
         (a.annotations == Args::Annotations::Auto && vovsim::InGitHubActions());
}

// The machine-readable reports the command line asks for; false when one failed.
bool WriteCaseReports(const Args &a, const vovsim::RunCases &cases, const vovsim::RunInfo &info) {
  bool ok = true;
  std::string error;
  if (!a.junit.empty() && !vovsim::WriteJUnit(a.junit, cases, info, &error)) {
    std::fprintf(stderr, "vovsim: --junit: %s\n", vovsim::Printable(error).c_str());
    ok = false;
  }
  if (!a.tap.empty() && !vovsim::WriteTap(a.tap, cases, info, &error)) {
    std::fprintf(stderr, "vovsim: --tap: %s\n", vovsim::Printable(error).c_str());
    ok = false;
  }
  return ok;
}

// Scenarios that cannot be read stop the run before anything runs: each problem is
// reported (an error line for GitHub too), and the JUnit and TAP reports say so.
int Refuse(const Args &a, const std::vector<std::string> &files,
           const std::vector<std::string> &errors, vovsim::RunInfo info) {
  vovsim::RunCases cases;
  for (size_t i = 0; i < files.size(); ++i) {
    if (errors[i].empty()) {
      cases.notRun.push_back(files[i]);
      continue;
    }
    std::fprintf(stderr, "%s\n", errors[i].c_str());
    const std::string shown = vovsim::Printable(files[i]);
    cases.refused.push_back({files[i], errors[i], vovsim::FirstProblemLine(shown, errors[i])});
    if (!Annotating(a)) continue;
    size_t at = 0;
    while (at < errors[i].size()) {
      size_t end = errors[i].find('\n', at);
      if (end == std::string::npos) end = errors[i].size();
      const std::string problem = errors[i].substr(at, end - at);
      const int line = vovsim::FirstProblemLine(shown, problem);
      size_t lead = line > 0 ? shown.size() + 2 + std::to_string(line).size() : 0;
      while (lead < problem.size() && problem[lead] == ' ') ++lead;
      std::printf("%s\n", vovsim::GitHubError(files[i], line, "vovsim: refused",
                                              problem.substr(std::min(lead, problem.size())))
                              .c_str());
      at = end + 1;
    }
  }
  std::fflush(stdout);
  std::vector<vovsim::NamedOutput> outputs;
  if (!a.junit.empty()) outputs.push_back({"--junit", a.junit});
  if (!a.tap.empty()) outputs.push_back({"--tap", a.tap});
  std::vector<std::string> problems;
  if (!a.list && vovsim::CheckOutputs(files, outputs, &problems)) {
    info.wallSeconds = 0;
    WriteCaseReports(a, cases, info);
  }
  for (const std::string &p : problems)
    std::fprintf(stderr, "vovsim: %s\n", vovsim::Printable(p).c_str());
  std::fprintf(stderr, "vovsim: nothing was run\n");
  return EXIT_UNREADABLE;
}

int Run(const Args &a, vovsim::RunInfo info) {
  const double start = vovsim::SteadySeconds();
  info.options = a.given;
  if (a.vcdSignalsGiven && a.options.vcdFile.empty())
    return Usage("--vcd-signals needs --vcd FILE");
  // Folders stand for their scenario files; everything is read and checked before
  // anything runs.
  std::vector<std::string> files, problems;
  if (!vovsim::ScenarioFiles(a.operands, &files, &problems)) {
    for (const std::string &p : problems) std::fprintf(stderr, "vovsim: %s\n", p.c_str());
    std::fprintf(stderr, "vovsim: nothing was run\n");
    return EXIT_UNREADABLE;
  }
  std::vector<vovsim::Scenario> scenarios(files.size());
  std::vector<std::string> errors(files.size());
  bool unreadable = false;
  for (size_t i = 0; i < files.size(); ++i)
    unreadable = !vovsim::LoadScenario(files[i], &scenarios[i], &errors[i]) || unreadable;
  if (unreadable) return Refuse(a, files, errors, info);

  // -k first, then the shard among what it kept.
  std::vector<size_t> chosen;
  for (size_t i = 0; i < files.size(); ++i)
    if (!a.filterGiven || vovsim::Selects(a.filter, files[i], scenarios[i].header.name))
      chosen.push_back(i);
  if (a.filterGiven && chosen.empty()) {
    std::fprintf(stderr, "vovsim: -k %s selects none of the %zu scenarios; nothing was run\n",
                 vovsim::Printable(a.filter).c_str(), files.size());
    return EXIT_UNREADABLE;
  }
  std::vector<size_t> share;
  for (size_t k : vovsim::ScenariosOf(a.shard, chosen.size())) share.push_back(chosen[k]);
  if (a.shard.count > 0)
    info.shard = std::to_string(a.shard.index + 1) + "/" + std::to_string(a.shard.count);

  if (a.list) {
    for (size_t i : share)
      std::printf("%s  %s  (%zu steps)\n", vovsim::Printable(files[i]).c_str(),
                  vovsim::Printable(scenarios[i].header.name).c_str(), scenarios[i].steps.size());
    std::printf("vovsim: %zu scenario%s\n", share.size(), share.size() == 1 ? "" : "s");
    return EXIT_PASSED;
  }

  // The output names come from every file of the command line, so that they are the same
  // on every machine of a sharded run and whatever -k keeps.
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
  if (!a.tap.empty()) outputs.push_back({"--tap", a.tap});
  if (!a.report.empty()) outputs.push_back({"--report", a.report});
  if (!a.coverage.empty()) outputs.push_back({"--coverage", a.coverage});
  vovsim::CheckOutputs(files, outputs, &problems);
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
  for (size_t i = 0; i < scenarios.size(); ++i) scenarios[i].file = vovsim::Printable(files[i]);
  // Each scenario's process leaves its timeline in the run folder for the report, which
  // has a section for each scenario of this share, in the order of the command line.
  std::vector<std::string> timelines;
  for (size_t i : share) {
    if (a.report.empty()) break;
    runs[i].timelineFile = folder + "/timeline-" + std::to_string(i + 1) + ".html";
    timelines.push_back(runs[i].timelineFile);
  }
  const size_t jobs = vovsim::JobsFor(a.jobs, a.options.trace);
  std::unique_ptr<vovsim::Progress> progress;
  if (vovsim::Progress::Wanted(a.options.trace)) {
    std::vector<std::string> names;
    names.reserve(share.size());
    for (size_t i : share) names.push_back(files[i]);
    progress = std::make_unique<vovsim::Progress>(names, jobs);
  }
  const bool annotate = Annotating(a);
  // Each scenario's process counts what the device did into a part of its own.
  std::vector<std::string> coverageParts;
  for (size_t i : share) {
    if (a.coverage.empty()) break;
    runs[i].coverageFile = folder + "/coverage-" + std::to_string(i + 1) + ".json";
    coverageParts.push_back(runs[i].coverageFile);
  }
  // Each report is printed as soon as those before it on the command line are.
  vovsim::RunCases cases;
  std::vector<vovsim::ScenarioReport> &reports = cases.reports;
  vovsim::RunInProcesses(
      scenarios, runs, share, jobs,
      [&](size_t k, const RunResult &result) {
        const size_t i = share[k];
        vovsim::ScenarioReport report{files[i], scenarios[i].header.name, result,
                                      scenarios[i].header.speed.value_or(1)};
        vovsim::PrintResult(report);
        if (annotate && result.outcome != vovsim::Outcome::Passed) {
          std::printf("%s\n",
                      vovsim::GitHubError(files[i], result.line,
                                          "vovsim: " + scenarios[i].header.name, result.message)
                          .c_str());
          std::fflush(stdout);
        }
        reports.push_back(std::move(report));
      },
      progress.get());
  progress.reset();
  const vovsim::RunTotals totals = vovsim::RunnerTotals(start);
  info.wallSeconds = totals.wallSeconds;
  // JUnit and TAP first, so that the HTML report links to what was written.
  const bool casesWritten = WriteCaseReports(a, cases, info);
  bool reportFailed = false;
  if (!a.coverage.empty() && !MergeCoverage(coverageParts, share, files, a, &error)) {
    std::fprintf(stderr, "vovsim: --coverage: %s\n", vovsim::Printable(error).c_str());
    reportFailed = true;
  }
  if (!a.report.empty()) {
    vovsim::ReportContext context{info, {}, {}};
    if (!a.junit.empty()) context.run.push_back({"JUnit (" + a.junit + ")", a.junit});
    if (!a.tap.empty()) context.run.push_back({"TAP (" + a.tap + ")", a.tap});
    for (size_t i : share) {
      std::vector<vovsim::ReportLink> links = {{"scenario", files[i]}};
      if (!runs[i].logFile.empty()) links.push_back({"log", runs[i].logFile});
      if (!runs[i].vcdFile.empty()) links.push_back({"VCD", runs[i].vcdFile});
      if (!runs[i].configFile.empty()) links.push_back({"configuration", runs[i].configFile});
      context.scenario.push_back(std::move(links));
    }
    if (!vovsim::WriteHtmlReport(a.report, reports, totals, timelines, context, &error)) {
      std::fprintf(stderr, "vovsim: --report: %s\n", vovsim::Printable(error).c_str());
      reportFailed = true;
    }
  }
  vovsim::signals::RemoveRunFolder();
  std::printf("%s\n", vovsim::SummaryLine(reports, totals).c_str());

  int status = vovsim::ExitStatus(reports);
  if ((reportFailed || !casesWritten) && status == EXIT_PASSED) status = EXIT_FAILED;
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
    case cli::COVERAGE: return CoverageMain(args);
    case cli::PARAMS:
      return vovsim::PrintParams(args.haveConfig ? args.config : ConfigFilePathUncreated(),
                                 args.json);
    case cli::PLOT: return vovsim::PlotMain({args.operands[0], args.output, args.hour, args.width});
    case cli::RUN:
      if (!vovsim::ShardOf(&args.shard, &problem)) return Usage(problem);
      return Run(args, vovsim::StartRunInfo(argc, argv));
    default: return Usage("");
  }
}
