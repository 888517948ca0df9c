// HtmlReport.cpp - the fragment of one run (its steps, pictures and timeline) and the report
// that holds them all with the run's details.
#include "HtmlReport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "CoverageHtml.h"
#include "SafeFiles.h"
#include "SvgTimeline.h"
#include "TextEscape.h"
#include "Values.h"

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
  void ShotTaken(int64_t now, const ShotPictures &shot) override {
    a_.ShotTaken(now, shot);
    b_.ShotTaken(now, shot);
  }

 private:
  // Held by reference and not owned: both listeners must outlive this object.
  RunListener &a_, &b_;
};

// These words are the CSS classes that the .pass, .fail and .time rules in STYLE select, so the
// two must change together.
const char *ClassOf(Outcome o) {
  switch (o) {
    case Outcome::Passed: return "pass";
    case Outcome::Failed: return "fail";
    case Outcome::TimedOut: return "time";
  }
  return "fail";
}

std::string Html(const std::string &text) { return XmlText(text, false); }
std::string Attr(const std::string &text) { return XmlText(text, true); }

// The result line without its verdict, which the report shows on its own.
std::string Detail(const ScenarioReport &r) {
  const std::string line = ResultLine(r);
  // Relies on ResultLine ending in a parenthesis that follows two spaces. The search runs from the
  // end, so a name that itself holds "  (" does not cut the text early: "PASS  a  b  (3 steps,
  // ...)" gives "(3 steps, ...)".
  const size_t open = line.rfind("  (");
  return open == std::string::npos ? line : line.substr(open + 2);
}

