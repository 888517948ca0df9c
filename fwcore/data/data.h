// data.h - the firmware's data and sensing: the parameter store over the EEPROM, the
// temperature sensor bus and the clock with its date arithmetic.
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/fw_types.h"

// ======================= Parameter store =======================

// Parameter indexes, named as the device names them.
enum ParamIndex : uint8_t {
  EE_ID_EE_VERSION = 0,
  EE_ID_OPTIONS = 1,
  EE_ID_BEEPER_OPT = 2,
  EE_ID_MORNING_TIME = 3,
  EE_ID_DAY_TIME = 4,
  EE_ID_EVENING_TIME = 5,
  EE_ID_NIGHT_TIME = 6,
  EE_ID_LIGHT_PIN = 7,
  EE_ID_MOON_DAY_LEVEL = 8,
  EE_ID_MOON_MORNING_LEVEL = 9,
  EE_ID_MOON_EVENING_LEVEL = 10,
  EE_ID_MOON_NIGHT_LEVEL = 11,
  EE_ID_MOON_MODE = 12,
  EE_ID_MOON_LEVEL_STEP = 13,
  EE_ID_USER_PIN = 14,
  EE_ID_USER_MODE = 15,
  EE_ID_USER_PERIOD = 16,
  EE_ID_USER_WORK_TIME = 17,
  EE_ID_USER_DATE = 18,
  EE_ID_USER_TIME = 19,
  EE_ID_USER_TIME_ON = 20,
  EE_ID_USER_TIME_OFF = 21,
  EE_ID_USER_TEMP_ON = 22,
  EE_ID_USER_TEMP_OFF = 23,
  EE_ID_DELTA_AQUA_TEMP = 24,
  EE_ID_TARGET_AQUA_TEMP = 25,
  EE_ID_MIN_HEATER_TIME = 26,
  EE_ID_HEATER_PIN = 27,
  EE_ID_MIN_AQUA_TEMP = 28,
  EE_ID_MAX_AQUA_TEMP = 29,
  EE_ID_FAN_ON_TEMP = 30,
  EE_ID_FAN_PERIOD = 31,
  EE_ID_FAN_WORK_TIME = 32,
  EE_ID_FAN_DATE = 33,
  EE_ID_FAN_TIME = 34,
  EE_ID_FAN_PIN = 35,
  EE_ID_AIR_PERIOD = 36,
  EE_ID_AIR_WORK_TIME = 37,
  EE_ID_AIR_DATE = 38,
  EE_ID_AIR_TIME = 39,
  EE_ID_AIR_PIN = 40,
  EE_ID_FILTER_RESTART_TIME = 41,
  EE_ID_FILTER_PIN = 42,
  EE_ID_ADAPTATION = 43,
  EE_ID_PAUSE_TIME = 44,
  EE_ID_BREAKFAST_TIME = 45,
  EE_ID_LAUNCH_TIME = 46,
  EE_ID_DINNER_TIME = 47,
  EE_ID_NEW_DATE = 48,
  EE_ID_NEW_TIME = 49,
  EE_ID_SHOW_STATUS = 50,
  EE_ID_PAUSE = 51,
  EE_ID_NEW_FISH_ADAPTATION_TIME = 52,
  EE_ID_ILL_FISH_ADAPTATION_TIME = 53,
  EE_ID_NEW_WATER_ADAPTATION_TIME = 54,
  EE_ID_ILL_ADAPTATION_TEMP = 55,
  EE_ID_END_ADAPTATION_DATE = 56,
  EE_ID_END_ADAPTATION_TIME = 57,
  EE_ID_SERVICE_CODE = 58,
  EE_ID_SERVICE_NOTIFY_TIME = 59,
  EE_ID_SERVICE_CHECK_WATER_PERIOD = 60,
  EE_ID_SERVICE_CHECK_WATER_DATE = 61,
  EE_ID_SERVICE_CHANGE_WATER_PERIOD = 62,
  EE_ID_SERVICE_CHANGE_WATER_DATE = 63,
  EE_ID_SERVICE_CHANGE_LAMP_PERIOD = 64,
  EE_ID_SERVICE_CHANGE_LAMP_DATE = 65,
  EE_ID_SERVICE_CHANGE_FILTER_PERIOD = 66,
  EE_ID_SERVICE_CHANGE_FILTER_DATE = 67,
  EE_ID_SERVICE_FULL_CLEANUP_PERIOD = 68,
  EE_ID_SERVICE_FULL_CLEANUP_DATE = 69,
  EE_ID_SERVICE_CHECK_RTC_BATT_PERIOD = 70,
  EE_ID_SERVICE_CHECK_RTC_BATT_DATE = 71,
  EE_ID_SERVICE_USER_PERIOD = 72,
  EE_ID_SERVICE_USER_DATE = 73,
  EE_ID_ALARM_CODE = 74,
  EE_ID_LATCH_ALARM_CODE = 75,
  EE_ID_ALARM_NOTIFY_TIME = 76,
  EE_ID_DEVICE_STATE = 77,
  EE_ID_DEVICE_CPU = 78,
  EE_ID_ENGINE_BEEPER_PERIOD = 79,
  EE_ID_NIGHT_TEMP_DELTA = 80,
  EE_ID_SHOW_STATUS_INDEX = 81,
  EE_ID_SERVICE_CHANGE_FILTER_2_PERIOD = 82,
  EE_ID_SERVICE_CHANGE_FILTER_2_DATE = 83,
  EE_ID_TEMP_SENSOR_1_ADDR = 84,
  EE_ID_TEMP_SENSOR_1_ADDR_1 = 85,
  EE_ID_TEMP_SENSOR_1_ADDR_2 = 86,
  EE_ID_TEMP_SENSOR_1_ADDR_3 = 87,
  EE_ID_TEMP_SENSOR_2_ADDR = 88,
  EE_ID_TEMP_SENSOR_2_ADDR_1 = 89,
  EE_ID_TEMP_SENSOR_2_ADDR_2 = 90,
  EE_ID_TEMP_SENSOR_2_ADDR_3 = 91,
  EE_ID_CLOCK_RESET_COUNTER = 92,
  EE_ID_CLOCK_STOP_COUNTER = 93,
  EE_ID_OPTIONS_2 = 94,
  EE_ID_SERVICE_CHANGE_FILTER_3_PERIOD = 95,
  EE_ID_SERVICE_CHANGE_FILTER_3_DATE = 96,
  PARAM_COUNT = 97,
};

