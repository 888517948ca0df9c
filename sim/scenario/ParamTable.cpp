// ParamTable.cpp - the parameter descriptions and their natural notations, from the
// device's parameter list that the firmware's own table is built from.
#include "ParamTable.h"

#include <cstdio>

#include "Values.h"
#include "fwcore.h"
#include "fwcore_params.h"

namespace vovsim {
namespace {

constexpr ParamKind K_NUMBER = ParamKind::Number;
constexpr ParamKind K_CHOICE = ParamKind::Choice;
constexpr ParamKind K_FLAGS = ParamKind::Flags;
constexpr ParamKind K_DATE = ParamKind::Date;
constexpr ParamKind K_TIME = ParamKind::Time;
constexpr ParamKind K_DAYS = ParamKind::Days;
constexpr ParamKind K_HOURS = ParamKind::Hours;
constexpr ParamKind K_SECONDS = ParamKind::Seconds;
constexpr ParamKind K_TEMPERATURE = ParamKind::Temperature;

}  // namespace

// The device's own parameter list; the step is the firmware's editing step, unused here.
#define VOVSIM_PARAM_ROW(index, name, kind, min, max, def, step) {#name, min, max, def, K_##kind},
const ParamInfo PARAMS[PARAM_COUNT] = {FWCORE_PARAMS(VOVSIM_PARAM_ROW)};
#undef VOVSIM_PARAM_ROW

namespace {

// Dates pack year - 2010 into bits 12..15, the month into 8..11 and the day into 0..7.
bool DateFields(uint16_t v, int *y, int *m, int *d) {
  *y = 2010 + (v >> 12);
  *m = (v >> 8) & 0xF;
  *d = v & 0xFF;
  return *m >= 1 && *m <= 12 && *d >= 1 && *d <= 31;
}

std::string Hex(uint16_t v, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, v);
  return text;
}

const char *UnitOf(ParamKind kind) {
  switch (kind) {
    case ParamKind::Days: return "d";
    case ParamKind::Hours: return "h";
    case ParamKind::Seconds: return "s";
    default: return "";
  }
}

}  // namespace

int ParamIndex(const std::string &name) {
  for (int i = 0; i < PARAM_COUNT; ++i)
    if (name == PARAMS[i].name) return i;
  return -1;
}

bool ParamInRange(int index, uint16_t value) {
  const ParamInfo &p = PARAMS[index];
  return p.max == 0xFFFF || (value >= p.min && value <= p.max);
}

std::string FormatParam(int index, uint16_t value) {
  const ParamInfo &p = PARAMS[index];
  char text[32];
  switch (p.kind) {
    case ParamKind::Flags: return Hex(value, p.max <= 0xFF ? 2 : 4);
    case ParamKind::Date: {
      if (value == 0) return "none";
      int y = 0, m = 0, d = 0;
      if (!DateFields(value, &y, &m, &d)) return Hex(value, 4);
      std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
      return text;
    }
    case ParamKind::Time: {
      const int h = value >> 8, m = value & 0xFF;
      if (h > 23 || m > 59) return Hex(value, 4);
      std::snprintf(text, sizeof text, "%02d:%02d", h, m);
      return text;
    }
    case ParamKind::Temperature: return FormatTenths(static_cast<int16_t>(value));
    case ParamKind::Days:
    case ParamKind::Hours:
    case ParamKind::Seconds:
      std::snprintf(text, sizeof text, "%u %s", static_cast<unsigned>(value), UnitOf(p.kind));
      return text;
    case ParamKind::Number:
    case ParamKind::Choice: break;
  }
  return std::to_string(value);
}

std::string ParamRangeText(int index) {
  const ParamInfo &p = PARAMS[index];
  return FormatParam(index, p.min) + ".." + FormatParam(index, p.max);
}

const char *ParamNotation(int index) {
  switch (PARAMS[index].kind) {
    case ParamKind::Flags: return "flags in hex, like 0x0083";
    case ParamKind::Date: return "a date yyyy-mm-dd of 2010..2025, or none";
    case ParamKind::Time: return "a time hh:mm";
    case ParamKind::Temperature: return "degrees with one decimal, like 26.0";
    case ParamKind::Days: return "a number of days, like 7 or 7d";
    case ParamKind::Hours: return "a number of hours, like 12 or 12h";
    case ParamKind::Seconds: return "a number of seconds, like 60 or 60s";
    case ParamKind::Number:
    case ParamKind::Choice: break;
  }
  return "a number";
}

bool ParseParam(int index, const std::string &text, uint16_t *value) {
  const ParamInfo &p = PARAMS[index];
  uint32_t raw = 0;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    if (!ParseUnsigned(text, &raw) || raw > 0xFFFF) return false;
    *value = static_cast<uint16_t>(raw);
    return true;
  }
  switch (p.kind) {
    case ParamKind::Date: {
      if (text == "none") {
        *value = 0;
        return true;
      }
      int y = 0, m = 0, d = 0;
      if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
      uint32_t yy = 0, mm = 0, dd = 0;
      if (!ParseUnsigned(text.substr(0, 4), &yy) || !ParseUnsigned(text.substr(5, 2), &mm) ||
          !ParseUnsigned(text.substr(8, 2), &dd))
        return false;
      y = static_cast<int>(yy);
      m = static_cast<int>(mm);
      d = static_cast<int>(dd);
      if (y < 2010 || y > 2025 || m < 1 || m > 12 || d < 1 || d > 31) return false;
      *value = static_cast<uint16_t>((y - 2010) << 12 | m << 8 | d);
      return true;
    }
    case ParamKind::Time: {
      int h = 0, m = 0;
      if (!ParseTimeOfDay(text, &h, &m)) return false;
      *value = static_cast<uint16_t>(h << 8 | m);
      return true;
    }
    case ParamKind::Temperature: {
      int tenths = 0;
      if (!ParseTenths(text, &tenths)) return false;
      *value = static_cast<uint16_t>(static_cast<int16_t>(tenths));
      return true;
    }
    case ParamKind::Days:
    case ParamKind::Hours:
    case ParamKind::Seconds: {
      std::string number = text;
      const std::string unit = UnitOf(p.kind);
      if (number.size() > unit.size() &&
          number.compare(number.size() - unit.size(), unit.size(), unit) == 0) {
        number.resize(number.size() - unit.size());
        if (!number.empty() && number.back() == ' ') number.pop_back();
      }
      if (!ParseUnsigned(number, &raw) || raw > 0xFFFF) return false;
      *value = static_cast<uint16_t>(raw);
      return true;
    }
    case ParamKind::Number:
    case ParamKind::Choice:
    case ParamKind::Flags: break;
  }
  if (!ParseUnsigned(text, &raw) || raw > 0xFFFF) return false;
  *value = static_cast<uint16_t>(raw);
  return true;
}

uint16_t ImageWord(int index) {
  return static_cast<uint16_t>(fwcore_GetEeByte(2 * index) | fwcore_GetEeByte(2 * index + 1) << 8);
}

}  // namespace vovsim