std::string Base64(const std::string &bytes) {
  static const char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const auto byte = [&](size_t k) {
      return k < bytes.size() ? static_cast<uint32_t>(static_cast<unsigned char>(bytes[k])) : 0u;
    };
    const uint32_t v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    out += DIGITS[(v >> 18) & 63];
    out += DIGITS[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? DIGITS[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? DIGITS[v & 63] : '=';
  }
  return out;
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
    "pre{white-space:pre-wrap;overflow-wrap:anywhere}\n"
    "pre.failure{color:#b00000;background:#fff0f0;border:1px solid #f0c0c0;padding:6px 8px}\n"
    ".timeline{margin:8px 0}\n"
    ".timeline svg{display:block;width:100%;height:auto}\n"
    ".zoom{font-size:12px;margin:2px 0}.zoom button{font-size:12px;margin-right:3px;"
    "min-width:26px}.readout{margin-left:8px;color:#404040}\n"
    "table{border-collapse:collapse;font-size:12px;margin:4px 0 8px}\n"
    "td,th{border:1px solid #d8d8d8;padding:1px 6px;vertical-align:top;"
    "overflow-wrap:anywhere}\n"
    "th{background:#eee;font-weight:normal;text-align:left}\n"
    "table.changes td{text-align:right}\n"
    "table.steps{table-layout:fixed;width:100%}\n"
    "table.steps code{white-space:pre-wrap}\n"
    "tr.failed td{background:#fff0f0;color:#b00000}tr.notreached td{color:#909090}\n"
    "table.details{width:100%;table-layout:fixed}table.details th{width:9em}\n"
    "details summary{cursor:pointer;color:#404040}\n"
    "ol.contents li{margin:2px 0}\n"
    "figure{display:inline-block;margin:4px 12px 4px 0;vertical-align:top}"
    "figure img{display:block;max-width:100%;border:1px solid #c8c8c8}"
    "figcaption{font-size:12px;color:#404040}\n"
    "#failed-only:checked~section.pass,#failed-only:checked~ol li.pass,"
    "#failed-only:checked~section tr.passed{display:none}\n";

// Zoom and a readout of the time under the pointer, for each timeline: the buttons, a drag
// across the plot zooms into it, a double click shows the whole run. It only moves what the
// picture has; without it the page reads as it is.
const char SCRIPT[] = R"(
(function () {
  'use strict';
  function two(n) { return (n < 10 ? '0' : '') + n; }
  function elapsed(ms) {
    var s = Math.floor(ms / 1000), d = Math.floor(s / 86400);
    return (d ? d + 'd ' : '') + Math.floor(s / 3600) % 24 + ':' + two(Math.floor(s / 60) % 60) +
      ':' + two(s % 60) + '.' + ('00' + Math.floor(ms % 1000)).slice(-3);
  }
  Array.prototype.forEach.call(document.querySelectorAll('svg.tl'), function (svg) {
    var L = +svg.dataset.left, R = +svg.dataset.right, F = +svg.dataset.from, T = +svg.dataset.to;
    var stretched = svg.querySelectorAll('.zs'), movers = svg.querySelectorAll('[data-x]');
    var k = 1, tx = 0, start = null, most = Math.max(1, (T - F) / 50);
    function apply() {
      tx = Math.max(Math.min(tx, L - k * L), R - k * R);
      Array.prototype.forEach.call(stretched, function (g) {
        g.setAttribute('transform', 'matrix(' + k + ' 0 0 1 ' + tx + ' 0)');
      });
      Array.prototype.forEach.call(movers, function (m) {
        m.setAttribute('transform', 'translate(' + ((k - 1) * +m.dataset.x + tx) + ' 0)');
      });
    }
    function zoom(f, x) {
      var nk = Math.min(Math.max(k * f, 1), most);
      tx = x - (x - tx) * nk / k;
      k = nk;
      apply();
    }
    function at(ev) {
      var p = svg.createSVGPoint();
      p.x = ev.clientX;
      p.y = ev.clientY;
      return p.matrixTransform(svg.getScreenCTM().inverse()).x;
    }
    var bar = document.createElement('div'), readout = document.createElement('span');
    bar.className = 'zoom';
    readout.className = 'readout';
    [['+', 'zoom in', function () { zoom(2, (L + R) / 2); }],
     ['\u2212', 'zoom out', function () { zoom(0.5, (L + R) / 2); }],
     ['\u2190', 'earlier', function () { tx += (R - L) / 4; apply(); }],
     ['\u2192', 'later', function () { tx -= (R - L) / 4; apply(); }],
     ['whole run', 'show the whole run', function () { k = 1; tx = 0; apply(); }]
    ].forEach(function (b) {
      var button = document.createElement('button');
      button.type = 'button';
      button.textContent = b[0];
      button.title = b[1];
      button.addEventListener('click', b[2]);
      bar.appendChild(button);
    });
    bar.appendChild(readout);
    svg.parentNode.insertBefore(bar, svg);
    svg.addEventListener('mousedown', function (ev) {
      var x = at(ev);
      if (x >= L && x <= R) { start = x; ev.preventDefault(); }
    });
    svg.addEventListener('mouseup', function (ev) {
      if (start === null) return;
      var a = Math.min(start, at(ev)), b = Math.max(start, at(ev));
      start = null;
      if (b - a < 3) return;
      var nk = Math.min(k * (R - L) / (b - a), most);
      tx = L - nk * (a - tx) / k;
      k = nk;
      apply();
    });
    svg.addEventListener('dblclick', function () { k = 1; tx = 0; apply(); });
    svg.addEventListener('mousemove', function (ev) {
      var x = at(ev), t = F + ((x - tx) / k - L) / (R - L) * (T - F);
      readout.textContent = x < L || x > R ? '' : svg.dataset.axis === 'elapsed'
        ? 'virtual time ' + elapsed(t - F) : 'device clock ' + new Date(t).toISOString();
    });
  });
})();
)";

// Appends the file unchanged, without escaping, because a fragment is already HTML. An absent file
// is reported through *missing and is no error; the result is false when reading or writing fails.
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
  // A read error ends the loop just as the end of the file does, so it has to be asked for
  // separately or a truncated fragment would pass as whole.
  if (std::ferror(in)) ok = false;
  std::fclose(in);
  return ok;
}

