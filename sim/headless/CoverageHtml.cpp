// CoverageHtml.cpp - coverage tables in HTML.
#include "CoverageHtml.h"

#include <memory>

#include "SafeFiles.h"
#include "TextEscape.h"

namespace vovsim {
namespace {

std::string Html(const std::string &text) { return XmlText(text, false); }

const char STYLE[] =
    "table.coverage{border-collapse:collapse;font-size:12px;margin:4px 0 8px}\n"
    "table.coverage td,table.coverage th{border:1px solid #d8d8d8;padding:1px 6px}\n"
    "table.coverage td.n{text-align:right}\n"
    "table.coverage tr.never td{background:#fff0f0;color:#b00000}\n";

// The report's run has one coverage at most; the runner's main sets it.
std::unique_ptr<CoverageData> &ForReport() {
  static std::unique_ptr<CoverageData> c;
  return c;
}

}  // namespace

std::string CoverageTableHtml(const CoverageData &c) {
  const size_t n = c.scenarios.size();
  std::string html = "<style>\n" + std::string(STYLE) +
                     "</style>\n<section class=\"coverage\">\n<h2>Coverage</h2>\n<p>" +
                     std::to_string(c.Reached()) + " of " + std::to_string(c.Total()) +
                     " behaviours of the device reached by " + std::to_string(n) + " scenario" +
                     (n == 1 ? "" : "s") + ".</p>\n";
  for (const CoverageGroup &g : c.groups) {
    size_t reached = 0;
    for (const CoverageItem &i : g.items) reached += i.count > 0 ? 1 : 0;
    html += std::string("<details") + (reached < g.items.size() ? " open" : "") + "><summary>" +
            Html(g.title) + ": " + std::to_string(reached) + " of " +
            std::to_string(g.items.size()) + "</summary>\n<table class=\"coverage\">\n" +
            "<tr><th>behaviour</th><th>count</th></tr>\n";
    for (const CoverageItem &i : g.items)
      html += std::string("<tr") + (i.count == 0 ? " class=\"never\"" : "") + "><td>" +
              Html(i.name) + "</td><td class=\"n\">" + std::to_string(i.count) + "</td></tr>\n";
    html += "</table>\n</details>\n";
  }
  return html + "</section>\n";
}

bool WriteCoverageHtml(const std::string &path, const CoverageData &c, std::string *error) {
  const std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>vovsim coverage</title>\n<style>\nbody{font-family:\"DejaVu Sans\",Verdana,"
      "sans-serif;font-size:14px;color:#202020;background:#fafafa;margin:16px 20px}\n"
      "</style>\n</head>\n<body>\n" +
      CoverageTableHtml(c) + "</body>\n</html>\n";
  return WriteOutput(path, page, error);
}

void SetReportCoverage(const CoverageData &c) { ForReport() = std::make_unique<CoverageData>(c); }

std::string ReportCoverageSection() {
  return ForReport() ? CoverageTableHtml(*ForReport()) : std::string();
}

}  // namespace vovsim
