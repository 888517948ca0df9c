// control1_helpers.h - small helpers for the end-to-end control tests: EEPROM images in
// the configuration file, raw sensor answers for a temperature, and the informer trail.
#pragma once

#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

#include "control/control.h"
#include "data/data.h"
#include "fw_harness.h"

namespace control1 {

// A configuration file whose EEPROM holds the factory parameters with some changes. The
// periodic fan, air-pump and user starts are moved to the last representable day, so
// they stay quiet unless a test puts them back.
inline std::string Config(std::initializer_list<std::pair<int, int>> changes = {}) {
  uint16_t values[PARAM_COUNT];
  for (int i = 0; i < PARAM_COUNT; ++i) values[i] = ParamTable[i].def;
  values[EE_ID_FAN_DATE] = values[EE_ID_AIR_DATE] = values[EE_ID_USER_DATE] = 0xFC1F;
  values[EE_ID_OPTIONS] |= 1;  // service dates initialised
  for (const auto &c : changes) values[c.first] = static_cast<uint16_t>(c.second);
  std::ostringstream out;
  out << "[EEProm]\n";
  for (int a = 0; a < 256; ++a) {
    const int byte =
        a < 2 * PARAM_COUNT ? (a % 2 == 0 ? values[a / 2] & 0xFF : values[a / 2] >> 8) : 0xFF;
    out << "Addr" << a << "=" << byte << "\n";
  }
  return out.str();
}

// The raw bus answer (1/256 degree) that the firmware reads as exactly `tenths`, >= 0.
constexpr int Raw(int tenths) { return (tenths / 10) * 256 + ((tenths % 10) * 256 + 9) / 10; }

// The water sensor is bus position 1 with the default teaching and options.
constexpr int WATER = 1;
constexpr int AIR = 0;

inline int LastInform(const fwtest::FwHarness &h, int code) {
  for (auto e = h.informs.rbegin(); e != h.informs.rend(); ++e) {
    if (e->code == code) return e->value;
  }
  return -1;
}

inline int CountInform(const fwtest::FwHarness &h, int code, int value) {
  int n = 0;
  for (const auto &e : h.informs) {
    if (e.code == code && e.value == value) ++n;
  }
  return n;
}

inline int CountCode(const fwtest::FwHarness &h, int code) {
  int n = 0;
  for (const auto &e : h.informs) n += e.code == code ? 1 : 0;
  return n;
}

// Powers on and runs until the startup has ended in automatic mode.
inline bool PowerOnToAuto(fwtest::FwHarness &h) {
  h.PowerOn(3000);
  return h.AdvanceUntil([&] { return LastInform(h, 0) == 1; }, 10000, 10);
}

// Clock setting: seconds since 1970 of a local date and time.
inline int64_t At(int year, int month, int day, int hour, int minute, int second = 0) {
  return fwtest::LocalSeconds(year, month, day, hour, minute, second);
}

}  // namespace control1

namespace control1 {

// How long each of the 16 lamps was lit during a window, sampled every 5 ms: a steady
// lamp is lit all or none of the time, a blinking group B lamp about half of it, and a
// group A lamp flashes 100 ms in 3.1 s.
struct LampTrace {
  int lit[16] = {};
  int samples = 0;
  double Lit(const std::string &name) const {
    const int i = face::LampIndex(name);
    return samples == 0 || i < 0 ? 0.0 : static_cast<double>(lit[i]) / samples;
  }
  bool On(const std::string &name) const { return Lit(name) > 0.9; }
  bool Off(const std::string &name) const { return Lit(name) < 0.1; }
  bool Blinking(const std::string &name) const { return Lit(name) > 0.3 && Lit(name) < 0.7; }
};

inline LampTrace Watch(fwtest::FwHarness &h, int64_t ms) {
  LampTrace t;
  for (int64_t done = 0; done < ms; done += 5) {
    h.Advance(5);
    for (int i = 0; i < 16; ++i) t.lit[i] += h.face.Lamp(i) ? 1 : 0;
    ++t.samples;
  }
  return t;
}

}  // namespace control1