std::string ClockText(int64_t seconds) { return seconds < 0 ? "" : FormatLocal(seconds); }

// "expected X" and "seen Y" from a failure's message; the whole line as expected when it
// says neither.
void ExpectedAndSeen(const std::string &message, const std::string &source, std::string *expected,
                     std::string *seen) {
  const std::string line = FailureLine(message, source);
  const size_t e = line.find("expected "), s = line.find(", seen ");
  if (e == 0 && s != std::string::npos) {
    *expected = line.substr(9, s - 9);
    *seen = line.substr(s + 7);
  } else {
    *expected = line;
    seen->clear();
  }
}

// The steps of the scenario with what became of each: passed, failed, not reached.
std::string StepsTable(const RunRecorder &recorder, const ScenarioReport &report,
                       const Scenario &scenario) {
  int passed = 0, failed = 0;
  std::string rows;
  for (size_t k = 0; k < scenario.steps.size(); ++k) {
    const Step &step = scenario.steps[k];
    const StepMark *m = k < recorder.steps.size() && recorder.steps[k].line == step.line
                            ? &recorder.steps[k]
                            : nullptr;
    const char *result = "not reached", *cls = "notreached";
    std::string expected, seen;
    if (m != nullptr && m->ended && m->passed) {
      result = "passed";
      cls = "passed";
      ++passed;
    } else if (m != nullptr && (m->ended || report.result.line == step.line)) {
      result = report.result.outcome == Outcome::TimedOut ? "out of time" : "failed";
      cls = "failed";
      ++failed;
      ExpectedAndSeen(m->message.empty() ? report.result.message : m->message, m->source, &expected,
                      &seen);
    } else if (m != nullptr) {
      result = "running at the end";
    }
    rows += std::string("<tr class=\"") + cls + "\"><td>" + std::to_string(step.line) +
            "</td><td><code>" + Html(step.source) + "</code></td><td>" + result + "</td><td>" +
            (m != nullptr ? FormatDuration(m->start) : "") + "</td><td>" +
            (m != nullptr && m->ended ? FormatDuration(m->end) : "") + "</td><td>" +
            (m != nullptr ? Html(ClockText(m->startClock)) : "") + "</td><td>" +
            (m != nullptr && m->ended ? Html(ClockText(m->endClock)) : "") + "</td><td>" +
            Html(expected) + "</td><td>" + Html(seen) + "</td></tr>\n";
  }
  const size_t notReached = scenario.steps.size() - static_cast<size_t>(passed + failed);
  const bool open = report.result.outcome != Outcome::Passed;
  return std::string("<details class=\"steps\"") + (open ? " open" : "") +
         "><summary>Steps: " + std::to_string(scenario.steps.size()) + " (" +
         std::to_string(passed) + " passed, " + std::to_string(failed) + " failed, " +
         std::to_string(notReached) +
         " not reached)</summary>\n<table class=\"steps\">\n<colgroup><col style=\"width:3.5em\">"
         "<col style=\"width:26%\"><col style=\"width:6em\"><col><col><col><col><col><col>"
         "</colgroup>\n<tr><th>line</th><th>step</th><th>result</th><th>start</th><th>end</th>"
         "<th>clock at start</th><th>clock at end</th><th>expected</th><th>seen</th></tr>\n" +
         rows + "</table>\n</details>\n";
}

std::string Figure(const std::string &png, const std::string &alt, const std::string &caption) {
  return "<figure><img alt=\"" + Attr(alt) + "\" src=\"data:image/png;base64," + Base64(png) +
         "\"><figcaption>" + Html(caption) + "</figcaption></figure>";
}

