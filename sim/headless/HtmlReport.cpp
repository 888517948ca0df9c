// HtmlReport.cpp - the timeline fragment of one run and the report that holds them all.
#include "HtmlReport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "SafeFiles.h"
#include "SvgTimeline.h"
#include "TextEscape.h"

namespace vovsim {
namespace {

// Hands every notification to the recorder and to the caller's own listener.
class Both : public RunListener {
 public:
  Both(RunListener &a, RunListener &b) : a_(a), b_(b) { portMask = a.portMask | b.portMask; }
  void StepStarted(const Step &s, int64_t now) override {
    a_.StepStarted(s, now);
    b_.StepStarted(s, now);
  }
  void StepEnded(const Step &s, int64_t now, bool passed, const std::string &message) override {
    a_.StepEnded(s, now, passed, message);
    b_.StepEnded(s, now, passed, message);
  }
  void DisplayChanged(int64_t now, const uint8_t digits[4]) override {
    a_.DisplayChanged(now, digits);
    b_.DisplayChanged(now, digits);
  }
  void LampChanged(int64_t now, int lamp, bool lit) override {
    a_.LampChanged(now, lamp, lit);
    b_.LampChanged(now, lamp, lit);
  }
  void PortWritten(int64_t now, int port, int value, int mask) override {
    if ((a_.portMask >> port) & 1u) a_.PortWritten(now, port, value, mask);
    if ((b_.portMask >> port) & 1u) b_.PortWritten(now, port, value, mask);
  }
  void TemperatureChanged(int64_t now, int sensor, int tenths) override {
    a_.TemperatureChanged(now, sensor, tenths);
    b_.TemperatureChanged(now, sensor, tenths);
  }
  void PwmChanged(int64_t now, int channel, int duty) override {
    a_.PwmChanged(now, channel, duty);
    b_.PwmChanged(now, channel, duty);
  }
  void ModeChanged(int64_t now, int mode) override {
    a_.ModeChanged(now, mode);
    b_.ModeChanged(now, mode);
  }

 private:
  RunListener &a_, &b_;
};

const char *ClassOf(Outcome o) {
  switch (o) {
    case Outcome::Passed: return "pass";
    case Outcome::Failed: return "fail";
    case Outcome::TimedOut: return "time";
  }
  return "fail";
}

std::string Html(const std::string &text) { return XmlText(text, false); }

// The result line without its verdict, which the report shows on its own.
std::string Detail(const ScenarioReport &r) {
  const std::string line = ResultLine(r);
  const size_t open = line.rfind("  (");
  return open == std::string::npos ? line : line.substr(open + 2);
}

const char STYLE[] =
    "body{font-family:\"DejaVu Sans\",Verdana,sans-serif;font-size:14px;color:#202020;"
    "background:#fafafa;margin:16px 20px}\n"
    "h1{font-size:20px;margin:0 0 4px}\n"
    "h2{font-size:16px;margin:0 0 4px}\n"
    "p{margin:4px 0}\n"
    "section{border-top:1px solid #c8c8c8;margin-top:18px;padding-top:10px}\n"
    ".verdict{display:inline-block;min-width:44px;text-align:center;border-radius:3px;"
    "padding:1px 6px;margin-right:8px;color:#fff;font-weight:bold}\n"
    ".pass .verdict{background:#1e8c28}.fail .verdict{background:#d01010}"
    ".time .verdict{background:#c07000}\n"
    ".file{color:#606060}\n"
    "pre.failure{color:#b00000;background:#fff0f0;border:1px solid #f0c0c0;padding:6px 8px;"
    "white-space:pre-wrap}\n"
    ".timeline{overflow-x:auto;margin:8px 0}\n"
    ".timeline svg{display:block}\n"
    "table.changes{border-collapse:collapse;font-size:12px;margin:4px 0 8px}\n"
    "table.changes td,table.changes th{border:1px solid #d8d8d8;padding:1px 6px;text-align:right}\n"
    "table.changes th{background:#eee;font-weight:normal}\n"
    "details summary{cursor:pointer;color:#404040}\n"
    "ol.contents li{margin:2px 0}\n";

bool CopyFileInto(OutputFile &out, const std::string &path, bool *missing) {
  std::FILE *in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    *missing = true;
    return true;
  }
  *missing = false;
  char buffer[1 << 16];
  bool ok = true;
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
    if (!out.Write(buffer, n)) ok = false;
  if (std::ferror(in)) ok = false;
  std::fclose(in);
  return ok;
}

}  // namespace

