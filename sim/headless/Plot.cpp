// Plot.cpp - reading the window's event log back line by line and drawing its last day.
#include "Plot.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "LocalTime.h"
#include "LogLine.h"
#include "Report.h"

#ifdef VOVSIM_HAVE_QTGUI
#include <QGuiApplication>

#include "TimelinePainter.h"
#endif

namespace vovsim {

namespace {

constexpr size_t LINES_NAMED = 5;

std::string Extension(const std::string &path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  for (char &c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

std::string LineList(const std::vector<size_t> &lines, size_t total) {
  std::string text;
  for (size_t n : lines) text += (text.empty() ? "" : ", ") + std::to_string(n);
  if (total > lines.size()) text += ", ...";
  return text;
}

}  // namespace

LogReading ReadEventLog(std::istream &in, chart::DayChart &chart) {
  LogReading r;
  ForEachLogText(in, [&](const std::string &line) {
    ++r.lines;
    LogEntry entry;
    const int64_t t = ReadLogLine(line, entry) ? SecondsOfLocal(entry.when) : -1;
    if (t < 0) {
      ++r.unreadable;
      if (r.firstUnreadable.size() < LINES_NAMED) r.firstUnreadable.push_back(r.lines);
      return true;
    }
    const uint32_t restarts = chart.Restarts();
    ++r.events;
    chart.Add(t, entry.event, entry.value1, entry.value2);
    if (chart.Restarts() != restarts && r.clockBack.size() < LINES_NAMED)
      r.clockBack.push_back(r.lines);
    return true;
  });
  return r;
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
#ifndef VOVSIM_HAVE_QTGUI
  if (ext == "png") {
    std::fprintf(stderr, "vovsim plot: this vovsim is built without QtGui: PNG needs it\n");
    return EXIT_UNREADABLE;
  }
#endif
  std::ifstream in(log, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "vovsim plot: cannot read %s: %s\n", log.c_str(), std::strerror(errno));
    return EXIT_UNREADABLE;
  }

  chart::DayChart day([]() -> int64_t { return 0; });
  const LogReading r = ReadEventLog(in, day);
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

  bool written = false;
  if (ext == "svg") {
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << timeline::WriteSvg(doc, width);
    file.close();
    written = static_cast<bool>(file);
  } else {
#ifdef VOVSIM_HAVE_QTGUI
    // Fonts need the toolkit's application object; the offscreen platform opens no window.
    if (QGuiApplication::instance() == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    char name[] = "vovsim";
    char *qtArgv[] = {name, nullptr};
    const QGuiApplication app(qtArgc, qtArgv);
    written = qtwin::TimelineImage(doc, width).save(QString::fromStdString(out), "PNG");
#endif
  }
  if (!written) {
    std::fprintf(stderr, "vovsim plot: cannot write %s\n", out.c_str());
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
