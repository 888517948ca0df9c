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

std::string Stem(const std::string &file) {
  std::string stem = file.substr(file.rfind('/') + 1);
  return stem.substr(0, stem.rfind('.'));
}

std::string FirstLine(const std::string &text) { return text.substr(0, text.find('\n')); }

}  // namespace

bool WriteJUnit(const std::string &path, const RunCases &cases, const RunInfo &info,
                std::string *error) {
  int failures = 0;
  double wall = 0;
  for (const ScenarioReport &r : cases.reports) {
    failures += r.result.outcome != Outcome::Passed;
    wall += r.result.wallSeconds;
  }
  const size_t total = cases.reports.size() + cases.refused.size() + cases.notRun.size();
  const std::string counts = "tests=\"" + std::to_string(total) + "\" failures=\"" +
                             std::to_string(failures) + "\" errors=\"" +
                             std::to_string(cases.refused.size()) + "\" skipped=\"" +
                             std::to_string(cases.notRun.size()) + "\" time=\"" + Seconds(wall) +
                             "\" timestamp=\"" + IsoLocalTime(info.started) + "\"";
  const std::string suite = info.shard.empty() ? "vovsim" : "vovsim shard " + info.shard;
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out << "<testsuites name=\"vovsim\" " << counts << ">\n";
  out << "  <testsuite name=\"" << XmlAttr(suite) << "\" " << counts << " hostname=\""
      << XmlAttr(info.host) << "\">\n";
  out << "    <properties>\n";
  out << "      <property name=\"vovsim.version\" value=\"" << XmlAttr(info.version) << "\"/>\n";
  out << "      <property name=\"vovsim.command\" value=\"" << XmlAttr(info.commandLine)
      << "\"/>\n";
  out << "    </properties>\n";
  for (const ScenarioReport &r : cases.reports) {
    out << "    <testcase classname=\"vovsim." << XmlAttr(Stem(r.file)) << "\" name=\""
        << XmlAttr(r.name) << "\" file=\"" << XmlAttr(r.file) << "\"";
    if (r.result.outcome != Outcome::Passed && r.result.line > 0)
      out << " line=\"" << r.result.line << "\"";
    out << " time=\"" << Seconds(r.result.wallSeconds) << "\">\n";
    if (r.result.outcome != Outcome::Passed) {
      const std::string &m = r.result.message;
      out << "      <failure type=\""
          << (r.result.outcome == Outcome::TimedOut ? "timeout" : "expectation") << "\" message=\""
          << XmlAttr(FirstLine(m)) << "\">" << Xml(m) << "</failure>\n";
    }
    out << "      <system-out>"
        << Xml("virtual time " + FormatDuration(r.result.virtualMs) + "\n" + r.result.notes)
        << "</system-out>\n";
    out << "    </testcase>\n";
  }
  for (const Refused &r : cases.refused) {
    out << "    <testcase classname=\"vovsim." << XmlAttr(Stem(r.file)) << "\" name=\""
        << XmlAttr(Stem(r.file)) << "\" file=\"" << XmlAttr(r.file) << "\"";
    if (r.line > 0) out << " line=\"" << r.line << "\"";
    out << " time=\"0.000\">\n";
    out << "      <error type=\"refused\" message=\"" << XmlAttr(FirstLine(r.message)) << "\">"
        << Xml(r.message) << "</error>\n";
    out << "    </testcase>\n";
  }
  for (const std::string &file : cases.notRun) {
    out << "    <testcase classname=\"vovsim." << XmlAttr(Stem(file)) << "\" name=\""
        << XmlAttr(Stem(file)) << "\" file=\"" << XmlAttr(file) << "\" time=\"0.000\">\n";
    out << "      <skipped message=\"not run: a scenario of the run was refused\"/>\n";
    out << "    </testcase>\n";
  }
  out << "  </testsuite>\n</testsuites>\n";
  return WriteOutput(path, out.str(), error);
}

}  // namespace vovsim
