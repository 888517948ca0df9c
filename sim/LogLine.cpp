// LogLine.cpp - the event log's line put together from an event's values, and lines read
// back field by field, strictly or as they come.
#include "LogLine.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "DecimalText.h"
#include "fwcore_params.h"

namespace {

// Column 1 of an event's line; value1 is the EEPROM address for "EERD" and "EEWR". The
// numbers of the frequent lines (at speed 1000 the moon light's duty about once a device
// minute) are written without a formatted print; size is enough for any of them.
void FormatColumn1(char *out, size_t size, int event, uint16_t value1, const char *eeName) {
  switch (event) {
    case LOG_AIR_T:
    case LOG_AQUA_T: {
      char *end = PutDecimal(out, value1 / 10);
      *end++ = '.';
      PutDecimal(end, value1 % 10);
      break;
    }
    case LOG_ALARM:
    case LOG_SERVICE: std::snprintf(out, size, "0x%04X", value1); break;
    case LOG_EERD:
    case LOG_EEWR: {
      const char *name = eeName != nullptr ? eeName : "";
      const char *half = (value1 & 1) ? "H" : "L";
      if (event == LOG_EERD)
        std::snprintf(out, size, "(%d) %s_%s", value1, name, half);
      else
        std::snprintf(out, size, "%s_%s", name, half);
      break;
    }
    default: PutDecimal(out, value1); break;
  }
}

// ---- Reading, each field exactly as the log writes it ----

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool Digits(std::string_view s, size_t at, size_t n) {
  if (at + n > s.size()) return false;
  return std::all_of(s.begin() + at, s.begin() + at + n, IsDigit);
}

// The value of digits already checked.
int Num(std::string_view s, size_t at, size_t n) {
  int v = 0;
  for (size_t i = at; i < at + n; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

// A number as "%d" prints an unsigned 16-bit value: digits, no sign, no leading zero.
bool Decimal(std::string_view s, uint16_t &v) {
  if (s.empty() || s.size() > 5 || !Digits(s, 0, s.size())) return false;
  if (s.size() > 1 && s[0] == '0') return false;
  const int n = Num(s, 0, s.size());
  if (n > 0xFFFF) return false;
  v = static_cast<uint16_t>(n);
  return true;
}

// "0x" and exactly `digits` upper-case hexadecimal digits.
bool Hex(std::string_view s, size_t digits, uint16_t &v) {
  if (s.size() != digits + 2 || s[0] != '0' || s[1] != 'x') return false;
  unsigned n = 0;
  for (size_t i = 2; i < s.size(); ++i) {
    const char c = s[i];
    if (IsDigit(c))
      n = n * 16 + static_cast<unsigned>(c - '0');
    else if (c >= 'A' && c <= 'F')
      n = n * 16 + static_cast<unsigned>(c - 'A' + 10);
    else
      return false;
  }
  v = static_cast<uint16_t>(n);
  return true;
}

// "%d.%d" of tenths: whole degrees and one digit.
bool Tenths(std::string_view s, uint16_t &v) {
  const size_t dot = s.find('.');
  if (dot == std::string_view::npos || dot + 2 != s.size() || !IsDigit(s[dot + 1])) return false;
  uint16_t whole = 0;
  if (!Decimal(s.substr(0, dot), whole) || whole > 6553) return false;
  const int value = whole * 10 + (s[dot + 1] - '0');
  if (value > 0xFFFF) return false;
  v = static_cast<uint16_t>(value);
  return true;
}

// The names the firmware gives the EEPROM's bytes at power-up: a parameter's two bytes
// carry its name, the bytes after the parameters "Addr<n>"; "_L" marks the even (low)
// byte, "_H" the odd one.
#define LOG_PARAM_NAME(index, name, kind, min, max, def, step) #name,
constexpr std::string_view PARAM_NAMES[FWCORE_PARAM_COUNT] = {FWCORE_PARAMS(LOG_PARAM_NAME)};
#undef LOG_PARAM_NAME
constexpr int FIRST_UNNAMED_BYTE = 2 * FWCORE_PARAM_COUNT, EE_BYTES = 256;

// 0 for "_L", 1 for "_H", -1 for neither; `base` is the name before it.
int HalfOf(std::string_view s, std::string_view &base) {
  if (s.size() < 2 || s[s.size() - 2] != '_') return -1;
  base = s.substr(0, s.size() - 2);
  return s.back() == 'L' ? 0 : s.back() == 'H' ? 1 : -1;
}

// The address whose name `s` is; -1 for none.
int EeAddressOf(std::string_view s) {
  std::string_view base;
  const int half = HalfOf(s, base);
  if (half < 0) return -1;
  for (int i = 0; i < FWCORE_PARAM_COUNT; ++i)
    if (base == PARAM_NAMES[i]) return 2 * i + half;
  uint16_t n = 0;
  if (base.substr(0, 4) != "Addr" || !Decimal(base.substr(4), n)) return -1;
  if (n < FIRST_UNNAMED_BYTE || n >= EE_BYTES || (n & 1) != half) return -1;
  return n;
}

// The line's fields as views into its text; the count is the text's tabs plus one.
size_t SplitFields(std::string_view text, std::string_view (&fields)[5]) {
  size_t start = 0;
  for (std::string_view &field : fields) {
    if (start > text.size()) {
      field = {};
      continue;
    }
    const size_t tab = text.find('\t', start);
    field =
        text.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
    start = tab == std::string_view::npos ? text.size() + 1 : tab + 1;
  }
  return 1 + static_cast<size_t>(std::count(text.begin(), text.end(), '\t'));
}

}  // namespace

int LogEventOf(std::string_view name) {
  for (int e = 0; e < LOG_EVENT_COUNT; ++e)
    if (name == LOG_EVENT_NAMES[e]) return e;
  return -1;
}

size_t FormatLogLine(char (&out)[LOG_LINE_BUFFER], const LocalDateTime &when, int event,
                     uint16_t value1, uint16_t value2, const char *eeName) {
  if (event < 0 || event >= LOG_EVENT_COUNT) return 0;
  char column1[96];
  char column2[8] = "";
  FormatColumn1(column1, sizeof column1, event, value1, eeName);
  if (event == LOG_EERD || event == LOG_EEWR)
    std::snprintf(column2, sizeof column2, "0x%02X", value2);

  // "%04d.%02d.%02d\t%02d:%02d:%02d\t%s\t%s\t%s\n". The buffer holds any line whole: six
  // numbers of up to 11 characters, the name, column 1 (95 at most), column 2 (7) and the
  // separators.
  char *end = PutDecimal(out, when.year, 4);
  *end++ = '.';
  end = PutDecimal(end, when.month, 2);
  *end++ = '.';
  end = PutDecimal(end, when.day, 2);
  *end++ = '\t';
  end = PutDecimal(end, when.hour, 2);
  *end++ = ':';
  end = PutDecimal(end, when.minute, 2);
  *end++ = ':';
  end = PutDecimal(end, when.second, 2);
  *end++ = '\t';
  end = PutText(end, LOG_EVENT_NAMES[event]);
  *end++ = '\t';
  end = PutText(end, column1);
  *end++ = '\t';
  end = PutText(end, column2);
  *end++ = '\n';
  auto length = static_cast<size_t>(end - out);
  if (length > LOG_LINE_MAX) {
    length = LOG_LINE_MAX;
    out[length - 1] = '\n';
  }
  return length;
}

size_t SplitLogLine(std::string_view text, LogLine &line) {
  std::string_view f[5];
  const size_t count = SplitFields(text, f);
  line.date.assign(f[0]);
  line.time.assign(f[1]);
  line.name.assign(f[2]);
  line.column1.assign(f[3]);
  line.column2.assign(f[4]);
  return count;
}

bool ReadLogStamp(std::string_view date, std::string_view time, LocalDateTime &when) {
  if (date.size() != 10 || !Digits(date, 0, 4) || date[4] != '.' || !Digits(date, 5, 2) ||
      date[7] != '.' || !Digits(date, 8, 2))
    return false;
  if (time.size() != 8 || !Digits(time, 0, 2) || time[2] != ':' || !Digits(time, 3, 2) ||
      time[5] != ':' || !Digits(time, 6, 2))
    return false;
  const LocalDateTime t{Num(date, 0, 4), Num(date, 5, 2), Num(date, 8, 2),
                        Num(time, 0, 2), Num(time, 3, 2), Num(time, 6, 2)};
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 ||
      t.second > 60)
    return false;
  when = t;
  return true;
}

bool ReadLogColumns(int event, std::string_view column1, std::string_view column2, uint16_t &value1,
                    uint16_t &value2) {
  value2 = 0;
  switch (event) {
    case LOG_AIR_T:
    case LOG_AQUA_T: return column2.empty() && Tenths(column1, value1);
    case LOG_ALARM:
    case LOG_SERVICE: return column2.empty() && Hex(column1, 4, value1);
    case LOG_EERD: {
      // "(address) NAME_L" with the name of that address.
      const size_t close = column1.find(") ");
      if (column1.size() < 4 || column1[0] != '(' || close == std::string_view::npos) return false;
      if (!Decimal(column1.substr(1, close - 1), value1) || value1 >= EE_BYTES) return false;
      if (EeAddressOf(column1.substr(close + 2)) != value1) return false;
      return Hex(column2, 2, value2);
    }
    case LOG_EEWR: {
      const int address = EeAddressOf(column1);
      if (address < 0) return false;
      value1 = static_cast<uint16_t>(address);
      return Hex(column2, 2, value2);
    }
    default:
      return event >= 0 && event < LOG_EVENT_COUNT && column2.empty() && Decimal(column1, value1);
  }
}

bool ReadLogLine(std::string_view text, LogEntry &entry) {
  std::string_view f[5];
  if (SplitFields(text, f) != 5) return false;
  if (!ReadLogStamp(f[0], f[1], entry.when)) return false;
  entry.event = LogEventOf(f[2]);
  return entry.event >= 0 && ReadLogColumns(entry.event, f[3], f[4], entry.value1, entry.value2);
}

bool ForEachLogText(std::istream &in, const std::function<bool(const std::string &)> &take) {
  for (std::string text; std::getline(in, text);)
    if (!take(text)) return false;
  return true;
}

bool ForEachLogLine(const std::string &path, uint64_t offset,
                    const std::function<bool(const LogLine &)> &take) {
  std::ifstream in(path, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(offset));
  LogLine line;
  return ForEachLogText(in, [&](const std::string &text) {
    SplitLogLine(text, line);
    return take(line);
  });
}
