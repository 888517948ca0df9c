// HtmlReport.h - the runner's picture report: one self-contained HTML file (inline SVG,
// CSS, the pictures as data, a small inline script for zoom; nothing fetched, and it reads
// without the script) with the run's details, each scenario's name, result, steps,
// screenshots and the timeline of its run, and links to the files the run wrote.
//
// Each scenario runs in a process of its own: that process records the run, draws its
// timeline and its list of steps and leaves them as an HTML fragment in the run's private
// folder (RunOptions::timelineFile); the runner puts the fragments together, in the order
// of the command line, into one report written through SafeFiles.
#pragma once

#include <string>
#include <vector>

#include "Report.h"
#include "RunInfo.h"
#include "RunTimeline.h"
#include "Runner.h"
#include "Scenario.h"

namespace vovsim {

// The width the timelines are laid out at, in pixels; the page scales them to its width.
constexpr double REPORT_WIDTH = 1000;

// In the scenario's process: runs the scenario and, when options.timelineFile is set,
// records it and writes its fragment there. A fragment that cannot be written fails the
// run, as any output does.
RunResult RunScenarioWithTimeline(const Scenario &scenario, const RunOptions &options);

// The fragment of one run: its steps, its pictures, its timeline (ids prefixed with
// `idPrefix`) and the table of the changes it was drawn from (the recorder is finished
// at the run's end first).
std::string TimelineFragment(RunRecorder &recorder, const ScenarioReport &report,
                             const Scenario &scenario, const std::string &idPrefix);

// A file the run wrote, to link to from the report.
struct ReportLink {
  std::string label;  // "log", "VCD", "JUnit"
  std::string path;   // as the command line named it
};

struct ReportContext {
  RunInfo info;
  std::vector<ReportLink> run;                    // the whole run's files
  std::vector<std::vector<ReportLink>> scenario;  // each report's files, the scenario first
};

// In the runner: the report of the scenarios in order; timelineFiles[i] is the fragment
// of reports[i] (a missing file: the scenario's process ended before it drew one).
bool WriteHtmlReport(const std::string &path, const std::vector<ScenarioReport> &reports,
                     const RunTotals &run, const std::vector<std::string> &timelineFiles,
                     const ReportContext &context, std::string *error);

// The path of `target` as a link from a page at `page`: relative to the page's folder,
// with the characters a URL cannot carry percent-encoded.
std::string LinkFrom(const std::string &page, const std::string &target);

}  // namespace vovsim
