// ParamTable.h - the host's description of the device's 97 parameters (name, range,
// factory default, kind), for decoding the EEPROM image in each kind's natural notation:
// times hh:mm, dates yyyy-mm-dd or "none", temperatures in degrees, flags in hex.
#pragma once

#include <cstdint>
#include <string>

namespace vovsim {

enum class ParamKind : uint8_t {
  Number = 1,
  Choice = 2,
  Flags = 3,
  Date = 4,
  Time = 5,
  Days = 6,
  Hours = 7,
  Seconds = 8,
  Temperature = 9,
};

struct ParamInfo {
  const char *name;
  uint16_t min;
  uint16_t max;  // 0xFFFF: every value is valid
  uint16_t def;
  ParamKind kind;
};

constexpr int PARAM_COUNT = 97;
// In index order; parameter i occupies EEPROM bytes 2i (low) and 2i + 1 (high).
extern const ParamInfo PARAMS[PARAM_COUNT];

// Index of an EE_ID_ name, -1 if there is none.
int ParamIndex(const std::string &name);
// The device's own validation: inside min..max, or anything when max is 0xFFFF.
bool ParamInRange(int index, uint16_t value);
// The value in its kind's natural notation; a date or time no calendar shows as raw hex.
std::string FormatParam(int index, uint16_t value);
// "min..max" in the natural notation.
std::string ParamRangeText(int index);
// Reads a value written in the kind's natural notation (or as raw hex "0x..."); false
// when the text is no such value.
bool ParseParam(int index, const std::string &text, uint16_t *value);
// What the notation of a kind looks like, for error messages.
const char *ParamNotation(int index);
// Parameter `index`'s word in the library's EEPROM image (fwcore_GetEeByte).
uint16_t ImageWord(int index);

}  // namespace vovsim
