// Report.cpp - result lines, the JUnit report and the parameter listing.
#include "Report.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "ParamTable.h"
#include "SafeFiles.h"
#include "TextEscape.h"
#include "Values.h"
#include "fwcore.h"

namespace vovsim {
namespace {

const char *Verdict(Outcome o) {
  switch (o) {
    case Outcome::Passed: return "PASS";
    case Outcome::Failed: return "FAIL";
    case Outcome::TimedOut: return "TIME";
  }
  return "?";
}

std::string Speed(int64_t virtualMs, double wallSeconds) {
  char text[64];
  // Keeps the division below from running on a zero or negative wall time.
  if (wallSeconds <= 0) return "speed not measurable";
  // Wall seconds are turned into milliseconds first: 60000 virtual ms in 0.5 s is 60000 / 500 =
  // 120.
  std::snprintf(text, sizeof text, "%.0f virtual ms per wall ms",
                static_cast<double>(virtualMs) / (wallSeconds * 1000));
  return text;
}

// Two forms of escaping: this one for text between tags, the next for attribute values. The flag
// passed to XmlText is the difference.
std::string Xml(const std::string &s) { return XmlText(s, false); }
std::string XmlAttr(const std::string &s) { return XmlText(s, true); }

std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", s);
  return text;
}

}  // namespace

// The panel's timer gives the firmware 15 ticks at once every 15 ms, and its control
// logic counts at most one second per main-loop pass: ticks worth more than a second
// arrive together and count as one.
std::string SpeedNote(int speed) {
  // At normal speed there is nothing to explain; the empty text also lets ResultLine leave the
  // note out.
  if (speed <= 1) return "";
  constexpr double MOST_DEVICE_SECONDS = 1000.0 / 15.0;
  // Passes come every 15 ms, about 66.7 times in a virtual second, and each counts one second at
  // most. Speed 10 therefore gives 10.0 device seconds, and speed 100 no more than 66.7.
  const double device = speed < MOST_DEVICE_SECONDS ? speed : MOST_DEVICE_SECONDS;
  char text[160];
  std::snprintf(text, sizeof text,
                "speed %d: a virtual second is %d s of the device's clock and up to %.1f device "
                "seconds",
                speed, speed, device);
  return text;
}

// The fields are separated by two spaces and the figures stand last in one parenthesis. The HTML
// report cuts the line at the last "  (", so this shape must be kept.
std::string ResultLine(const ScenarioReport &r) {
  const RunResult &x = r.result;
  char memory[32];
  std::snprintf(memory, sizeof memory, "%.1f MB", static_cast<double>(x.peakRssKb) / 1024.0);
  return std::string(Verdict(x.outcome)) + "  " + Printable(r.file) + "  " + Printable(r.name) +
         "  (" + std::to_string(x.steps) + " steps, " + FormatDuration(x.virtualMs) +
         " virtual in " + Seconds(x.wallSeconds) + " s: " + Speed(x.virtualMs, x.wallSeconds) +
         ", peak memory " + memory + (r.speed > 1 ? "; " + SpeedNote(r.speed) : "") + ")";
}

std::string SummaryLine(const std::vector<ScenarioReport> &reports) {
  int passed = 0, failed = 0, timedOut = 0, unavailable = 0;
  int64_t virtualMs = 0;
  double wall = 0;
  for (const ScenarioReport &r : reports) {
    // Each comparison adds 0 or 1. Unavailable screenshot steps are summed apart from the
    // outcomes, so a passed run can add to them as well.
    passed += r.result.outcome == Outcome::Passed;
    failed += r.result.outcome == Outcome::Failed;
    timedOut += r.result.outcome == Outcome::TimedOut;
    unavailable += r.result.unavailable;
    virtualMs += r.result.virtualMs;
    wall += r.result.wallSeconds;
  }
  std::string line = "vovsim: " + std::to_string(reports.size()) + " scenario" +
                     (reports.size() == 1 ? "" : "s") + ": " + std::to_string(passed) + " passed";
  // The passed count is shown even when it is 0; the other counts appear when there is something
  // to tell.
  if (failed > 0) line += ", " + std::to_string(failed) + " failed";
  if (timedOut > 0) line += ", " + std::to_string(timedOut) + " out of time";
  if (unavailable > 0) line += ", " + std::to_string(unavailable) + " screenshot steps unavailable";
  // The speed comes from the two totals and is not a mean of the runs' speeds: 60000 ms in 1 s and
  // 60000 ms in 3 s give 30, not 40.
  line += "; " + FormatDuration(virtualMs) + " of virtual time in " + Seconds(wall) +
          " s of wall time: " + Speed(virtualMs, wall);
  return line;
}