// The screenshots, and for a failed comparison the reference and the differences.
std::string Shots(const RunRecorder &recorder) {
  if (recorder.shots.empty()) return "";
  std::string html = "<div class=\"shots\">\n";
  for (const ShotPictures &s : recorder.shots) {
    const std::string where = "line " + std::to_string(s.line) + ": " + s.name;
    html += Figure(s.face, "the face at " + where, where);
    if (!s.reference.empty()) {
      html += Figure(s.reference, "the reference " + s.name, "the reference " + s.name);
      html += Figure(s.difference, "the differences",
                     std::to_string(s.differing) + " pixels differ (red)");
    }
    html += "\n";
  }
  return html + "</div>\n";
}

std::string Links(const std::string &page, const std::vector<ReportLink> &links) {
  std::string html;
  for (const ReportLink &l : links) {
    std::error_code ec;
    if (!std::filesystem::exists(l.path, ec)) continue;
    html += std::string(html.empty() ? "" : " ") + "<a href=\"" + Attr(LinkFrom(page, l.path)) +
            "\">" + Html(l.label) + "</a>";
  }
  return html;
}

std::string Details(const std::string &page, const std::vector<ScenarioReport> &reports,
                    const ReportContext &c) {
  const RunInfo &i = c.info;
  std::string options;
  for (const auto &[name, value] : i.options)
    options += (options.empty() ? "" : " ") + ShellWord(name) + (value.empty() ? "" : " ") +
               (value.empty() ? "" : ShellWord(value));
  double scenarios = 0;
  for (const ScenarioReport &r : reports) scenarios += r.result.wallSeconds;
  std::string html = "<table class=\"details\">\n";
  auto row = [&html](const char *name, const std::string &cell) {
    html += std::string("<tr><th>") + name + "</th><td>" + cell + "</td></tr>\n";
  };
  row("vovsim", Html(i.version));
  row("started", Html(LocalTimeText(i.started)));
  row("host", Html(i.host));
  row("command", "<code>" + Html(i.commandLine) + "</code>");
  row("options", options.empty() ? "none" : "<code>" + Html(options) + "</code>");
  if (!i.shard.empty()) row("shard", Html(i.shard));
  row("wall time", Seconds(i.wallSeconds) + " s in all; the scenarios " + Seconds(scenarios) +
                       " s together (each below)");
  const std::string links = Links(page, c.run);
  if (!links.empty()) row("files", links);
  return html + "</table>\n";
}

}  // namespace

std::string LinkFrom(const std::string &page, const std::string &target) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path folder = fs::absolute(fs::path(page), ec).parent_path().lexically_normal();
  const fs::path to = fs::absolute(fs::path(target), ec).lexically_normal();
  fs::path relative = to.lexically_relative(folder);
  if (relative.empty()) relative = to;
  std::string link;
  for (const char c : relative.generic_string()) {
    const auto u = static_cast<unsigned char>(c);
    const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                       std::strchr("-._~/!$&'()*+,;=:@", c) != nullptr;
    if (plain) {
      link += c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", u);
      link += hex;
    }
  }
  return link;
}

RunResult RunScenarioWithTimeline(const Scenario &scenario, const RunOptions &options) {
  if (options.timelineFile.empty()) return RunScenario(scenario, options);
  RunRecorder recorder;
  RunOptions withRecorder = options;
  Both both(recorder, options.listener != nullptr ? *options.listener : recorder);
  withRecorder.listener = options.listener != nullptr ? static_cast<RunListener *>(&both)
                                                      : static_cast<RunListener *>(&recorder);
  RunResult result = RunScenario(scenario, withRecorder);
  const ScenarioReport report{scenario.file, scenario.header.name, result};
  // The fragment's ids start with its file's name ("timeline-3"), unique in the report.
  std::string prefix = options.timelineFile.substr(options.timelineFile.rfind('/') + 1);
  prefix = prefix.substr(0, prefix.find('.')) + "-";
  std::string error;
  if (!WriteOutput(options.timelineFile, TimelineFragment(recorder, report, scenario, prefix),
                   &error) &&
      result.outcome == Outcome::Passed) {
    result.outcome = Outcome::Failed;
    result.message = scenario.file + ": --report: " + error;
  }
  return result;
}

