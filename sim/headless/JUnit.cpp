// JUnit.cpp - the JUnit XML report for CI systems, one test case per scenario.
#include "JUnit.h"

#include <sstream>

#include "SafeFiles.h"
#include "TextEscape.h"
#include "Values.h"

namespace vovsim {
namespace {

std::string Xml(const std::string &s) { return XmlText(s, false); }
std::string XmlAttr(const std::string &s) { return XmlText(s, true); }

}  // namespace

bool WriteJUnit(const std::string &path, const std::vector<ScenarioReport> &reports,
                std::string *error) {
  int failures = 0;
  double wall = 0;
  for (const ScenarioReport &r : reports) {
    failures += r.result.outcome != Outcome::Passed;
    wall += r.result.wallSeconds;
  }
  const std::string count = std::to_string(reports.size());
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out << "<testsuites name=\"vovsim\" tests=\"" << count << "\" failures=\"" << failures
      << "\" errors=\"0\" time=\"" << Seconds(wall) << "\">\n";
  out << "  <testsuite name=\"vovsim\" tests=\"" << count << "\" failures=\"" << failures
      << "\" errors=\"0\" skipped=\"0\" time=\"" << Seconds(wall) << "\">\n";
  for (const ScenarioReport &r : reports) {
    std::string stem = r.file.substr(r.file.rfind('/') + 1);
    stem = stem.substr(0, stem.rfind('.'));
    out << "    <testcase classname=\"vovsim." << XmlAttr(stem) << "\" name=\"" << XmlAttr(r.name)
        << "\" file=\"" << XmlAttr(r.file) << "\" time=\"" << Seconds(r.result.wallSeconds)
        << "\">\n";
    if (r.result.outcome != Outcome::Passed) {
      const std::string &m = r.result.message;
      const std::string first = m.substr(0, m.find('\n'));
      out << "      <failure type=\""
          << (r.result.outcome == Outcome::TimedOut ? "timeout" : "expectation") << "\" message=\""
          << XmlAttr(first) << "\">" << Xml(m) << "</failure>\n";
    }
    out << "      <system-out>"
        << Xml("virtual time " + FormatDuration(r.result.virtualMs) + "\n" + r.result.notes)
        << "</system-out>\n";
    out << "    </testcase>\n";
  }
  out << "  </testsuite>\n</testsuites>\n";
  return WriteOutput(path, out.str(), error);
}

}  // namespace vovsim
