// Plot.cpp - reading the window's event log back line by line and drawing its last day.
#include "Plot.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "LocalTime.h"
#include "fwcore_params.h"

#ifdef VOVSIM_HAVE_QTGUI
#include <QGuiApplication>

#include "TimelinePainter.h"
#endif

namespace vovsim {

namespace {

constexpr size_t LINES_NAMED = 5;
constexpr int EXIT_OK = 0, EXIT_BAD = 2;

bool Digits(const std::string &s, size_t at, size_t n) {
  if (at + n > s.size()) return false;
  for (size_t i = at; i < at + n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

int Num(const std::string &s, size_t at, size_t n) { return std::atoi(s.substr(at, n).c_str()); }

// A number as "%d" prints an unsigned 16-bit value: digits, no sign, no leading zero.
bool Decimal(const std::string &s, uint16_t *v) {
  if (s.empty() || s.size() > 5 || !Digits(s, 0, s.size())) return false;
  if (s.size() > 1 && s[0] == '0') return false;
  const long n = std::atol(s.c_str());
  if (n > 0xFFFF) return false;
  *v = static_cast<uint16_t>(n);
  return true;
}

// "0x" and exactly `digits` upper-case hexadecimal digits.
bool Hex(const std::string &s, size_t digits, uint16_t *v) {
  if (s.size() != digits + 2 || s[0] != '0' || s[1] != 'x') return false;
  unsigned n = 0;
  for (size_t i = 2; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9')
      n = n * 16 + static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F')
      n = n * 16 + static_cast<unsigned>(c - 'A' + 10);
    else
      return false;
  }
  *v = static_cast<uint16_t>(n);
  return true;
}

// "%d.%d" of tenths: whole degrees and one digit.
bool Tenths(const std::string &s, uint16_t *v) {
  const size_t dot = s.find('.');
  if (dot == std::string::npos || dot + 2 != s.size() || !Digits(s, dot + 1, 1)) return false;
  uint16_t whole = 0;
  if (!Decimal(s.substr(0, dot), &whole) || whole > 6553) return false;
  const int value = whole * 10 + (s[dot + 1] - '0');
  if (value > 0xFFFF) return false;
  *v = static_cast<uint16_t>(value);
  return true;
}

// The EEPROM byte names as the log writes them ("NAME_L" for even, "NAME_H" for odd
// addresses): a parameter's two bytes carry its name, the bytes after the parameters
// "Addr<n>", as the firmware names them at power-up.
#define VOVSIM_PARAM_NAME(index, name, kind, min, max, def, step) #name,
const char *const PARAM_NAMES[FWCORE_PARAM_COUNT] = {FWCORE_PARAMS(VOVSIM_PARAM_NAME)};
#undef VOVSIM_PARAM_NAME

class EeNames {
 public:
  EeNames() {
    for (int a = 0; a < 256; ++a) {
      const std::string name =
          a / 2 < FWCORE_PARAM_COUNT ? std::string(PARAM_NAMES[a / 2]) : "Addr" + std::to_string(a);
      names_[a] = name + ((a & 1) ? "_H" : "_L");
      addresses_.emplace(names_[a], a);
    }
  }
  int AddressOf(const std::string &name) const {
    const auto it = addresses_.find(name);
    return it == addresses_.end() ? -1 : it->second;
  }
  const std::string &NameOf(int address) const { return names_[address]; }

 private:
  std::string names_[256];
  std::map<std::string, int> addresses_;
};

int EventOf(const std::string &name) {
  for (int e = 0; e < LOG_EVENT_COUNT; ++e)
    if (name == LOG_EVENT_NAMES[e]) return e;
  return -1;
}

// One line "yyyy.mm.dd<TAB>hh:mm:ss<TAB>NAME<TAB>COLUMN1<TAB>COLUMN2".
bool ParseLine(const std::string &line, const EeNames &names, int64_t *t, int *event, uint16_t *v1,
               uint16_t *v2) {
  std::string field[5];
  size_t at = 0;
  for (int i = 0; i < 5; ++i) {
    const size_t tab = line.find('\t', at);
    if ((tab == std::string::npos) != (i == 4)) return false;
    field[i] = line.substr(at, i == 4 ? std::string::npos : tab - at);
    at = tab + 1;
  }
  const std::string &date = field[0], &time = field[1];
  if (date.size() != 10 || !Digits(date, 0, 4) || date[4] != '.' || !Digits(date, 5, 2) ||
      date[7] != '.' || !Digits(date, 8, 2))
    return false;
  if (time.size() != 8 || !Digits(time, 0, 2) || time[2] != ':' || !Digits(time, 3, 2) ||
      time[5] != ':' || !Digits(time, 6, 2))
    return false;
  LocalDateTime when{Num(date, 0, 4), Num(date, 5, 2), Num(date, 8, 2),
                     Num(time, 0, 2), Num(time, 3, 2), Num(time, 6, 2)};
  if (when.month < 1 || when.month > 12 || when.day < 1 || when.day > 31 || when.hour > 23 ||
      when.minute > 59 || when.second > 60)
    return false;
  *t = SecondsOfLocal(when);
  if (*t < 0) return false;

  *event = EventOf(field[2]);
  *v2 = 0;
  const std::string &c1 = field[3], &c2 = field[4];
  switch (*event) {
    case -1: return false;
    case LOG_AIR_T:
    case LOG_AQUA_T: return c2.empty() && Tenths(c1, v1);
    case LOG_ALARM:
    case LOG_SERVICE: return c2.empty() && Hex(c1, 4, v1);
    case LOG_EERD: {
      // "(address) NAME_L" with the name of that address.
      const size_t close = c1.find(") ");
      if (c1.size() < 4 || c1[0] != '(' || close == std::string::npos) return false;
      if (!Decimal(c1.substr(1, close - 1), v1) || *v1 > 255) return false;
      if (c1.substr(close + 2) != names.NameOf(*v1)) return false;
      return Hex(c2, 2, v2);
    }
    case LOG_EEWR: {
      const int address = names.AddressOf(c1);
      if (address < 0) return false;
      *v1 = static_cast<uint16_t>(address);
      return Hex(c2, 2, v2);
    }
    default: return c2.empty() && Decimal(c1, v1);
  }
}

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
  static const EeNames names;
  LogReading r;
  for (std::string line; std::getline(in, line);) {
    ++r.lines;
    int64_t t = 0;
    int event = 0;
    uint16_t v1 = 0, v2 = 0;
    if (!ParseLine(line, names, &t, &event, &v1, &v2)) {
      ++r.unreadable;
      if (r.firstUnreadable.size() < LINES_NAMED) r.firstUnreadable.push_back(r.lines);
      continue;
    }
    const uint32_t restarts = chart.Restarts();
    ++r.events;
    chart.Add(t, event, v1, v2);
    if (chart.Restarts() != restarts && r.clockBack.size() < LINES_NAMED)
      r.clockBack.push_back(r.lines);
  }
  return r;
}

int PlotMain(const PlotRequest &request) {
  const std::string &log = request.log, &out = request.out;
  const bool hour = request.hour;
  const int width = request.width;
  const std::string ext = Extension(out);
  if (ext != "svg" && ext != "png") {
    std::fprintf(stderr, "vovsim plot: %s: the picture is written as .svg or .png\n", out.c_str());
    return EXIT_BAD;
  }
#ifndef VOVSIM_HAVE_QTGUI
  if (ext == "png") {
    std::fprintf(stderr, "vovsim plot: this vovsim is built without QtGui: PNG needs it\n");
    return EXIT_BAD;
  }
#endif
  std::ifstream in(log, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "vovsim plot: cannot read %s: %s\n", log.c_str(), std::strerror(errno));
    return EXIT_BAD;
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
    return EXIT_BAD;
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
    return EXIT_BAD;
  }
  std::printf("%s: %zu lines, %zu events, %zu unreadable; water %zu, air %zu, moon %zu changes;",
              log.c_str(), r.lines, r.events, r.unreadable, data.water.size(), data.air.size(),
              data.moon.size());
  for (int i = 0; i < chart::LAMP_COUNT; ++i)
    std::printf(" %s %zu", chart::LAMPS[i].name, data.LampChanges(i));
  std::printf("; mode %zu; marks %zu; wrote %s\n", data.mode.size(), data.marks.size(),
              out.c_str());
  return EXIT_OK;
}

}  // namespace vovsim
