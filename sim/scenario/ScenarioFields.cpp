// ScenarioFields.cpp - checking and reading the single fields of a scenario file.
#include "ScenarioFields.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "CBFHistory.h"
#include "DeviceFace.h"
#include "ParamTable.h"
#include "Values.h"

namespace vovsim::fields {
namespace {

bool IsUpperHex(const std::string &s) {
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return !s.empty();
}

bool IsDecimal(const std::string &s) {
  if (s.empty() || s.size() > 5) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return s.size() == 1 || s[0] != '0';
}

// "NAME_L" or "NAME_H" with the name of an EEPROM byte: a parameter or "Addr<n>".
bool IsEeByteName(const std::string &s) {
  if (s.size() < 3 || s[s.size() - 2] != '_' || (s.back() != 'L' && s.back() != 'H')) return false;
  const std::string name = s.substr(0, s.size() - 2);
  if (ParamIndex(name) >= 0) return true;
  return name.size() > 4 && name.compare(0, 4, "Addr") == 0 && IsDecimal(name.substr(4));
}

LampState Lamp(const YamlNode &v, int line, const std::string &name) {
  const std::string s = Scalar(v, line, name);
  if (s == "on") return LampState::On;
  if (s == "off") return LampState::Off;
  if (s == "blinking") return LampState::Blinking;
  if (s == "flashing") return LampState::Flashing;
  if (s == "blipping") return LampState::Blipping;
  throw LoadError{line, name + ": `" + s + "` is not on, off, blinking, flashing or blipping"};
}

}  // namespace

std::string LampNamesText() {
  std::string names;
  for (const char *n : face::LampNames) names += (names.empty() ? "" : ", ") + std::string(n);
  return names;
}

std::string KeyNamesText() {
  std::string names;
  for (int k = 1; k <= 12; ++k) names += (names.empty() ? "" : ", ") + KeyName(k);
  return names;
}

int LineOf(const YamlNode &n, int fallback) {
  const int line = n.Line();
  return line > 0 ? line : fallback;
}

std::string KeyText(const YamlNode &key, std::set<std::string> &seen) {
  if (!key.IsScalar()) throw LoadError{LineOf(key, 1), "a key must be a plain name"};
  std::string k = key.Scalar();
  if (!seen.insert(k).second) throw LoadError{LineOf(key, 1), "`" + k + "` is given twice"};
  return k;
}

std::string Scalar(const YamlNode &v, int line, const std::string &what) {
  if (!v.IsScalar()) throw LoadError{line, what + ": expected a single value"};
  return v.Scalar();
}

int Integer(const YamlNode &v, int line, const std::string &what, int lo, int hi) {
  const std::string s = Scalar(v, line, what);
  uint32_t n = 0;
  if (!ParseUnsigned(s, &n) || static_cast<int64_t>(n) < lo || static_cast<int64_t>(n) > hi)
    throw LoadError{line, what + ": `" + s + "` is not a whole number in " + std::to_string(lo) +
                              ".." + std::to_string(hi)};
  return static_cast<int>(n);
}

int Temperature(const YamlNode &v, int line, const std::string &what) {
  const std::string s = Scalar(v, line, what);
  int tenths = 0;
  if (!ParseTenths(s, &tenths))
    throw LoadError{line, what + ": `" + s + "` is not a temperature in degrees, like 25.0"};
  if (tenths < 150 || tenths > 450)
    throw LoadError{line, what + ": " + s + " is outside the slider's range 15.0..45.0"};
  return tenths;
}

bool Switch(const YamlNode &v, int line, const std::string &what) {
  const std::string s = Scalar(v, line, what);
  bool on = false;
  if (!ParseSwitch(s, &on)) throw LoadError{line, what + ": `" + s + "` is not on or off"};
  return on;
}

int64_t Duration(const YamlNode &v, int line, const std::string &what) {
  const std::string s = Scalar(v, line, what);
  int64_t ms = 0;
  if (!ParseDuration(s, &ms))
    throw LoadError{
        line, what + ": `" + s + "` is not a duration, like 200ms, 3s, 1.5min, 2h 30min or 1d"};
  return ms;
}

int Key(const YamlNode &v, int line, const std::string &what) {
  const std::string s = Scalar(v, line, what);
  const int key = KeyCode(s);
  if (key == 0)
    throw LoadError{line, what + ": unknown key `" + s + "` (the keys: " + KeyNamesText() + ")"};
  return key;
}

void ClockFields(const YamlNode &v, int line, std::optional<int> *y, std::optional<int> *mo,
                 std::optional<int> *d, std::optional<int> *h, std::optional<int> *mi) {
  if (!v.IsMap()) throw LoadError{line, "clock: expected {date: yyyy-mm-dd, time: hh:mm}"};
  std::set<std::string> seen;
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string key = KeyText(it->first, seen);
    const int l = LineOf(it->second, line);
    const std::string s = Scalar(it->second, l, "clock " + key);
    if (key == "date") {
      int yy = 0, mm = 0, dd = 0;
      if (!ParseDate(s, &yy, &mm, &dd))
        throw LoadError{l, "clock date: `" + s + "` is not a date yyyy-mm-dd of 1970..2099"};
      *y = yy;
      *mo = mm;
      *d = dd;
    } else if (key == "time") {
      int hh = 0, mm = 0;
      if (!ParseTimeOfDay(s, &hh, &mm))
        throw LoadError{l, "clock time: `" + s + "` is not a time hh:mm"};
      *h = hh;
      *mi = mm;
    } else {
      throw LoadError{LineOf(it->first, l), "clock: unknown key `" + key + "` (date, time)"};
    }
  }
  if (seen.empty()) throw LoadError{line, "clock: give a date, a time or both"};
}

