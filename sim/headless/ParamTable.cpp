// ParamTable.cpp - the parameter descriptions and their natural notations. The table
// mirrors the firmware's own; a test compares the two row by row.
#include "ParamTable.h"

#include <cstdio>

#include "Values.h"

namespace vovsim {
namespace {

// The row macro below pastes K_ in front of the kind word of each list entry, so every kind word
// used in the list needs a constant of exactly that name here.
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

const ParamInfo PARAMS[PARAM_COUNT] = {
    // name, min, max, default, kind
    {"EE_ID_EE_VERSION", 5, 5, 5, K_NUMBER},                                      // 0
    {"EE_ID_OPTIONS", 0x0000, 0x7FFF, 0x73D2, K_FLAGS},                           // 1
    {"EE_ID_BEEPER_OPT", 0x0000, 0x7FFF, 0x0083, K_FLAGS},                        // 2
    {"EE_ID_MORNING_TIME", 0x0500, 0x0932, 0x071E, K_TIME},                  // 3
    {"EE_ID_DAY_TIME", 0x0600, 0x0B32, 0x0900, K_TIME},                      // 4
    {"EE_ID_EVENING_TIME", 0x1000, 0x1632, 0x1200, K_TIME},                  // 5
    {"EE_ID_NIGHT_TIME", 0x1100, 0x1732, 0x1600, K_TIME},                    // 6
    {"EE_ID_LIGHT_PIN", 2, 7, 2, K_NUMBER},                                       // 7
    {"EE_ID_MOON_DAY_LEVEL", 0, 100, 30, K_NUMBER},                              // 8
    {"EE_ID_MOON_MORNING_LEVEL", 0, 100, 90, K_NUMBER},                          // 9
    {"EE_ID_MOON_EVENING_LEVEL", 0, 100, 90, K_NUMBER},                          // 10
    {"EE_ID_MOON_NIGHT_LEVEL", 0, 100, 30, K_NUMBER},                            // 11
    {"EE_ID_MOON_MODE", 0x0000, 0x7FFF, 0x000F, K_FLAGS},                         // 12
    {"EE_ID_MOON_LEVEL_STEP", 1, 50, 5, K_NUMBER},                                // 13
    {"EE_ID_USER_PIN", 2, 7, 5, K_NUMBER},                                        // 14
    {"EE_ID_USER_MODE", 0, 12, 0, K_CHOICE},                                      // 15
    {"EE_ID_USER_PERIOD", 0x0000, 0x1732, 0x0200, K_TIME},                   // 16
    {"EE_ID_USER_WORK_TIME", 1, 999, 300, K_SECONDS},                             // 17
    {"EE_ID_USER_DATE", 0x351F, 0xFC1F, 0x3217, K_DATE},                     // 18
    {"EE_ID_USER_TIME", 0x0000, 0x173B, 0x0B00, K_TIME},                     // 19
    {"EE_ID_USER_TIME_ON", 0x0000, 0x1732, 0x080A, K_TIME},                  // 20
    {"EE_ID_USER_TIME_OFF", 0x0000, 0x1732, 0x151E, K_TIME},                 // 21
    {"EE_ID_USER_TEMP_ON", 200, 400, 280, K_TEMPERATURE},                         // 22
    {"EE_ID_USER_TEMP_OFF", 200, 400, 290, K_TEMPERATURE},                        // 23
    {"EE_ID_DELTA_AQUA_TEMP", 1, 15, 2, K_TEMPERATURE},                           // 24
    {"EE_ID_TARGET_AQUA_TEMP", 230, 320, 260, K_TEMPERATURE},                     // 25
    {"EE_ID_MIN_HEATER_TIME", 10, 600, 60, K_SECONDS},                           // 26
    {"EE_ID_HEATER_PIN", 2, 7, 3, K_NUMBER},                                      // 27
    {"EE_ID_MIN_AQUA_TEMP", 200, 250, 235, K_TEMPERATURE},                        // 28
    {"EE_ID_MAX_AQUA_TEMP", 260, 340, 285, K_TEMPERATURE},                        // 29
    {"EE_ID_FAN_ON_TEMP", 250, 340, 280, K_TEMPERATURE},                          // 30
    {"EE_ID_FAN_PERIOD", 0x0000, 0x0C32, 0x0400, K_TIME},                    // 31
    {"EE_ID_FAN_WORK_TIME", 10, 990, 60, K_SECONDS},                             // 32
    {"EE_ID_FAN_DATE", 0x351F, 0xFC1F, 0x3217, K_DATE},                      // 33
    {"EE_ID_FAN_TIME", 0x0000, 0x173B, 0x0B00, K_TIME},                      // 34
    {"EE_ID_FAN_PIN", 2, 7, 4, K_NUMBER},                                         // 35
    {"EE_ID_AIR_PERIOD", 0x0000, 0x0C32, 0x0200, K_TIME},                    // 36
    {"EE_ID_AIR_WORK_TIME", 10, 990, 300, K_SECONDS},                            // 37
    {"EE_ID_AIR_DATE", 0x351F, 0xFC1F, 0x3217, K_DATE},                      // 38
    {"EE_ID_AIR_TIME", 0x0000, 0x173B, 0x0900, K_TIME},                      // 39
    {"EE_ID_AIR_PIN", 2, 7, 7, K_NUMBER},                                         // 40
    {"EE_ID_FILTER_RESTART_TIME", 30, 990, 600, K_SECONDS},                      // 41
    {"EE_ID_FILTER_PIN", 2, 7, 6, K_NUMBER},                                      // 42
    {"EE_ID_ADAPTATION", 0, 4, 0, K_CHOICE},                                      // 43
    {"EE_ID_PAUSE_TIME", 30, 990, 600, K_SECONDS},                               // 44
    {"EE_ID_BREAKFAST_TIME", 0x0000, 0x1732, 0x0800, K_TIME},                // 45
    {"EE_ID_LAUNCH_TIME", 0x0000, 0x1732, 0x0D00, K_TIME},                   // 46
    {"EE_ID_DINNER_TIME", 0x0000, 0x1732, 0x1300, K_TIME},                   // 47
    {"EE_ID_NEW_DATE", 0x351F, 0xFC1F, 0x330F, K_DATE},                      // 48
    {"EE_ID_NEW_TIME", 0x0000, 0x173B, 0x0900, K_TIME},                      // 49
    {"EE_ID_SHOW_STATUS", 0x0000, 0x7FFF, 0x00E5, K_FLAGS},                       // 50
    {"EE_ID_PAUSE", 0x0000, 0x7FFF, 0x0038, K_FLAGS},                             // 51
    {"EE_ID_NEW_FISH_ADAPTATION_TIME", 1, 60, 12, K_HOURS},                       // 52
    {"EE_ID_ILL_FISH_ADAPTATION_TIME", 8, 960, 168, K_HOURS},                     // 53
    {"EE_ID_NEW_WATER_ADAPTATION_TIME", 1, 60, 8, K_HOURS},                       // 54
    {"EE_ID_ILL_ADAPTATION_TEMP", 240, 340, 280, K_TEMPERATURE},                  // 55
    {"EE_ID_END_ADAPTATION_DATE", 0x0000, 0xFC1F, 0x0000, K_DATE},           // 56
    {"EE_ID_END_ADAPTATION_TIME", 0x0000, 0x173B, 0x0000, K_TIME},           // 57
    {"EE_ID_SERVICE_CODE", 0x0000, 0x7FFF, 0x0000, K_FLAGS},                      // 58
    {"EE_ID_SERVICE_NOTIFY_TIME", 0x0000, 0x1732, 0x0800, K_TIME},           // 59
    {"EE_ID_SERVICE_CHECK_WATER_PERIOD", 1, 20, 7, K_DAYS},                       // 60
    {"EE_ID_SERVICE_CHECK_WATER_DATE", 0x0000, 0xFC1F, 0x0000, K_DATE},      // 61
    {"EE_ID_SERVICE_CHANGE_WATER_PERIOD", 5, 30, 14, K_DAYS},                     // 62
    {"EE_ID_SERVICE_CHANGE_WATER_DATE", 0x0000, 0xFC1F, 0x0000, K_DATE},     // 63
    {"EE_ID_SERVICE_CHANGE_LAMP_PERIOD", 100, 990, 300, K_DAYS},                 // 64
    {"EE_ID_SERVICE_CHANGE_LAMP_DATE", 0x0000, 0xFC1F, 0x0000, K_DATE},      // 65
    {"EE_ID_SERVICE_CHANGE_FILTER_PERIOD", 5, 60, 7, K_DAYS},                     // 66
    {"EE_ID_SERVICE_CHANGE_FILTER_DATE", 0x0000, 0xFC1F, 0x0000, K_DATE},    // 67
    {"EE_ID_SERVICE_FULL_CLEANUP_PERIOD", 60, 990, 180, K_DAYS},                 // 68
    {"EE_ID_SERVICE_FULL_CLEANUP_DATE", 0x0000, 0xFC1F, 0x0000, K_DATE},     // 69
    {"EE_ID_SERVICE_CHECK_RTC_BATT_PERIOD", 100, 990, 300, K_DAYS},              // 70
    {"EE_ID_SERVICE_CHECK_RTC_BATT_DATE", 0x0000, 0xFC1F, 0x0000, K_DATE},   // 71
    {"EE_ID_SERVICE_USER_PERIOD", 0, 999, 0, K_DAYS},                             // 72
    {"EE_ID_SERVICE_USER_DATE", 0x0000, 0xFC1F, 0x0000, K_DATE},             // 73
    {"EE_ID_ALARM_CODE", 0x0000, 0x7FFF, 0x0000, K_FLAGS},                        // 74
    {"EE_ID_LATCH_ALARM_CODE", 0x0000, 0x7FFF, 0x0000, K_FLAGS},                  // 75
    {"EE_ID_ALARM_NOTIFY_TIME", 0x0000, 0x1732, 0x0800, K_TIME},             // 76
    {"EE_ID_DEVICE_STATE", 0x0000, 0x00FF, 0x0000, K_FLAGS},                      // 77
    {"EE_ID_DEVICE_CPU", 0x0000, 0x00FF, 0x003D, K_FLAGS},                        // 78
    {"EE_ID_ENGINE_BEEPER_PERIOD", 10, 600, 300, K_SECONDS},                     // 79
    {"EE_ID_NIGHT_TEMP_DELTA", 0, 20, 5, K_TEMPERATURE},                          // 80
    {"EE_ID_SHOW_STATUS_INDEX", 0, 7, 0, K_NUMBER},                               // 81
    {"EE_ID_SERVICE_CHANGE_FILTER_2_PERIOD", 1, 300, 60, K_DAYS},                 // 82
    {"EE_ID_SERVICE_CHANGE_FILTER_2_DATE", 0x0000, 0xFC1F, 0x0000, K_DATE},  // 83
    {"EE_ID_TEMP_SENSOR_1_ADDR", 0, 0xFFFF, 0, K_NUMBER},                         // 84
    {"EE_ID_TEMP_SENSOR_1_ADDR_1", 0, 0xFFFF, 0, K_NUMBER},                       // 85
    {"EE_ID_TEMP_SENSOR_1_ADDR_2", 0, 0xFFFF, 0, K_NUMBER},                       // 86
    {"EE_ID_TEMP_SENSOR_1_ADDR_3", 0, 0xFFFF, 0, K_NUMBER},                       // 87
    {"EE_ID_TEMP_SENSOR_2_ADDR", 0, 0xFFFF, 0, K_NUMBER},                         // 88
    {"EE_ID_TEMP_SENSOR_2_ADDR_1", 0, 0xFFFF, 0, K_NUMBER},                       // 89
    {"EE_ID_TEMP_SENSOR_2_ADDR_2", 0, 0xFFFF, 0, K_NUMBER},                       // 90
    {"EE_ID_TEMP_SENSOR_2_ADDR_3", 0, 0xFFFF, 0, K_NUMBER},                       // 91
    {"EE_ID_CLOCK_RESET_COUNTER", 0, 0x7FFF, 0, K_NUMBER},                        // 92
    {"EE_ID_CLOCK_STOP_COUNTER", 0, 0x7FFF, 0, K_NUMBER},                         // 93
    {"EE_ID_OPTIONS_2", 0x0000, 0x7FFF, 0x0017, K_FLAGS},                         // 94
    {"EE_ID_SERVICE_CHANGE_FILTER_3_PERIOD", 1, 600, 180, K_DAYS},                // 95
    {"EE_ID_SERVICE_CHANGE_FILTER_3_DATE", 0x0000, 0xFC1F, 0x0000, K_DATE},  // 96
};

namespace {

// Dates pack year - 2010 into bits 12..15, the month into 8..11 and the day into 0..7.
bool DateFields(uint16_t v, int *y, int *m, int *d) {
  *y = 2010 + (v >> 12);
  *m = (v >> 8) & 0xF;
  *d = v & 0xFF;
  // The fields are filled in even when the result is false. For 0x3A15 they are 2010 + 3 = 2013,
  // month 10 and day 0x15 = 21; a zero month or day is refused.
  return *m >= 1 && *m <= 12 && *d >= 1 && *d <= 31;
}

// digits is a minimum width: 0x83 with 4 digits gives "0x0083", and a larger value is not cut.
std::string Hex(uint16_t v, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, v);
  return text;
}

// FormatParam appends this unit and ParseParam strips it, so a changed letter stays consistent in
// both directions.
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

// The index is not checked here or in the functions below; it must be in 0..PARAM_COUNT - 1, so a
// -1 from ParamIndex has to be caught first. Words are compared unsigned: a temperature of -0.5,
// stored as 0xFFFB, counts as 65531.
bool ParamInRange(int index, uint16_t value) {
  const ParamInfo &p = PARAMS[index];
  return p.max == 0xFFFF || (value >= p.min && value <= p.max);
}

std::string FormatParam(int index, uint16_t value) {
  const ParamInfo &p = PARAMS[index];
  char text[32];
  switch (p.kind) {
    // The width follows the parameter's maximum and not the value, so a parameter limited to one
    // byte shows two digits.
    case ParamKind::Flags: return Hex(value, p.max <= 0xFF ? 2 : 4);
    case ParamKind::Date: {
      // Zero has to be caught before the fields are split, because its month and day of 0 would be
      // refused and shown as hex.
      if (value == 0) return "none";
      int y = 0, m = 0, d = 0;
      if (!DateFields(value, &y, &m, &d)) return Hex(value, 4);
      std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
      return text;
    }
    case ParamKind::Time: {
      // The hour is the high byte and the minute the low one: 0x0C1E is 12:30.
      const int h = value >> 8, m = value & 0xFF;
      if (h > 23 || m > 59) return Hex(value, 4);
      std::snprintf(text, sizeof text, "%02d:%02d", h, m);
      return text;
    }
    // The word holds signed tenths, so the cast turns 0xFFFB back into -5, that is -0.5 degrees.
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

// Checks that the text is well formed and fits 16 bits, but not that it lies in the parameter's
// min..max; ParamInRange answers that. *value is written only on success.
bool ParseParam(int index, const std::string &text, uint16_t *value) {
  const ParamInfo &p = PARAMS[index];
  uint32_t raw = 0;
  // Hex is tried before the kind's notation, so the raw form that FormatParam falls back on for
  // odd dates and times can be read back for any kind.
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
      // The year has four bits, which limits it to 2010..2025. For 2024-05-17 the word is 14 << 12
      // | 5 << 8 | 17 = 0xE511.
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
      // The text must be longer than the unit, so a lone "d" is not stripped to nothing. "7 d", as
      // FormatParam writes it, becomes "7 " and then "7"; a bare "7" passes unchanged.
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

}  // namespace vovsim
