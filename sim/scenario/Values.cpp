// Values.cpp - parsing and formatting of the scenario notations.
#include "Values.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "LocalTime.h"

namespace vovsim {
namespace {

struct Unit {
  const char *name;
  int64_t ms;
};
// Longest names first, so that "min" and "ms" are not read as "m".
constexpr Unit UNITS[] = {{"min", 60000}, {"ms", 1}, {"s", 1000}, {"h", 3600000}, {"d", 86400000}};

constexpr int64_t MAX_DURATION_MS = int64_t{1} << 50;  // some 35000 years

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits at text[pos..], at most `max` of them; false when there are none.
bool ReadDigits(const std::string &text, size_t &pos, int64_t *value, size_t max = 15) {
  const size_t start = pos;
  int64_t v = 0;
  while (pos < text.size() && IsDigit(text[pos]) && pos - start < max)
    v = v * 10 + (text[pos++] - '0');
  if (pos == start || (pos < text.size() && IsDigit(text[pos]))) return false;
  *value = v;
  return true;
}

// Exactly `count` digits at text[pos..].
bool FixedDigits(const std::string &text, size_t &pos, size_t count, int *value) {
  if (pos + count > text.size()) return false;
  int v = 0;
  for (size_t i = 0; i < count; ++i) {
    if (!IsDigit(text[pos + i])) return false;
    v = v * 10 + (text[pos + i] - '0');
  }
  pos += count;
  *value = v;
  return true;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysIn(int y, int m) {
  static constexpr int MONTH_DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : MONTH_DAYS[m - 1];
}

}  // namespace

bool ParseDuration(const std::string &text, int64_t *ms) {
  size_t pos = 0;
  int64_t total = 0;
  int terms = 0;
  while (pos < text.size()) {
    if (text[pos] == ' ') {
      ++pos;
      continue;
    }
    int64_t whole = 0;
    if (!ReadDigits(text, pos, &whole, 12)) return false;
    int64_t frac = 0, fracScale = 1;
    if (pos < text.size() && text[pos] == '.') {
      ++pos;
      const size_t start = pos;
      while (pos < text.size() && IsDigit(text[pos]) && pos - start < 6) {
        frac = frac * 10 + (text[pos++] - '0');
        fracScale *= 10;
      }
      if (pos == start || (pos < text.size() && IsDigit(text[pos]))) return false;
    }
    const Unit *unit = nullptr;
    for (const Unit &u : UNITS) {
      const std::string name = u.name;
      if (text.compare(pos, name.size(), name) == 0) {
        const size_t end = pos + name.size();
        if (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) continue;
        unit = &u;
        pos = end;
        break;
      }
    }
    if (unit == nullptr) return false;
    if ((frac * unit->ms) % fracScale != 0) return false;  // not a whole millisecond
    const int64_t term = whole * unit->ms + frac * unit->ms / fracScale;
    if (whole > MAX_DURATION_MS / unit->ms || total + term > MAX_DURATION_MS) return false;
    total += term;
    ++terms;
  }
  if (terms == 0) return false;
  *ms = total;
  return true;
}

std::string WriteDuration(int64_t ms) {
  struct Term {
    int64_t ms;
    const char *name;
  };
  static constexpr Term TERMS[] = {{3600000, "h"}, {60000, "min"}, {1000, "s"}, {1, "ms"}};
  if (ms <= 0) return "0ms";
  std::string text;
  for (const Term &t : TERMS) {
    if (ms < t.ms) continue;
    text += (text.empty() ? "" : " ") + std::to_string(ms / t.ms) + t.name;
    ms %= t.ms;
  }
  return text;
}

std::string FormatDuration(int64_t ms) {
  if (ms < 0) ms = 0;
  const int64_t days = ms / 86400000;
  const int64_t rest = ms % 86400000;
  char text[64];
  std::snprintf(text, sizeof text, "%d:%02d:%02d.%03d", static_cast<int>(rest / 3600000),
                static_cast<int>(rest / 60000 % 60), static_cast<int>(rest / 1000 % 60),
                static_cast<int>(rest % 1000));
  if (days == 0) return text;
  return std::to_string(days) + "d " + text;
}

bool ParseTenths(const std::string &text, int *tenths) {
  size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
  int64_t whole = 0;
  if (!ReadDigits(text, pos, &whole, 5)) return false;
  int frac = 0;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    if (!FixedDigits(text, pos, 1, &frac)) return false;
  }
  if (pos != text.size()) return false;
  const int64_t v = whole * 10 + frac;
  if (v > 32767) return false;
  *tenths = static_cast<int>(negative ? -v : v);
  return true;
}

std::string FormatTenths(int tenths) {
  const int magnitude = tenths < 0 ? -tenths : tenths;
  char text[32];
  std::snprintf(text, sizeof text, "%s%d.%d", tenths < 0 ? "-" : "", magnitude / 10,
                magnitude % 10);
  return text;
}

bool ParseDate(const std::string &text, int *year, int *month, int *day) {
  size_t pos = 0;
  int y = 0, m = 0, d = 0;
  if (!FixedDigits(text, pos, 4, &y) || pos >= text.size() || text[pos++] != '-') return false;
  if (!FixedDigits(text, pos, 2, &m) || pos >= text.size() || text[pos++] != '-') return false;
  if (!FixedDigits(text, pos, 2, &d) || pos != text.size()) return false;
  if (y < 1970 || y > 2099 || m < 1 || m > 12 || d < 1 || d > DaysIn(y, m)) return false;
  *year = y;
  *month = m;
  *day = d;
  return true;
}

bool ParseTimeOfDay(const std::string &text, int *hour, int *minute) {
  size_t pos = 0;
  int64_t h = 0;
  if (!ReadDigits(text, pos, &h, 2) || pos >= text.size() || text[pos++] != ':') return false;
  int m = 0;
  if (!FixedDigits(text, pos, 2, &m) || pos != text.size()) return false;
  if (h > 23 || m > 59) return false;
  *hour = static_cast<int>(h);
  *minute = m;
  return true;
}

std::string WriteDate(int year, int month, int day) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

std::string WriteTimeOfDay(int hour, int minute) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
  return text;
}

bool ParseSwitch(const std::string &text, bool *on) {
  if (text == "on" || text == "yes" || text == "true") {
    *on = true;
    return true;
  }
  if (text == "off" || text == "no" || text == "false") {
    *on = false;
    return true;
  }
  return false;
}

bool ParseUnsigned(const std::string &text, uint32_t *value) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    if (text.size() > 10) return false;
    uint32_t v = 0;
    for (size_t i = 2; i < text.size(); ++i) {
      const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
      int digit = 0;
      if (IsDigit(c))
        digit = c - '0';
      else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else
        return false;
      v = v * 16 + static_cast<uint32_t>(digit);
    }
    *value = v;
    return true;
  }
  size_t pos = 0;
  int64_t v = 0;
  if (!ReadDigits(text, pos, &v, 10) || pos != text.size() || v > 0xFFFFFFFFLL) return false;
  *value = static_cast<uint32_t>(v);
  return true;
}

std::string FormatLocal(int64_t seconds) {
  const time_t t = static_cast<time_t>(seconds);
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return "?";
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
  return SecondsOfLocal(LocalDateTime{year, month, day, hour, minute, second});
}

}  // namespace vovsim
