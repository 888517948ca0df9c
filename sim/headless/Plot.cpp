// Plot.cpp - reading the window's event log back line by line and drawing its last day.
#include "Plot.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "GuiModule.h"
#include "LocalTime.h"
#include "LogLine.h"
#include "Report.h"
#include "RunFolders.h"
#include "SafeFiles.h"

namespace vovsim {

namespace {

constexpr size_t LINES_NAMED = 5;

std::string Extension(const std::string &path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a folder: "a.b/day" has no extension, while
  // "out/DAY.PNG" gives "png".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  for (char &c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Lists the line numbers kept and adds dots when total says there were more: two kept out of nine
// gives "3, 7, ...".
std::string LineList(const std::vector<size_t> &lines, size_t total) {
  std::string text;
  for (size_t n : lines) text += (text.empty() ? "" : ", ") + std::to_string(n);
  if (total > lines.size()) text += ", ...";
  return text;
}

// One line of the log into the chart and the counts.
void ReadLogText(LogReading &r, chart::DayChart &chart, const std::string &line) {
  ++r.lines;
  LogEntry entry;
  const int64_t t = ReadLogLine(line, entry) ? SecondsOfLocal(entry.when) : -1;
  if (t < 0) {
    ++r.unreadable;
    if (r.firstUnreadable.size() < LINES_NAMED) r.firstUnreadable.push_back(r.lines);
    return;
  }
  const uint32_t restarts = chart.Restarts();
  ++r.events;
  chart.Add(t, entry.event, entry.value1, entry.value2);
  if (chart.Restarts() != restarts && r.clockBack.size() < LINES_NAMED)
    r.clockBack.push_back(r.lines);
}

// The lines are read in blocks and split here; a line longer than any the log writes is
// kept only as far as this, which is enough to know that it is not one of the log's.
constexpr size_t LONGEST_LINE_KEPT = 4 * LOG_LINE_BUFFER;

}  // namespace

bool ReadEventLogFile(const std::string &path, chart::DayChart &chart, LogReading *reading,
                      std::string *error) {
  const int fd = OpenInputFile(path, EVENT_LOG, error);
  if (fd < 0) return false;
  LogReading &r = *reading;
  std::string line;
  uint64_t total = 0;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = path + ": cannot read the event log: " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    total += static_cast<uint64_t>(n);
    if (total > EVENT_LOG.maxBytes) {
      *error = path + ": the file has grown past the limit of an event log while it was read";
      ::close(fd);
      return false;
    }
    for (const char *p = buffer, *end = buffer + n; p < end;) {
      const auto *feed =
          static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      const char *stop = feed != nullptr ? feed : end;
      const size_t room = LONGEST_LINE_KEPT - std::min(line.size(), LONGEST_LINE_KEPT);
      line.append(p, std::min(static_cast<size_t>(stop - p), room));
      if (feed == nullptr) break;
      p = feed + 1;
      ReadLogText(r, chart, line);
      line.clear();
    }
  }
  ::close(fd);
  if (!line.empty()) ReadLogText(r, chart, line);
  return true;
}

int PlotMain(const PlotRequest &request) {
  const std::string &log = request.log, &out = request.out;
  const bool hour = request.hour;
  const int width = request.width;
  const std::string ext = Extension(out);
  if (ext != "svg" && ext != "png") {
    std::fprintf(stderr, "vovsim plot: %s: the picture is written as .svg or .png\n", out.c_str());
    return EXIT_UNREADABLE;
  }
  std::string why;
  const GuiModule *gui = ext == "png" ? Gui(&why) : nullptr;
  if (ext == "png" && gui == nullptr) {
    std::fprintf(stderr, "vovsim plot: %s: a PNG cannot be drawn: %s\n", out.c_str(), why.c_str());
    return EXIT_UNREADABLE;
  }
  // The picture's name is checked before the log is read, as `vovsim run` checks its
  // outputs: nothing is read, let alone drawn, for a picture that cannot be written.
  std::vector<std::string> problems;
  if (!CheckOutputs({log}, {{"-o", out}}, &problems, EVENT_LOG)) {
    for (const std::string &p : problems) std::fprintf(stderr, "vovsim plot: %s\n", p.c_str());
    return EXIT_UNREADABLE;
  }
  chart::DayChart day([]() -> int64_t { return 0; });
  LogReading r;
  std::string error;
  if (!ReadEventLogFile(log, day, &r, &error)) {
    std::fprintf(stderr, "vovsim plot: %s\n", error.c_str());
    return EXIT_UNREADABLE;
  }
  if (r.unreadable > 0)
    std::fprintf(stderr, "vovsim plot: %s: %zu of %zu lines unreadable (line %s)\n", log.c_str(),
                 r.unreadable, r.lines, LineList(r.firstUnreadable, r.unreadable).c_str());
  if (!r.clockBack.empty())
    std::fprintf(stderr,
                 "vovsim plot: %s: the clock went back at line %s; the chart starts afresh "
                 "there\n",
                 log.c_str(), LineList(r.clockBack, r.clockBack.size()).c_str());
  if (r.events == 0) {
    std::fprintf(stderr, "vovsim plot: %s holds no event to draw\n", log.c_str());
    return EXIT_UNREADABLE;
  }

  chart::ChartData data;
  day.CopyTo(data, 0);
  timeline::Document doc;
  // The picture covers the log's last day (or hour), or the whole log when it is shorter.
  const int64_t from =
      std::min(std::max(data.first, data.now - (hour ? 3600 : chart::DAY_SECONDS)), data.now - 60);
  chart::BuildTimeline(data, from, data.now, doc);
  doc.subtitle = log.substr(log.rfind('/') + 1);
  bool phases = false;
  for (const chart::PhaseTimes &p : data.phases) phases = phases || p.known == 0xFF;
  if (!phases)
    std::fprintf(stderr,
                 "vovsim plot: %s: no day phase drawn: the log holds no EEPROM reads or writes "
                 "of the four phase times\n",
                 log.c_str());

  // The picture is put together in memory and written as a whole through a temporary
  // file: a full disk or an interruption leaves the picture of that name as it was.
  std::string picture;
  if (ext == "svg") {
    picture = timeline::WriteSvg(doc, width);
  } else {
    // The toolkit keeps its runtime files in the session's folder; where there is none
    // (a container, a service), in a private folder of the plot's own, gone afterwards.
    std::string runtime;
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr && MakeRunFolder("vovsim", &runtime, &error))
      setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const bool drawn = gui->timelinePng(doc, width, &picture);
    if (!runtime.empty()) {
      unsetenv("XDG_RUNTIME_DIR");
      std::error_code ec;
      std::filesystem::remove_all(runtime, ec);
    }
    if (!drawn) {
      std::fprintf(stderr, "vovsim plot: %s: the picture could not be drawn as PNG\n", out.c_str());
      return EXIT_UNREADABLE;
    }
  }
  if (!WriteOutput(out, picture, &error)) {
    std::fprintf(stderr, "vovsim plot: %s\n", error.c_str());
    return EXIT_UNREADABLE;
  }
  std::printf("%s: %zu lines, %zu events, %zu unreadable; water %zu, air %zu, moon %zu changes;",
              log.c_str(), r.lines, r.events, r.unreadable, data.water.size(), data.air.size(),
              data.moon.size());
  for (int i = 0; i < chart::LAMP_COUNT; ++i)
    std::printf(" %s %zu", chart::LAMPS[i].name, data.LampChanges(i));
  std::printf("; mode %zu; marks %zu; wrote %s\n", data.mode.size(), data.marks.size(),
              out.c_str());
  return EXIT_PASSED;
}

}  // namespace vovsim