DisplayPattern Display(const YamlNode &v, int line, const std::string &what) {
  DisplayPattern p;
  p.text = Scalar(v, line, what);
  const LoadError notFour{line, what + ": `" + p.text +
                                    "` is not four display characters (quote text with blanks, "
                                    "like \" 9.00\")"};
  int n = 0;
  for (const char c : p.text) {
    if (c == '.' && n > 0 && !p.point[n - 1]) {
      p.point[n - 1] = true;
      continue;
    }
    const uint8_t seg = face::SegmentsOf(c);
    if (c == '?' && n < 4) p.any[n] = true;
    if (seg == 0xFF)
      throw LoadError{line, what + ": the display cannot show `" + std::string(1, c) +
                                "` (it shows 0-9, b c d h n o q r t u, A C E F G H I J L O P S U "
                                "V X Y Z, - _ ^ [ ], blank, and . after a character; ? stands "
                                "for any of them)"};
    if (n == 4) throw notFour;
    p.segments[n++] = seg;
  }
  if (n != 4) throw notFour;
  return p;
}

DisplayPattern DisplayWithMarks(const YamlNode &v, int line, const std::string &what) {
  if (v.IsScalar()) return Display(v, line, what);
  if (!v.IsMap())
    throw LoadError{line, what +
                              ": expected a text, or {text: TEXT, points: exact, blinking: "
                              "\"___x\"}"};
  std::set<std::string> seen;
  DisplayPattern p;
  bool exact = false;
  std::string marks;
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string key = KeyText(it->first, seen);
    const int l = LineOf(it->second, line);
    if (key == "text") {
      p = Display(it->second, l, what + " text");
    } else if (key == "points") {
      const std::string s = Scalar(it->second, l, "points");
      if (s != "exact" && s != "lit")
        throw LoadError{l, "points: `" + s +
                               "` is not exact (every point as written: . lit, no . "
                               "dark) or lit (only the points written, the default)"};
      exact = s == "exact";
    } else if (key == "blinking") {
      marks = Scalar(it->second, l, "blinking");
      if (!BlinkMarks(marks, &p))
        throw LoadError{l, "blinking: `" + marks +
                               "` is not four marks, one per position: x blinks, _ is steady, "
                               "? either; a mark may be followed by . and the point's mark, "
                               "like \"_._x__\""};
    } else {
      throw LoadError{LineOf(it->first, l),
                      what + ": unknown key `" + key + "` (text, points, blinking)"};
    }
  }
  if (!seen.count("text")) throw LoadError{line, what + ": give the text"};
  DisplayPattern text = p;
  if (!marks.empty()) BlinkMarks(marks, &text);
  text.exactPoints = exact;
  return text;
}

void ForEachParam(const YamlNode &v, int line, const std::string &step,
                  const std::function<void(int index, const YamlNode &value, int line,
                                           const std::string &name)> &take) {
  if (!v.IsMap() || v.size() == 0)
    throw LoadError{line, step +
                              ": expected parameters and values, like "
                              "{EE_ID_TARGET_AQUA_TEMP: 26.0}"};
  std::set<std::string> seen;
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string key = KeyText(it->first, seen);
    const int kl = LineOf(it->second, line);
    const int index = ParamIndex(key);
    if (index < 0) throw LoadError{LineOf(it->first, kl), "unknown parameter `" + key + "`"};
    take(index, it->second, kl, key);
  }
}

// Four position marks, each optionally followed by '.' and the mark of its point.
bool BlinkMarks(const std::string &marks, DisplayPattern *p) {
  const auto mark = [](char c) { return c == 'x' || c == '_' || c == '?'; };
  int n = 0;
  for (size_t i = 0; i < marks.size(); ++i) {
    if (n == 4 || !mark(marks[i])) return false;
    p->blink[n] = marks[i];
    if (i + 1 < marks.size() && marks[i + 1] == '.') {
      if (i + 2 >= marks.size() || !mark(marks[i + 2])) return false;
      p->pointBlink[n] = marks[i + 2];
      i += 2;
    }
    ++n;
  }
  return n == 4;
}

