// rig.cpp - the format, range and foreign-line checks, and the panel driven in virtual time.
#include "rig.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <sstream>

#include "CVovororuLogSelectDlg.h"
#include "LogLine.h"
#include "PanelLayout.h"
#include "fwcore.h"
#include "fwcore_params.h"
#include "host/testing.h"

namespace rel {
namespace {

// Judges what the simulator writes and holds, and runs its panel from test code. The text checks
// return an empty string when all is well and otherwise describe a fault: a log file is cut into
// lines, a line into tab fields, and its event's table index picks the column rules. The parameter
// table gives both the EEPROM ranges and the byte names expected in log lines. Configuration text
// goes through one section reader that hands key lines to a callback. The rig resets the library,
// starts its clock, then builds, attaches and initialises the panel, and tears down in the
// opposite direction.
struct ParamRow {
  const char *name;
  unsigned min, max, def;
};
#define REL_PARAM_ROW(index, name, kind, min, max, def, step) {#name, min, max, def},
// A row's position is its parameter number, and parameter i occupies EEPROM bytes 2*i and 2*i+1,
// so the row order fixes the addresses.
constexpr ParamRow PARAM_ROWS[FWCORE_PARAM_COUNT] = {FWCORE_PARAMS(REL_PARAM_ROW)};
#undef REL_PARAM_ROW

// Rows 18, 33, 38 and 48: dates whose factory value lies below their minimum.
bool DefaultBelowMinimum(int index) {
  return index == 18 || index == 33 || index == 38 || index == 48;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number as "%d" prints a non-negative value: no sign, no leading zero.
bool PlainNumber(std::string_view s, unsigned long max) {
  // The length is limited before std::stoul, which throws on overflow. "0" passes, while "007" and
  // the empty string fail.
  if (!AllDigits(s) || s.size() > 10 || (s.size() > 1 && s[0] == '0')) return false;
  return std::stoul(std::string(s)) <= max;
}

// Callers check the digits first, because atoi would quietly turn other text into 0.
int Num(std::string_view s) { return std::atoi(std::string(s).c_str()); }

// The date and time exist: no 31 April, no leap second; "" when they do.
std::string StampFault(const LogLine &l) {
  const std::string stamp = "stamp `" + l.date + " " + l.time + "`";
  LocalDateTime t;
  if (!ReadLogStamp(l.date, l.time, t)) return stamp + " is not yyyy.mm.dd hh:mm:ss";
  static const int MONTH_DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
  if (t.day > MONTH_DAYS[t.month - 1] + (t.month == 2 && leap ? 1 : 0) || t.second > 59)
    return stamp + " does not exist";
  return "";
}

// The values the device can offer beyond the form the log writes them in; "" when they
// are such values.
std::string ValueFault(int event, uint16_t value1) {
  switch (event) {
    case LOG_ON:
    case LOG_OFF: return value1 == 1 ? "" : "LogON/LogOFF carry 1";
    case LOG_LIGHT:
    case LOG_USER:
    case LOG_FAN:
    case LOG_HEATER:
    case LOG_FILTER:
    case LOG_AIR:
    case LOG_SENSOR1:
    case LOG_SENSOR2: return value1 <= 1 ? "" : "a lamp or input is 0 or 1";
    case LOG_STATE: return value1 <= 3 ? "" : "a mode is 0..3";
    default: return "";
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

// Carriage returns are removed only at the end, where a CRLF file leaves them after the split at
// LF.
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
      // Any header line ends the previous section, and a section that appears twice is read both
      // times.
      inside = line == "[" + name + "]";
      continue;
    }
    const size_t eq = line.find('=');
    // The value keeps its leading blanks, which atoi skips. Lines without an equals sign are
    // passed over.
    if (inside && eq != std::string::npos) take(Trimmed(line.substr(0, eq)), line.substr(eq + 1));
  }
}

}  // namespace

// ---------------------------------------------------------------- files

bool Exists(const std::string &path) {
  struct stat st {};
  // lstat does not follow links, so a dangling symbolic link still exists here.
  return ::lstat(path.c_str(), &st) == 0;
}

// ---------------------------------------------------------------- checks

std::string LogLineFault(std::string_view line) {
  if (line.find('\r') != line.npos) return "carriage return in the line";
  LogLine l;
  const size_t fields = SplitLogLine(line, l);
  if (fields != 5) return "the line has " + std::to_string(fields) + " fields, not 5";
  std::string fault = StampFault(l);
  if (!fault.empty()) return fault;
  const int event = LogEventOf(l.name);
  if (event < 0) return "unknown event `" + l.name + "`";
  uint16_t value1 = 0, value2 = 0;
  if (!ReadLogColumns(event, l.column1, l.column2, value1, value2))
    fault = "columns `" + l.column1 + "` and `" + l.column2 + "` are not as the log writes them";
  else
    fault = ValueFault(event, value1);
  return fault.empty() ? "" : l.name + ": " + fault;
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
    LogLine fields;
    SplitLogLine(line, fields);
    const bool on = fields.name == "LogON";
    const bool off = fields.name == "LogOFF";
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
    // The low byte is stored first: bytes 0x34 and 0x12 make 0x1234.
    const unsigned v =
        static_cast<unsigned>(fwcore_GetEeByte(2 * i) | (fwcore_GetEeByte(2 * i + 1) << 8));
    const ParamRow &p = PARAM_ROWS[i];
    // A maximum of 0xFFFF skips the row altogether, its minimum included.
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
    // Once a byte has a non-negative value, later lines with the same key are ignored.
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
      // The first matching key decides. A value that is not a number becomes 0, not def.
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
  // "Addr300=7" looks like an EEPROM key, but 300 is above 255, so FileEeprom ignores it. The
  // blanks and carriage returns are part of the lines and are compared byte for byte.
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
      // A match inside a longer line does not count: "last=1" is not found in "last=12", and the
      // search moves on by one character.
      const bool starts = at == 0 || text[at - 1] == '\n';
      const size_t end = at + line.size();
      const bool ends = end == text.size() || text[end] == '\n';
      if (starts && ends) break;
      ++at;
    }
    // The next search starts behind this match, which is what enforces the order.
    pos = at + line.size();
  }
  return "";
}

// ---------------------------------------------------------------- panel rig

PanelRig::PanelRig(const std::string &configPath, const std::string &logDir, int64_t startSeconds) {
  fwtest_ResetAll();
  host_.StartLibraryClock(startSeconds);
  // The choice is read when the dialog opens, so a test may set it after construction. It stays in
  // force for later dialogs until changed.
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
  // The panel goes first, while the host, its widgets and the log choice still exist; only then is
  // the library closed and reset.
  panel_.reset();
  fwcore_Close();
  fwtest_ResetAll();
}

void PanelRig::Drag(int id, int pos) {
  // The widget is moved before the handler runs, because the handler is given only the control's
  // id.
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
  // The driver holds only a pointer to step, which stays valid because the run ends before this
  // call returns.
  driver.step = &step;
  return host_.Run(driver);
}

// AdvanceTo takes an absolute virtual time, so the wait is added to the present one.
void PanelRig::Idle(int64_t ms) { host_.AdvanceTo(host_.Now() + ms); }

}  // namespace rel