RunResult RunScenarioWithTimeline(const Scenario &scenario, const RunOptions &options) {
  if (options.timelineFile.empty()) return RunScenario(scenario, options);
  RunRecorder recorder;
  RunOptions withRecorder = options;
  Both both(recorder, options.listener != nullptr ? *options.listener : recorder);
  withRecorder.listener = options.listener != nullptr ? static_cast<RunListener *>(&both)
                                                      : static_cast<RunListener *>(&recorder);
  RunResult result = RunScenario(scenario, withRecorder);
  const ScenarioReport report{scenario.file, scenario.header.name, result};
  std::string error;
  if (!WriteOutput(options.timelineFile, TimelineFragment(recorder, report), &error) &&
      result.outcome == Outcome::Passed) {
    result.outcome = Outcome::Failed;
    result.message = scenario.file + ": --report: " + error;
  }
  return result;
}

std::string TimelineFragment(RunRecorder &recorder, const ScenarioReport &report) {
  const TimelineTitle title{Printable(report.name), Verdict(report.result.outcome), Detail(report)};
  const int64_t end = std::max(report.result.virtualMs, recorder.latest);
  recorder.Finish(end);
  const timeline::Document doc = BuildRunTimeline(recorder, end, title, REPORT_WIDTH);
  std::string html = "<div class=\"timeline\">\n";
  html += timeline::WriteSvg(doc, REPORT_WIDTH, false);
  html +=
      "</div>\n<details><summary>Changes drawn</summary>\n<table class=\"changes\">\n"
      "<tr><th>row</th><th>changes</th></tr>\n";
  for (const SeriesCount &c : SeriesCounts(recorder))
    html += "<tr><td>" + Html(c.name) + "</td><td>" + std::to_string(c.changes) + "</td></tr>\n";
  html += "</table>\n</details>\n";
  return html;
}

bool WriteHtmlReport(const std::string &path, const std::vector<ScenarioReport> &reports,
                     const RunTotals &run, const std::vector<std::string> &timelineFiles,
                     std::string *error) {
  OutputFile out;
  if (!out.Open(path, error)) return false;
  std::string head =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>vovsim report</title>\n<style>\n";
  head += STYLE;
  head += "</style>\n</head>\n<body>\n<h1>vovsim report</h1>\n<p class=\"summary\">" +
          Html(SummaryLine(reports, run)) + "</p>\n<ol class=\"contents\">\n";
  for (size_t i = 0; i < reports.size(); ++i) {
    const ScenarioReport &r = reports[i];
    head += "<li class=\"" + std::string(ClassOf(r.result.outcome)) + "\"><a href=\"#s" +
            std::to_string(i + 1) + "\">" + Html(r.name) + "</a> <span class=\"file\">" +
            Html(r.file) + "</span> " + Verdict(r.result.outcome) + "</li>\n";
  }
  head += "</ol>\n";
  bool ok = out.Write(head.data(), head.size());
  for (size_t i = 0; i < reports.size(); ++i) {
    const ScenarioReport &r = reports[i];
    std::string section =
        "<section id=\"s" + std::to_string(i + 1) + "\" class=\"" + ClassOf(r.result.outcome) +
        "\">\n<h2><span class=\"verdict\">" + Verdict(r.result.outcome) + "</span>" + Html(r.name) +
        "</h2>\n<p><span class=\"file\">" + Html(r.file) + "</span> " + Html(Detail(r)) + "</p>\n";
    if (r.result.outcome != Outcome::Passed && !r.result.message.empty())
      section += "<pre class=\"failure\">" + Html(r.result.message) + "</pre>\n";
    if (!r.result.notes.empty())
      section += "<pre class=\"notes\">" + Html(r.result.notes) + "</pre>\n";
    ok = out.Write(section.data(), section.size()) && ok;
    bool missing = true;
    if (i < timelineFiles.size() && !timelineFiles[i].empty())
      ok = CopyFileInto(out, timelineFiles[i], &missing) && ok;
    if (missing) {
      const std::string none =
          "<p class=\"missing\">No timeline: the scenario's process ended before it drew "
          "one.</p>\n";
      ok = out.Write(none.data(), none.size()) && ok;
    }
    const std::string end = "</section>\n";
    ok = out.Write(end.data(), end.size()) && ok;
  }
  const std::string tail = "</body>\n</html>\n";
  ok = out.Write(tail.data(), tail.size()) && ok;
  if (!ok) {
    out.Discard();
    *error = path + ": writing failed";
    return false;
  }
  return out.Commit(error);
}

}  // namespace vovsim