Since SinceField(const YamlNode &v, int line) {
  const std::string s = Scalar(v, line, "since");
  Since since;
  if (s == "start") {
    since.kind = Since::Start;
    return since;
  }
  if (s == "last-action") return since;
  if (s == "now") {
    since.kind = Since::Now;
    return since;
  }
  uint32_t n = 0;
  if (s.rfind("line ", 0) == 0 && ParseUnsigned(s.substr(5), &n) && n >= 1 && n <= INT32_MAX) {
    since.kind = Since::Line;
    since.line = static_cast<int>(n);
    return since;
  }
  throw LoadError{line, "since: `" + s +
                            "` is not start, last-action (the default: the last action step's "
                            "start), line N (the start of the step written at line N) or now "
                            "(the check's own start)"};
}

void CountField(const std::string &key, const YamlNode &v, int line, LineCount *c) {
  const int n = Integer(v, line, key, 0, 1000000);
  if (key == "count") {
    c->min = c->max = n;
    c->text = std::to_string(n);
  } else if (key == "at-least") {
    c->min = n;
    c->text = "at least " + std::to_string(n);
  } else {
    c->max = n;
    c->text = "at most " + std::to_string(n);
  }
}

// {NAME: state, ...}; `within` too for wait-lamp.
void Lamps(const YamlNode &v, int line, std::vector<LampExpect> *lamps, int64_t *within) {
  if (!v.IsMap() || v.size() == 0)
    throw LoadError{line, "expected lamps and their states, like {Heater: on, Pause: blinking}"};
  std::set<std::string> seen;
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string key = KeyText(it->first, seen);
    const int l = LineOf(it->second, line);
    if (within != nullptr && key == "within") {
      *within = Duration(it->second, l, "within");
      continue;
    }
    const int lamp = face::LampIndex(key);
    if (lamp < 0)
      throw LoadError{LineOf(it->first, l),
                      "unknown lamp `" + key + "` (the lamps: " + LampNamesText() + ")"};
    lamps->push_back({lamp, Lamp(it->second, l, key)});
  }
  if (lamps->empty()) throw LoadError{line, "name at least one lamp"};
}

std::string Resolve(const std::string &dir, const std::string &path) {
  if (!path.empty() && path[0] == '/') return path;
  return dir + "/" + path;
}

bool IsReadableFile(const std::string &path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::ifstream in(path, std::ios::binary);
  return in.good();
}

std::string ResolveInFolder(const std::string &dir, const std::string &path, std::string *why) {
  int error = 0;
  auto real = [&error](const std::string &p) {
    char *r = ::realpath(p.c_str(), nullptr);
    if (r == nullptr && error == 0) error = errno;
    std::string out = r != nullptr ? r : "";
    std::free(r);
    return out;
  };
  const std::string folder = real(dir);
  std::string file = real(Resolve(dir, path));
  if (folder.empty() || file.empty()) {
    *why = "cannot find where " + Resolve(dir, path) + " leads: " + std::strerror(error);
    return "";
  }
  const std::string inside = folder == "/" ? folder : folder + "/";
  if (file.compare(0, inside.size(), inside) != 0) {
    *why = "`" + path + "` leads to " + file + ", outside the scenario's folder " + folder +
           " (the configuration file is taken from that folder or below it)";
    return "";
  }
  return file;
}

void CheckLogValue(int event, const std::string &s, bool column2, int line) {
  bool ok = false;
  const char *form = "";
  if (column2) {
    ok = (event == LOG_EERD || event == LOG_EEWR) && s.size() == 4 && s[0] == '0' && s[1] == 'x' &&
         IsUpperHex(s.substr(2));
    form = "only EERD and EEWR lines have a second column, the byte as 0x1F";
  } else {
    switch (event) {
      case LOG_AIR_T:
      case LOG_AQUA_T: {
        const size_t dot = s.find('.');
        ok = dot != std::string::npos && dot + 2 == s.size() && IsDecimal(s.substr(0, dot)) &&
             s[dot + 1] >= '0' && s[dot + 1] <= '9';
        form = "degrees with one decimal, like 25.3";
        break;
      }
      case LOG_ALARM:
      case LOG_SERVICE:
        ok = s.size() == 6 && s[0] == '0' && s[1] == 'x' && IsUpperHex(s.substr(2));
        form = "four hex digits, like 0x0104";
        break;
      case LOG_EERD: {
        const size_t close = s.find(") ");
        ok = s.size() > 4 && s[0] == '(' && close != std::string::npos &&
             IsDecimal(s.substr(1, close - 1)) && IsEeByteName(s.substr(close + 2));
        form = "the address and the byte's name, like (4) EE_ID_BEEPER_OPT_L";
        break;
      }
      case LOG_EEWR:
        ok = IsEeByteName(s);
        form = "the byte's name, like EE_ID_DEVICE_STATE_L";
        break;
      default:
        ok = IsDecimal(s);
        form = "a whole number";
        break;
    }
  }
  if (!ok)
    throw LoadError{line, std::string(column2 ? "column2" : "value") + ": `" + s +
                              "` never appears in a " + LOG_EVENT_NAMES[event] + " line (" + form +
                              ")"};
}

}  // namespace vovsim::fields
