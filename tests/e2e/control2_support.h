// control2_support.h - a device for end-to-end controller tests: image, boot, fast clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/data.h"
#include "fw_harness.h"

namespace ctl2e2e {

using Overrides = std::vector<std::pair<int, uint16_t>>;

constexpr uint16_t Date(int year, int month, int day) {
  return static_cast<uint16_t>(((year - 2010) << 12) | (month << 8) | day);
}
constexpr uint16_t Time(int hour, int minute) {
  return static_cast<uint16_t>((hour << 8) | minute);
}

// A configuration file whose EEPROM holds every parameter at its factory value (version 5,
// so the power-up load takes it as it is) with the given changes.
inline std::string ConfigWith(const Overrides &changes) {
  uint16_t values[PARAM_COUNT];
  for (int i = 0; i < PARAM_COUNT; ++i) values[i] = ParamTable[i].def;
  for (const auto &[index, value] : changes) values[index] = value;
  std::ostringstream out;
  out << "[EEProm]\n";
  for (int a = 0; a < 256; ++a) {
    const int byte =
        a < 2 * PARAM_COUNT ? (a % 2 == 0 ? values[a / 2] & 0xFF : values[a / 2] >> 8) : 0xFF;
    out << "Addr" << a << "=" << byte << "\n";
  }
  return out.str();
}

// Virtual time: one tick per millisecond. At speed 1000 one tick is one device second and
// the clock moves on by 1000 s at each whole virtual second, so both agree on average.
class Device {
 public:
  explicit Device(const Overrides &changes = {}) : h(ConfigWith(changes)) {}

  // Powers on at speed 1 at the given local time and runs through the start-up animation
  // and the startup mode: the device is then in automatic mode.
  void Boot(int64_t clock, int64_t ms = 8500) {
    h.SetClock(clock);
    h.PowerOn(ms);
  }
  // Sets the clock to t (seconds since 1970, local) and the speed factor. A fast clock is
  // set on a whole second of the virtual wall clock, so that it moves on at every 1000 ms
  // from now.
  void SetClock(int64_t t, int speed) {
    if (speed > 1 && h.Now() % 1000 != 0) h.Advance(1000 - h.Now() % 1000);
    speed_ = speed;
    fwcore_RtcInit(static_cast<uint32_t>(t), static_cast<int32_t>(t >> 32), speed);
  }
  // Keeps the clock where it is and changes the speed.
  void SetSpeed(int speed) { SetClock(fwcore_GetRtcTime(), speed); }
  // Runs until the clock has reached t, stopping on the step of the clock that reaches it.
  void RunTo(int64_t t) {
    while (fwcore_GetRtcTime() < t) {
      int64_t ms = (t - fwcore_GetRtcTime()) * 1000 / speed_;
      if (ms <= 0) ms = 1000 - h.Now() % 1000;
      h.Advance(ms);
    }
  }
  int speed() const { return speed_; }

  fwtest::FwHarness h;

 private:
  int speed_ = 1;
};

}  // namespace ctl2e2e
