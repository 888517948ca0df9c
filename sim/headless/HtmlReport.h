// HtmlReport.h - the runner's picture report: one self-contained HTML file (inline SVG and
// CSS, no script, nothing fetched) with each scenario's name, result and speed and the
// timeline of its run.
//
// Each scenario runs in a process of its own: that process records the run, draws its
// timeline and leaves it as an HTML fragment in the run's private folder
// (RunOptions::timelineFile); the runner puts the fragments together, in the order of the
// command line, into one report written through SafeFiles.
#pragma once

#include <string>
#include <vector>

#include "Report.h"
#include "RunTimeline.h"
#include "Runner.h"
#include "Scenario.h"

namespace vovsim {

// The width of a timeline in the report, in pixels (the browser's zoom scales it).
constexpr double REPORT_WIDTH = 1500;

// In the scenario's process: runs the scenario and, when options.timelineFile is set,
// records it and writes its timeline there. A timeline that cannot be written fails the
// run, as any output does.
RunResult RunScenarioWithTimeline(const Scenario &scenario, const RunOptions &options);

// The fragment of one run: its picture and the table of the changes it was drawn from
// (the recorder is finished at the run's end first).
std::string TimelineFragment(RunRecorder &recorder, const ScenarioReport &report);

// In the runner: the report of the scenarios in order; timelineFiles[i] is the fragment
// of reports[i] (a missing file: the scenario's process ended before it drew one).
bool WriteHtmlReport(const std::string &path, const std::vector<ScenarioReport> &reports,
                     const RunTotals &run, const std::vector<std::string> &timelineFiles,
                     std::string *error);

}  // namespace vovsim
