// params.cpp - the parameter store: the RAM mirror of the 97 parameters, their validated,
// masked write-through to the EEPROM and the power-up load with its version stamp rule.
#include <new>

#include "data/data.h"
#include "runtime/fw_testing.h"
#include "runtime/hal.h"

uint16_t ParamMirror[PARAM_COUNT];

// The mirror is the authority; an index beyond the table reads as 0.
uint16_t fw_ParamGet(uint8_t index) { return index < PARAM_COUNT ? ParamMirror[index] : 0; }

// A maximum of 0xFFFF switches validation off (the sensor address words).
bool fw_ParamCheck(uint8_t index, uint16_t value) {
  if (index >= PARAM_COUNT) return false;
  const ParamDef &row = ParamTable[index];
  if (row.max == 0xFFFF) return true;
  return value >= row.min && value <= row.max;
}

// The one way to change a parameter; an unchanged value costs no EEPROM write.
bool fw_ParamSet(uint8_t index, uint16_t value, uint16_t keep) {
  if (index >= PARAM_COUNT) return false;
  const uint16_t next = static_cast<uint16_t>(value | (ParamMirror[index] & keep));
  if (next == ParamMirror[index]) return true;
  if (!fw_ParamCheck(index, next)) return false;
  ParamMirror[index] = next;
  fw_ParamStore(index);
  return true;
}

// Both bytes go out, low byte first, even when only one of them changed.
void fw_ParamStore(uint8_t index) {
  if (index >= PARAM_COUNT) return;
  const uint16_t value = ParamMirror[index];
  hal_EeWrite(static_cast<uint16_t>(2 * index), static_cast<uint8_t>(value & 0xFF));
  hal_EeWrite(static_cast<uint16_t>(2 * index + 1), static_cast<uint8_t>(value >> 8));
}

// Reads the high byte first, as the device does.
uint16_t fw_ParamFetch(uint8_t index) {
  if (index >= PARAM_COUNT) return 0;
  const uint8_t high = hal_EeRead(static_cast<uint16_t>(2 * index + 1));
  const uint8_t low = hal_EeRead(static_cast<uint16_t>(2 * index));
  return static_cast<uint16_t>((high << 8) | low);
}

// An invalid stored value falls back to the default through the validated write, so a
// default below its minimum leaves mirror and EEPROM as they were.
bool fw_ParamLoadOne(uint8_t index) {
  if (index >= PARAM_COUNT) return false;
  const uint16_t stored = fw_ParamFetch(index);
  if (fw_ParamCheck(index, stored)) {
    ParamMirror[index] = stored;
    return true;
  }
  fw_ParamSet(index, ParamTable[index].def, 0);
  return false;
}

// Factory defaults, unvalidated, every parameter written whether it changed or not.
void fw_ParamResetAll() {
  for (uint8_t i = 0; i < PARAM_COUNT; ++i) {
    ParamMirror[i] = ParamTable[i].def;
    fw_ParamStore(i);
  }
}

// Power-up: names the EEPROM bytes, then loads; a bad version stamp means the image
// belongs to another table, so the whole store goes back to defaults.
bool fw_ParamLoadAll() {
  for (uint8_t i = 0; i < PARAM_COUNT; ++i) {
    hal_SetEeName(2 * i, ParamTable[i].name);
    hal_SetEeName(2 * i + 1, ParamTable[i].name);
  }
  for (uint8_t i = 0; i < PARAM_COUNT; ++i) {
    if (!fw_ParamLoadOne(i) && i == EE_ID_EE_VERSION) {
      fw_ParamResetAll();
      return true;
    }
  }
  return false;
}

// Load-time values of the whole data subsystem: mirror, sensor bus and clock.
void fw_DataResetForTest() {
  for (uint16_t &value : ParamMirror) value = 0;
  TempBus.~TempBusState();
  new (&TempBus) TempBusState();
  ClockDate = 0;
  ClockTime = 0;
  ClockReadCountdown.store(0, std::memory_order_relaxed);
}
