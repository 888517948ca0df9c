// data.h - the firmware's data and sensing: the parameter store over the EEPROM, the
// temperature sensor bus and the clock with its date arithmetic.
#pragma once

#include <atomic>
#include <cstdint>

#include "fwcore_params.h"
#include "runtime/fw_types.h"

// ======================= Parameter store =======================

// Parameter indexes, named as the device names them (the list is in fwcore_params.h).
// NOLINTNEXTLINE(bugprone-macro-parentheses): each row expands to an enumerator
#define FW_PARAM_INDEX(index, name, kind, min, max, def, step) name = index,
enum ParamIndex : uint8_t { FWCORE_PARAMS(FW_PARAM_INDEX) PARAM_COUNT = FWCORE_PARAM_COUNT };
#undef FW_PARAM_INDEX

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