bool WriteJUnit(const std::string &path, const std::vector<ScenarioReport> &reports,
                std::string *error) {
  int failures = 0;
  double wall = 0;
  for (const ScenarioReport &r : reports) {
    // Runs out of time count as failures here, and the type attribute further down tells them
    // apart. The totals are needed first because they stand in the opening tags.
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
    // The class name is the file name without folder and last extension: "tests/door.txt" gives
    // "door". A name without a slash or dot passes through whole, since npos + 1 is 0 and substr
    // up to npos takes everything.
    std::string stem = r.file.substr(r.file.rfind('/') + 1);
    stem = stem.substr(0, stem.rfind('.'));
    out << "    <testcase classname=\"vovsim." << XmlAttr(stem) << "\" name=\"" << XmlAttr(r.name)
        << "\" file=\"" << XmlAttr(r.file) << "\" time=\"" << Seconds(r.result.wallSeconds)
        << "\">\n";
    if (r.result.outcome != Outcome::Passed) {
      const std::string &m = r.result.message;
      // The attribute gets the first line as a short summary and the element's text the full
      // message.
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
  // The document is built in memory and handed over in one piece, so the error of WriteOutput is
  // the one to report.
  return WriteOutput(path, out.str(), error);
}

// The image is loaded by the library itself, so the file reads exactly as the device
// would read it; loading writes nothing.
int PrintParams(const std::string &configPath) {
  struct stat st {};
  const std::string shown = Printable(configPath);
  // The path is made printable before this call so that nothing comes between stat and the reading
  // of errno below. An empty path skips stat, and the test for it comes first again so that an old
  // errno is not consulted.
  if (configPath.empty() || ::stat(configPath.c_str(), &st) != 0) {
    const bool missing = configPath.empty() || errno == ENOENT || errno == ENOTDIR;
    std::fprintf(stderr, "vovsim params: %s: %s\n", shown.c_str(),
                 missing ? "no such configuration file" : std::strerror(errno));
    return 2;
  }
  if (!S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "vovsim params: %s: is %s, not a configuration file\n", shown.c_str(),
                 FileKind(st.st_mode).c_str());
    return 2;
  }
  // stat succeeds on a file that may not be read, so opening it is tried here to give that case
  // its own message.
  if (std::ifstream(configPath).fail()) {
    std::fprintf(stderr, "vovsim params: %s: cannot read the file\n", shown.c_str());
    return 2;
  }
  if (fwcore_Open(configPath.c_str()) != 1 || fwcore_Init(0) != 1) {
    std::fprintf(stderr, "vovsim params: %s: the firmware library cannot load it\n", shown.c_str());
    return 2;
  }
  uint8_t image[256];
  bool erased = true;
  for (int a = 0; a < 256; ++a) {
    // All bytes are copied out so that the library can be closed before anything is printed. One
    // byte other than 0xFF is enough to clear erased.
    image[a] = static_cast<uint8_t>(fwcore_GetEeByte(a));
    erased = erased && image[a] == 0xFF;
  }
  fwcore_Close();

  std::printf("Parameters in %s [EEProm]\n", shown.c_str());
  if (erased)
    std::printf("(no EEPROM bytes stored: every byte reads 255, as in an erased EEPROM)\n");
  // Columns: index, name, the value in its kind's notation, the raw word, the remark.
  auto row = [](const char *index, const char *name, const std::string &value, const char *raw,
                const std::string &remark) {
    char text[160];
    std::snprintf(text, sizeof text, "%3s  %-38s %-12s %-7s %s", index, name, value.c_str(), raw,
                  remark.c_str());
    std::string line = text;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::printf("%s\n", line.c_str());
  };
  row("#", "parameter", "value", "raw", "");
  int outside = 0;
  for (int i = 0; i < PARAM_COUNT; ++i) {
    // The low byte comes first: 0x1E followed by 0x0C makes 0x0C1E, which a time parameter shows
    // as 12:30.
    const auto v = static_cast<uint16_t>(image[2 * i] | image[2 * i + 1] << 8);
    char raw[16];
    std::snprintf(raw, sizeof raw, "0x%04X", v);
    std::string mark;
    // A value outside its range is marked and counted but does not change the exit status; 2 is
    // kept for a file that could not be loaded.
    if (!ParamInRange(i, v)) {
      mark = "outside " + ParamRangeText(i);
      ++outside;
    }
    row(std::to_string(i).c_str(), PARAMS[i].name, FormatParam(i, v), raw, mark);
  }
  std::printf("%d of %d values outside their range\n", outside, PARAM_COUNT);
  return 0;
}

}  // namespace vovsim
