// rig.cpp - the format, range and foreign-line checks, and the panel driven in virtual time.
#include "rig.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "CVovororuLogSelectDlg.h"
#include "PanelLayout.h"
#include "fwcore.h"
#include "fwcore_params.h"
#include "host/testing.h"

namespace rel {
namespace {

struct ParamRow {
  const char *name;
  unsigned min, max, def;
};
#define REL_PARAM_ROW(index, name, kind, min, max, def, step) {#name, min, max, def},
constexpr ParamRow PARAM_ROWS[FWCORE_PARAM_COUNT] = {FWCORE_PARAMS(REL_PARAM_ROW)};
#undef REL_PARAM_ROW

// Rows 18, 33, 38 and 48: dates whose factory value lies below their minimum.
bool DefaultBelowMinimum(int index) {
  return index == 18 || index == 33 || index == 38 || index == 48;
}

const char *const EVENT_NAMES[] = {"LogON",  "LogOFF",  "Light",   "User",    "Fan",  "Heater",
                                   "Filter", "Air",     "Sensor1", "Sensor2", "AirT", "AquaT",
                                   "Alarm",  "Service", "State",   "Moon",    "EERD", "EEWR"};

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number as "%d" prints a non-negative value: no sign, no leading zero.
bool PlainNumber(std::string_view s, unsigned long max) {
  if (!AllDigits(s) || s.size() > 10 || (s.size() > 1 && s[0] == '0')) return false;
  return std::stoul(std::string(s)) <= max;
}

bool Hex(std::string_view s, size_t digits) {
  if (s.size() != digits + 2 || s.substr(0, 2) != "0x") return false;
  return std::all_of(s.begin() + 2, s.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

int Num(std::string_view s) { return std::atoi(std::string(s).c_str()); }

// The name an EEPROM byte carries once the firmware has named its parameters.
std::string ByteName(int address) {
  if (address < 2 * FWCORE_PARAM_COUNT) return PARAM_ROWS[address / 2].name;
  return "Addr" + std::to_string(address);
}

bool KnownByteName(std::string_view name) {
  for (const ParamRow &p : PARAM_ROWS)
    if (name == p.name) return true;
  if (name.substr(0, 4) != "Addr" || !PlainNumber(name.substr(4), 255)) return false;
  return Num(name.substr(4)) >= 2 * FWCORE_PARAM_COUNT;
}

std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> f;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    f.push_back(line.substr(start, tab == std::string_view::npos ? line.npos : tab - start));
    if (tab == std::string_view::npos) return f;
    start = tab + 1;
  }
}

std::string DateFault(std::string_view d) {
  if (d.size() != 10 || d[4] != '.' || d[7] != '.' || !AllDigits(d.substr(0, 4)) ||
      !AllDigits(d.substr(5, 2)) || !AllDigits(d.substr(8, 2)))
    return "date `" + std::string(d) + "` is not yyyy.mm.dd";
  const int y = Num(d.substr(0, 4)), m = Num(d.substr(5, 2)), day = Num(d.substr(8, 2));
  static const int MONTH_DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (m < 1 || m > 12 || day < 1 || day > MONTH_DAYS[m - 1] + (m == 2 && leap ? 1 : 0))
    return "date `" + std::string(d) + "` does not exist";
  return "";
}

std::string TimeFault(std::string_view t) {
  if (t.size() != 8 || t[2] != ':' || t[5] != ':' || !AllDigits(t.substr(0, 2)) ||
      !AllDigits(t.substr(3, 2)) || !AllDigits(t.substr(6, 2)) || Num(t.substr(0, 2)) > 23 ||
      Num(t.substr(3, 2)) > 59 || Num(t.substr(6, 2)) > 59)
    return "time `" + std::string(t) + "` is not hh:mm:ss";
  return "";
}

// Column faults of one event; "" when both columns are as the event writes them.
std::string ColumnFault(int event, std::string_view c1, std::string_view c2) {
  const bool emptyC2 = c2.empty();
  switch (event) {
    case 0:
    case 1: return c1 == "1" && emptyC2 ? "" : "LogON/LogOFF carry 1 and nothing";
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9: return (c1 == "0" || c1 == "1") && emptyC2 ? "" : "a lamp or input is 0 or 1";
    case 10:
    case 11: {
      const size_t dot = c1.find('.');
      const bool ok = dot != c1.npos && PlainNumber(c1.substr(0, dot), 6553) &&
                      c1.size() == dot + 2 && AllDigits(c1.substr(dot + 1));
      return ok && emptyC2 ? "" : "a temperature is %d.%d";
    }
    case 12:
    case 13: return Hex(c1, 4) && emptyC2 ? "" : "a code is 0x%04X";
    case 14: return PlainNumber(c1, 3) && emptyC2 ? "" : "a mode is 0..3";
    case 15: return PlainNumber(c1, 65535) && emptyC2 ? "" : "a duty is 0..65535";
    case 16: {
      // "(address) NAME_L" or "_H" by the address's parity.
      const size_t close = c1.find(") ");
      if (c1.size() < 4 || c1[0] != '(' || close == c1.npos ||
          !PlainNumber(c1.substr(1, close - 1), 255))
        return "EERD column 1 is (address) name";
      const int address = Num(c1.substr(1, close - 1));
      const std::string want = ByteName(address) + ((address & 1) ? "_H" : "_L");
      if (c1.substr(close + 2) != want)
        return "EERD names byte " + std::to_string(address) + " " + want;
      return Hex(c2, 2) ? "" : "EERD column 2 is 0x%02X";
    }
    case 17: {
      if (c1.size() < 3 || c1[c1.size() - 2] != '_' || (c1.back() != 'L' && c1.back() != 'H') ||
          !KnownByteName(c1.substr(0, c1.size() - 2)))
        return "EEWR column 1 is a byte's name with _L or _H";
      return Hex(c2, 2) ? "" : "EEWR column 2 is 0x%02X";
    }
    default: return "unknown event";
  }
}

// Lines of a text split at LF, each with any CR it carries.
std::vector<std::string> Lines(const std::string &text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
  size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
  return s.substr(b);
}

// Calls take(key, value) for every key line of section `name` in the text.
template <typename Take>
void ForSection(const std::string &text, const std::string &name, Take take) {
  bool inside = false;
  for (const std::string &raw : Lines(text)) {
    const std::string line = Trimmed(raw);
    if (!line.empty() && line[0] == '[') {
      inside = line == "[" + name + "]";
      continue;
    }
    const size_t eq = line.find('=');
    if (inside && eq != std::string::npos) take(Trimmed(line.substr(0, eq)), line.substr(eq + 1));
  }
}

}  // namespace

// ---------------------------------------------------------------- files

bool Exists(const std::string &path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// ---------------------------------------------------------------- checks

std::string LogLineFault(std::string_view line) {
  if (line.find('\r') != line.npos) return "carriage return in the line";
  const std::vector<std::string_view> f = SplitTabs(line);
  if (f.size() != 5) return "the line has " + std::to_string(f.size()) + " fields, not 5";
  std::string fault = DateFault(f[0]);
  if (fault.empty()) fault = TimeFault(f[1]);
  if (!fault.empty()) return fault;
  for (int e = 0; e < 18; ++e) {
    if (f[2] == EVENT_NAMES[e]) {
      fault = ColumnFault(e, f[3], f[4]);
      return fault.empty() ? "" : std::string(f[2]) + ": " + fault;
    }
  }
  return "unknown event `" + std::string(f[2]) + "`";
}

LogFileCheck CheckLogFile(const std::string &path, bool closedByPowerOff) {
  LogFileCheck check;
  const std::string text = ReadText(path);
  auto fail = [&](uint64_t line, const std::string &what) {
    if (check.fault.empty()) check.fault = path + ":" + std::to_string(line) + ": " + what;
  };
  if (text.empty() || text.back() != '\n') fail(0, "the file does not end with a line feed");
  size_t start = 0;
  std::string_view last;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    ++check.lines;
    const std::string fault = LogLineFault(line);
    if (!fault.empty()) fail(check.lines, fault + " in `" + std::string(line) + "`");
    const std::vector<std::string_view> f = SplitTabs(line);
    const bool on = f.size() > 2 && f[2] == "LogON";
    const bool off = f.size() > 2 && f[2] == "LogOFF";
    if (check.lines == 1 && !on) fail(1, "the first line is not LogON");
    if (check.lines > 1 && on) fail(check.lines, "LogON in the middle of a file");
    if (off && end + 1 < text.size()) fail(check.lines, "a line after LogOFF");
    last = line;
    start = end + 1;
  }
  if (closedByPowerOff && last.find("\tLogOFF\t") == std::string_view::npos)
    fail(check.lines, "the last line is not LogOFF");
  return check;
}

std::string EepromOutOfRange() {
  for (int i = 0; i < FWCORE_PARAM_COUNT; ++i) {
    const unsigned v =
        static_cast<unsigned>(fwcore_GetEeByte(2 * i) | (fwcore_GetEeByte(2 * i + 1) << 8));
    const ParamRow &p = PARAM_ROWS[i];
    if (p.max == 0xFFFF || (v >= p.min && v <= p.max)) continue;
    if (DefaultBelowMinimum(i) && v == p.def) continue;
    char text[96];
    std::snprintf(text, sizeof text, "%s = 0x%04X (range 0x%04X..0x%04X)", p.name, v, p.min, p.max);
    return text;
  }
  return "";
}

std::vector<int> FileEeprom(const std::string &text) {
  std::vector<int> bytes(256, -1);
  ForSection(text, "EEProm", [&](const std::string &key, const std::string &value) {
    if (key.size() < 5 || key.compare(0, 4, "Addr") != 0 || !PlainNumber(key.substr(4), 255))
      return;
    int &b = bytes[Num(key.substr(4))];
    if (b < 0) b = std::atoi(value.c_str());
  });
  return bytes;
}

int FileUserInt(const std::string &text, const std::string &key, int def) {
  bool found = false;
  int value = def;
  ForSection(text, "UserData", [&](const std::string &k, const std::string &v) {
    if (!found && k == key) {
      found = true;
      value = std::atoi(v.c_str());
    }
  });
  return value;
}

std::string ForeignConfig() {
  std::string text;
  for (const std::string &line : ForeignLines()) text += line + "\n";
  text.pop_back();  // the last line has no line ending
  return text;
}

const std::vector<std::string> &ForeignLines() {
  static const std::vector<std::string> lines = {
      "; kept by hand: tank 3, 120 l\r",
      "[Notes]\r",
      "owner=tank 3\r",
      "\r",
      "[EEProm]",
      "; the controller's bytes",
      "Addr300=7",
      "a line without an equals sign",
      "",
      "[UserData]",
      "  WindowX = 12 ",
      "Theme=dark ; not a number",
      "[Tail]",
      "last=1",
  };
  return lines;
}

std::string MissingForeignLine(const std::string &text) {
  size_t pos = 0;
  for (const std::string &line : ForeignLines()) {
    // Each line as a whole line: at the start or after a line feed.
    size_t at = pos;
    for (;;) {
      at = text.find(line, at);
      if (at == std::string::npos) return line;
      const bool starts = at == 0 || text[at - 1] == '\n';
      const size_t end = at + line.size();
      const bool ends = end == text.size() || text[end] == '\n';
      if (starts && ends) break;
      ++at;
    }
    pos = at + line.size();
  }
  return "";
}

// ---------------------------------------------------------------- panel rig

PanelRig::PanelRig(const std::string &configPath, const std::string &logDir, int64_t startSeconds) {
  fwtest_ResetAll();
  host_.StartLibraryClock(startSeconds);
  Widgets().logDialog = [this](CVovororuLogSelectDlg &dialog) {
    if (logChoice_.empty()) return IDCANCEL;
    for (const auto &[id, on] : logChoice_) dialog.SetCheck(id, on);
    return IDOK;
  };
  panel_ = std::make_unique<CBFSimDlg>(Widgets(), configPath, logDir);
  host_.Attach(panel_.get());
  panel_->OnInitDialog();
}

PanelRig::~PanelRig() {
  panel_.reset();
  fwcore_Close();
  fwtest_ResetAll();
}

void PanelRig::Drag(int id, int pos) {
  Widgets().SetTrackbarPos(id, pos);
  panel_->OnHScroll(id);
}

void PanelRig::Spin(int pos) {
  Widgets().SetUpDownPos(IDC_SPEED, pos);
  panel_->OnVScroll(IDC_SPEED);
}

void PanelRig::Check(int id, bool on) {
  Widgets().SetCheck(id, on);
  panel_->OnCommand(id);
}

// The library's clock is brought up to the rig's before the command, as the window's
// clock would stand.
bool PanelRig::Power() {
  host_.SyncLibraryClock();
  return host_.Power();
}

bool PanelRig::Run(const Step &step) {
  if (!panel_->Running()) return false;
  StepDriver driver;
  driver.step = &step;
  return host_.Run(driver);
}

void PanelRig::Idle(int64_t ms) { host_.AdvanceTo(host_.Now() + ms); }

}  // namespace rel
