// param_table.cpp - the constant description of the 97 device parameters, in index
// order: name, minimum, maximum, default, editing step, kind. Times are hh:mm packed
// into high and low byte, dates (year - 2010, month, day) into nibble, nibble and byte,
// temperatures in tenths of a degree.
#include "data/data.h"

constexpr ParamDef ParamTable[PARAM_COUNT] = {
    // name, min, max, default, step, kind
    {"EE_ID_EE_VERSION", 5, 5, 5, 0, KIND_NUMBER},                                      // 0
    {"EE_ID_OPTIONS", 0x0000, 0x7FFF, 0x73D2, 1, KIND_FLAGS},                           // 1
    {"EE_ID_BEEPER_OPT", 0x0000, 0x7FFF, 0x0083, 1, KIND_FLAGS},                        // 2
    {"EE_ID_MORNING_TIME", 0x0500, 0x0932, 0x071E, 0x010A, KIND_TIME},                  // 3
    {"EE_ID_DAY_TIME", 0x0600, 0x0B32, 0x0900, 0x010A, KIND_TIME},                      // 4
    {"EE_ID_EVENING_TIME", 0x1000, 0x1632, 0x1200, 0x010A, KIND_TIME},                  // 5
    {"EE_ID_NIGHT_TIME", 0x1100, 0x1732, 0x1600, 0x010A, KIND_TIME},                    // 6
    {"EE_ID_LIGHT_PIN", 2, 7, 2, 1, KIND_NUMBER},                                       // 7
    {"EE_ID_MOON_DAY_LEVEL", 0, 100, 30, 10, KIND_NUMBER},                              // 8
    {"EE_ID_MOON_MORNING_LEVEL", 0, 100, 90, 10, KIND_NUMBER},                          // 9
    {"EE_ID_MOON_EVENING_LEVEL", 0, 100, 90, 10, KIND_NUMBER},                          // 10
    {"EE_ID_MOON_NIGHT_LEVEL", 0, 100, 30, 10, KIND_NUMBER},                            // 11
    {"EE_ID_MOON_MODE", 0x0000, 0x7FFF, 0x000F, 1, KIND_FLAGS},                         // 12
    {"EE_ID_MOON_LEVEL_STEP", 1, 50, 5, 1, KIND_NUMBER},                                // 13
    {"EE_ID_USER_PIN", 2, 7, 5, 1, KIND_NUMBER},                                        // 14
    {"EE_ID_USER_MODE", 0, 12, 0, 1, KIND_CHOICE},                                      // 15
    {"EE_ID_USER_PERIOD", 0x0000, 0x1732, 0x0200, 0x010A, KIND_TIME},                   // 16
    {"EE_ID_USER_WORK_TIME", 1, 999, 300, 1, KIND_SECONDS},                             // 17
    {"EE_ID_USER_DATE", 0x351F, 0xFC1F, 0x3217, 0x1101, KIND_DATE},                     // 18
    {"EE_ID_USER_TIME", 0x0000, 0x173B, 0x0B00, 0x010A, KIND_TIME},                     // 19
    {"EE_ID_USER_TIME_ON", 0x0000, 0x1732, 0x080A, 0x010A, KIND_TIME},                  // 20
    {"EE_ID_USER_TIME_OFF", 0x0000, 0x1732, 0x151E, 0x010A, KIND_TIME},                 // 21
    {"EE_ID_USER_TEMP_ON", 200, 400, 280, 1, KIND_TEMPERATURE},                         // 22
    {"EE_ID_USER_TEMP_OFF", 200, 400, 290, 1, KIND_TEMPERATURE},                        // 23
    {"EE_ID_DELTA_AQUA_TEMP", 1, 15, 2, 1, KIND_TEMPERATURE},                           // 24
    {"EE_ID_TARGET_AQUA_TEMP", 230, 320, 260, 1, KIND_TEMPERATURE},                     // 25
    {"EE_ID_MIN_HEATER_TIME", 10, 600, 60, 10, KIND_SECONDS},                           // 26
    {"EE_ID_HEATER_PIN", 2, 7, 3, 1, KIND_NUMBER},                                      // 27
    {"EE_ID_MIN_AQUA_TEMP", 200, 250, 235, 1, KIND_TEMPERATURE},                        // 28
    {"EE_ID_MAX_AQUA_TEMP", 260, 340, 285, 1, KIND_TEMPERATURE},                        // 29
    {"EE_ID_FAN_ON_TEMP", 250, 340, 280, 1, KIND_TEMPERATURE},                          // 30
    {"EE_ID_FAN_PERIOD", 0x0000, 0x0C32, 0x0400, 0x010A, KIND_TIME},                    // 31
    {"EE_ID_FAN_WORK_TIME", 10, 990, 60, 10, KIND_SECONDS},                             // 32
    {"EE_ID_FAN_DATE", 0x351F, 0xFC1F, 0x3217, 0x1101, KIND_DATE},                      // 33
    {"EE_ID_FAN_TIME", 0x0000, 0x173B, 0x0B00, 0x010A, KIND_TIME},                      // 34
    {"EE_ID_FAN_PIN", 2, 7, 4, 1, KIND_NUMBER},                                         // 35
    {"EE_ID_AIR_PERIOD", 0x0000, 0x0C32, 0x0200, 0x010A, KIND_TIME},                    // 36
    {"EE_ID_AIR_WORK_TIME", 10, 990, 300, 10, KIND_SECONDS},                            // 37
    {"EE_ID_AIR_DATE", 0x351F, 0xFC1F, 0x3217, 0x1101, KIND_DATE},                      // 38
    {"EE_ID_AIR_TIME", 0x0000, 0x173B, 0x0900, 0x010A, KIND_TIME},                      // 39
    {"EE_ID_AIR_PIN", 2, 7, 7, 1, KIND_NUMBER},                                         // 40
    {"EE_ID_FILTER_RESTART_TIME", 30, 990, 600, 30, KIND_SECONDS},                      // 41
    {"EE_ID_FILTER_PIN", 2, 7, 6, 1, KIND_NUMBER},                                      // 42
    {"EE_ID_ADAPTATION", 0, 4, 0, 1, KIND_CHOICE},                                      // 43
    {"EE_ID_PAUSE_TIME", 30, 990, 600, 30, KIND_SECONDS},                               // 44
    {"EE_ID_BREAKFAST_TIME", 0x0000, 0x1732, 0x0800, 0x010A, KIND_TIME},                // 45
    {"EE_ID_LAUNCH_TIME", 0x0000, 0x1732, 0x0D00, 0x010A, KIND_TIME},                   // 46
    {"EE_ID_DINNER_TIME", 0x0000, 0x1732, 0x1300, 0x010A, KIND_TIME},                   // 47
    {"EE_ID_NEW_DATE", 0x351F, 0xFC1F, 0x330F, 0x1101, KIND_DATE},                      // 48
    {"EE_ID_NEW_TIME", 0x0000, 0x173B, 0x0900, 0x0101, KIND_TIME},                      // 49
    {"EE_ID_SHOW_STATUS", 0x0000, 0x7FFF, 0x00E5, 1, KIND_FLAGS},                       // 50
    {"EE_ID_PAUSE", 0x0000, 0x7FFF, 0x0038, 1, KIND_FLAGS},                             // 51
    {"EE_ID_NEW_FISH_ADAPTATION_TIME", 1, 60, 12, 1, KIND_HOURS},                       // 52
    {"EE_ID_ILL_FISH_ADAPTATION_TIME", 8, 960, 168, 8, KIND_HOURS},                     // 53
    {"EE_ID_NEW_WATER_ADAPTATION_TIME", 1, 60, 8, 1, KIND_HOURS},                       // 54
    {"EE_ID_ILL_ADAPTATION_TEMP", 240, 340, 280, 1, KIND_TEMPERATURE},                  // 55
    {"EE_ID_END_ADAPTATION_DATE", 0x0000, 0xFC1F, 0x0000, 0x1101, KIND_DATE},           // 56
    {"EE_ID_END_ADAPTATION_TIME", 0x0000, 0x173B, 0x0000, 0x0101, KIND_TIME},           // 57
    {"EE_ID_SERVICE_CODE", 0x0000, 0x7FFF, 0x0000, 0, KIND_FLAGS},                      // 58
    {"EE_ID_SERVICE_NOTIFY_TIME", 0x0000, 0x1732, 0x0800, 0x010A, KIND_TIME},           // 59
    {"EE_ID_SERVICE_CHECK_WATER_PERIOD", 1, 20, 7, 1, KIND_DAYS},                       // 60
    {"EE_ID_SERVICE_CHECK_WATER_DATE", 0x0000, 0xFC1F, 0x0000, 0x1101, KIND_DATE},      // 61
    {"EE_ID_SERVICE_CHANGE_WATER_PERIOD", 5, 30, 14, 1, KIND_DAYS},                     // 62
    {"EE_ID_SERVICE_CHANGE_WATER_DATE", 0x0000, 0xFC1F, 0x0000, 0x1101, KIND_DATE},     // 63
    {"EE_ID_SERVICE_CHANGE_LAMP_PERIOD", 100, 990, 300, 30, KIND_DAYS},                 // 64
    {"EE_ID_SERVICE_CHANGE_LAMP_DATE", 0x0000, 0xFC1F, 0x0000, 0x1101, KIND_DATE},      // 65
    {"EE_ID_SERVICE_CHANGE_FILTER_PERIOD", 5, 60, 7, 1, KIND_DAYS},                     // 66
    {"EE_ID_SERVICE_CHANGE_FILTER_DATE", 0x0000, 0xFC1F, 0x0000, 0x1101, KIND_DATE},    // 67
    {"EE_ID_SERVICE_FULL_CLEANUP_PERIOD", 60, 990, 180, 10, KIND_DAYS},                 // 68
    {"EE_ID_SERVICE_FULL_CLEANUP_DATE", 0x0000, 0xFC1F, 0x0000, 0x1101, KIND_DATE},     // 69
    {"EE_ID_SERVICE_CHECK_RTC_BATT_PERIOD", 100, 990, 300, 30, KIND_DAYS},              // 70
    {"EE_ID_SERVICE_CHECK_RTC_BATT_DATE", 0x0000, 0xFC1F, 0x0000, 0x1101, KIND_DATE},   // 71
    {"EE_ID_SERVICE_USER_PERIOD", 0, 999, 0, 1, KIND_DAYS},                             // 72
    {"EE_ID_SERVICE_USER_DATE", 0x0000, 0xFC1F, 0x0000, 0x1101, KIND_DATE},             // 73
    {"EE_ID_ALARM_CODE", 0x0000, 0x7FFF, 0x0000, 0, KIND_FLAGS},                        // 74
    {"EE_ID_LATCH_ALARM_CODE", 0x0000, 0x7FFF, 0x0000, 1, KIND_FLAGS},                  // 75
    {"EE_ID_ALARM_NOTIFY_TIME", 0x0000, 0x1732, 0x0800, 0x010A, KIND_TIME},             // 76
    {"EE_ID_DEVICE_STATE", 0x0000, 0x00FF, 0x0000, 0, KIND_FLAGS},                      // 77
    {"EE_ID_DEVICE_CPU", 0x0000, 0x00FF, 0x003D, 1, KIND_FLAGS},                        // 78
    {"EE_ID_ENGINE_BEEPER_PERIOD", 10, 600, 300, 10, KIND_SECONDS},                     // 79
    {"EE_ID_NIGHT_TEMP_DELTA", 0, 20, 5, 1, KIND_TEMPERATURE},                          // 80
    {"EE_ID_SHOW_STATUS_INDEX", 0, 7, 0, 1, KIND_NUMBER},                               // 81
    {"EE_ID_SERVICE_CHANGE_FILTER_2_PERIOD", 1, 300, 60, 1, KIND_DAYS},                 // 82
    {"EE_ID_SERVICE_CHANGE_FILTER_2_DATE", 0x0000, 0xFC1F, 0x0000, 0x1101, KIND_DATE},  // 83
    {"EE_ID_TEMP_SENSOR_1_ADDR", 0, 0xFFFF, 0, 0, KIND_NUMBER},                         // 84
    {"EE_ID_TEMP_SENSOR_1_ADDR_1", 0, 0xFFFF, 0, 0, KIND_NUMBER},                       // 85
    {"EE_ID_TEMP_SENSOR_1_ADDR_2", 0, 0xFFFF, 0, 0, KIND_NUMBER},                       // 86
    {"EE_ID_TEMP_SENSOR_1_ADDR_3", 0, 0xFFFF, 0, 0, KIND_NUMBER},                       // 87
    {"EE_ID_TEMP_SENSOR_2_ADDR", 0, 0xFFFF, 0, 0, KIND_NUMBER},                         // 88
    {"EE_ID_TEMP_SENSOR_2_ADDR_1", 0, 0xFFFF, 0, 0, KIND_NUMBER},                       // 89
    {"EE_ID_TEMP_SENSOR_2_ADDR_2", 0, 0xFFFF, 0, 0, KIND_NUMBER},                       // 90
    {"EE_ID_TEMP_SENSOR_2_ADDR_3", 0, 0xFFFF, 0, 0, KIND_NUMBER},                       // 91
    {"EE_ID_CLOCK_RESET_COUNTER", 0, 0x7FFF, 0, 0, KIND_NUMBER},                        // 92
    {"EE_ID_CLOCK_STOP_COUNTER", 0, 0x7FFF, 0, 0, KIND_NUMBER},                         // 93
    {"EE_ID_OPTIONS_2", 0x0000, 0x7FFF, 0x0017, 1, KIND_FLAGS},                         // 94
    {"EE_ID_SERVICE_CHANGE_FILTER_3_PERIOD", 1, 600, 180, 1, KIND_DAYS},                // 95
    {"EE_ID_SERVICE_CHANGE_FILTER_3_DATE", 0x0000, 0xFC1F, 0x0000, 0x1101, KIND_DATE},  // 96
};

namespace {

constexpr int NameLength(const char *name) {
  int n = 0;
  while (name[n] != 0) ++n;
  return n;
}

// Only the four service dates of 2013 have defaults below their minimum.
constexpr bool DefaultBelowMinimumAllowed(int index) {
  return index == EE_ID_USER_DATE || index == EE_ID_FAN_DATE || index == EE_ID_AIR_DATE ||
         index == EE_ID_NEW_DATE;
}

// The EEPROM byte names hold at most 40 characters; every other default lies in range.
constexpr bool TableIsConsistent() {
  for (int i = 0; i < PARAM_COUNT; ++i) {
    const ParamDef &row = ParamTable[i];
    if (NameLength(row.name) > 40 || row.min > row.max) return false;
    const bool inRange = row.max == 0xFFFF || (row.def >= row.min && row.def <= row.max);
    if (inRange == DefaultBelowMinimumAllowed(i)) return false;
  }
  return true;
}
static_assert(TableIsConsistent(), "parameter table row out of shape");

}  // namespace