std::string TimelineFragment(RunRecorder &recorder, const ScenarioReport &report,
                             const Scenario &scenario, const std::string &idPrefix) {
  const TimelineTitle title{Printable(report.name), Verdict(report.result.outcome), Detail(report)};
  const int64_t end = std::max(report.result.virtualMs, recorder.latest);
  recorder.Finish(end);
  const timeline::Document doc = BuildRunTimeline(recorder, end, title, REPORT_WIDTH);
  timeline::SvgOptions svg;
  svg.standalone = false;
  svg.idPrefix = idPrefix;
  svg.zoomable = true;
  std::string html = StepsTable(recorder, report, scenario) + Shots(recorder);
  html += "<div class=\"timeline\">\n" + timeline::WriteSvg(doc, REPORT_WIDTH, svg) + "</div>\n";
  html +=
      "<details><summary>Changes drawn</summary>\n<table class=\"changes\">\n"
      "<tr><th>row</th><th>changes</th></tr>\n";
  for (const SeriesCount &c : SeriesCounts(recorder))
    html += "<tr><td>" + Html(c.name) + "</td><td>" + std::to_string(c.changes) + "</td></tr>\n";
  html += "</table>\n</details>\n";
  return html;
}

bool WriteHtmlReport(const std::string &path, const std::vector<ScenarioReport> &reports,
                     const RunTotals &run, const std::vector<std::string> &timelineFiles,
                     const ReportContext &context, std::string *error) {
  OutputFile out;
  if (!out.Open(path, error)) return false;
  std::string head =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>vovsim report</title>\n<style>\n";
  head += STYLE;
  head += "</style>\n</head>\n<body>\n<h1>vovsim report</h1>\n<p class=\"summary\">" +
          Html(SummaryLine(reports, run)) + "</p>\n" + Details(path, reports, context) +
          "<input type=\"checkbox\" id=\"failed-only\"><label for=\"failed-only\"> failed "
          "only</label>\n<ol class=\"contents\">\n";
  for (size_t i = 0; i < reports.size(); ++i) {
    const ScenarioReport &r = reports[i];
    head += "<li class=\"" + std::string(ClassOf(r.result.outcome)) + "\"><a href=\"#s" +
            std::to_string(i + 1) + "\">" + Html(r.name) + "</a> <span class=\"file\">" +
            Html(r.file) + "</span> " + Verdict(r.result.outcome) + ", " +
            Seconds(r.result.wallSeconds) + " s (" + FormatDuration(r.result.virtualMs) +
            " virtual)</li>\n";
  }
  head += "</ol>\n";
  bool ok = out.Write(head.data(), head.size());
  for (size_t i = 0; i < reports.size(); ++i) {
    const ScenarioReport &r = reports[i];
    const std::string links =
        i < context.scenario.size() ? Links(path, context.scenario[i]) : std::string();
    std::string section =
        "<section id=\"s" + std::to_string(i + 1) + "\" class=\"" + ClassOf(r.result.outcome) +
        "\">\n<h2><span class=\"verdict\">" + Verdict(r.result.outcome) + "</span>" + Html(r.name) +
        "</h2>\n<p><span class=\"file\">" + Html(r.file) + "</span> " + Html(Detail(r)) + "</p>\n";
    if (!links.empty()) section += "<p class=\"links\">files: " + links + "</p>\n";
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
  const std::string tail =
      ReportCoverageSection() + "<script>" + SCRIPT + "</script>\n</body>\n</html>\n";
  ok = out.Write(tail.data(), tail.size()) && ok;
  if (!ok) {
    out.Discard();
    *error = path + ": writing failed";
    return false;
  }
  return out.Commit(error);
}

}  // namespace vovsim