// How a parameter's value is read, shown and edited.
enum ParamKind : uint8_t {
  KIND_NUMBER = 1,
  KIND_CHOICE = 2,
  KIND_FLAGS = 3,
  KIND_DATE = 4,
  KIND_TIME = 5,
  KIND_DAYS = 6,
  KIND_HOURS = 7,
  KIND_SECONDS = 8,
  KIND_TEMPERATURE = 9,
};

struct ParamDef {
  const char *name;
  uint16_t min;
  uint16_t max;  // 0xFFFF: every value is valid
  uint16_t def;  // rows 18, 33, 38, 48 hold defaults below their minimum
  uint16_t step;
  ParamKind kind;
};

extern const ParamDef ParamTable[PARAM_COUNT];
// Current value of every parameter; zero at load, refilled by each power-up load.
extern uint16_t ParamMirror[PARAM_COUNT];

uint16_t fw_ParamGet(uint8_t index);
bool fw_ParamCheck(uint8_t index, uint16_t value);
// new = value | (current & keep); refused when out of range; unchanged values not written.
bool fw_ParamSet(uint8_t index, uint16_t value, uint16_t keep);
void fw_ParamStore(uint8_t index);      // low byte then high byte
uint16_t fw_ParamFetch(uint8_t index);  // high byte then low byte
bool fw_ParamLoadOne(uint8_t index);
void fw_ParamResetAll();
bool fw_ParamLoadAll();  // true when the whole store was reset to defaults

// True when bit b of parameter index is set.
inline bool fw_ParamBit(uint8_t index, int b) { return (ParamMirror[index] >> b) & 1u; }

// ======================= Temperature sensor bus =======================

constexpr int TEMP_SLOT_COUNT = 2;
constexpr int TEMP_BUS_POSITIONS = 2;

enum TempBusStateCode : uint8_t { BUS_SEARCH = 0, BUS_CONVERT = 1, BUS_READ = 2 };

struct TempSlot {
  bool present = false;
  bool seen = false;
  TempTenths temp = 0;
};

struct TempBusState {
  uint8_t state = BUS_SEARCH;
  std::atomic<uint8_t> delay{0};  // 100 ms steps; the tick only decrements a nonzero value
  uint8_t position = 0;
  uint8_t reads = 0;
  uint8_t slot = 0;
  TempSlot slots[TEMP_SLOT_COUNT];
};
extern TempBusState TempBus;

void fw_TempBusInit();
void fw_TempBusStep();
void fw_TempBusDelayTick();
uint8_t fw_TempBusMatch();
void fw_TempConvert(uint16_t raw, uint8_t slot);
TempTenths fw_TempOfSlot(uint8_t slot);
int fw_SensorInputs();  // getter request 10: bit 0 input 1, bit 1 input 2

// ======================= Clock and calendar =======================

extern PackedDate ClockDate;  // last good reading or setting; 0 until then
extern PackedTime ClockTime;
extern std::atomic<uint16_t> ClockReadCountdown;  // device seconds until the next reading

void fw_RtcReadDate(uint8_t &day, uint8_t &month, uint8_t &year);
void fw_RtcReadTime(uint8_t &hour, uint8_t &minute, uint8_t &second);
void fw_RtcWriteDate(uint8_t day, uint8_t month, uint8_t year);
void fw_RtcWriteTime(uint8_t hour, uint8_t minute, uint8_t second);
bool fw_ClockInit();  // true when the clock failed to start (never here)
void fw_ClockStep();
void fw_ClockSet(PackedDate date, PackedTime time, uint8_t seconds);
uint8_t fw_DaysInMonth(uint8_t month);
void fw_DateAddDays(PackedDate &date, uint16_t days);
void fw_DateAddDuration(PackedDate &date, PackedTime &time, uint16_t duration);
void fw_DateAddHours(PackedDate &date, PackedTime &time, uint16_t hours);

// Returns the data subsystem's static state to its load-time values (tests only).
void fw_DataResetForTest();
