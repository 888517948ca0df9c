// Tap.cpp - the TAP version 14 report.
#include "Tap.h"

#include <cstdio>

#include "SafeFiles.h"
#include "TextEscape.h"

namespace vovsim {
namespace {

// A test point's description: one line, with `#` and `\` escaped so that no directive
// starts in it.
std::string Description(const std::string &text) {
  std::string out;
  for (const char c : Printable(text)) {
    if (c == '#' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string Point(bool ok, size_t n, const std::string &description) {
  return std::string(ok ? "ok " : "not ok ") + std::to_string(n) + " - " + Description(description);
}

// The YAML block of a failed point.
std::string Block(const std::string &message, const std::string &severity, const std::string &file,
                  int line, double seconds) {
  std::string b = "  ---\n  message: " + JsonText(message.substr(0, message.find('\n'))) +
                  "\n  severity: " + severity + "\n  at:\n    file: " + JsonText(file) + "\n";
  if (line > 0) b += "    line: " + std::to_string(line) + "\n";
  char ms[32];
  std::snprintf(ms, sizeof ms, "%.0f", seconds * 1000);
  b += std::string("  duration_ms: ") + ms + "\n  output: " + JsonText(message) + "\n  ...\n";
  return b;
}

}  // namespace

bool WriteTap(const std::string &path, const RunCases &cases, const RunInfo &info,
              std::string *error) {
  const size_t total = cases.reports.size() + cases.refused.size() + cases.notRun.size();
  std::string out = "TAP version 14\n1.." + std::to_string(total) + "\n";
  out += "# vovsim " + Printable(info.version) + " on " + Printable(info.host) +
         (info.shard.empty() ? "" : ", shard " + info.shard) + "\n";
  size_t n = 0;
  for (const ScenarioReport &r : cases.reports) {
    const bool ok = r.result.outcome == Outcome::Passed;
    out += Point(ok, ++n, r.name + " (" + r.file + ")") + "\n";
    if (!ok)
      out += Block(r.result.message, r.result.outcome == Outcome::TimedOut ? "timeout" : "fail",
                   r.file, r.result.line, r.result.wallSeconds);
  }
  for (const Refused &r : cases.refused)
    out += Point(false, ++n, r.file) + "\n" + Block(r.message, "refused", r.file, r.line, 0);
  for (const std::string &file : cases.notRun)
    out += Point(true, ++n, file) + " # SKIP not run: a scenario of the run was refused\n";
  return WriteOutput(path, out, error);
}

}  // namespace vovsim
