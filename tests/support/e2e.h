// e2e.h - helpers of the end-to-end tests, which run the firmware through the exported
// interface in virtual time (FwHarness): configuration files, the informer trail, lamp
// traces, a device with a fast clock for the controllers, a front-panel driver for the
// user interface, and the screens the interface may stand on.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "control/control.h"
#include "data/data.h"
#include "date_pack.h"
#include "eeprom_image.h"
#include "fw_harness.h"

namespace e2e {

using fwtest::PackDate;
using fwtest::PackTime;
using fwtest::ParamChanges;

// ---- Configuration files ----

// The factory parameters with the given changes, nothing else in the file.
std::string FactoryConfig(const ParamChanges &changes = {});
// The factory parameters with the periodic fan, air-pump and user starts moved to the
// last representable day and the service dates marked initialised, so that the schedules
// stay quiet unless a test puts them back; then the given changes.
std::string QuietConfig(const ParamChanges &changes = {});

// ---- Temperatures and the informer trail ----

// The raw bus answer (1/256 degree) that the firmware reads as exactly `tenths`, >= 0.
constexpr int Raw(int tenths) { return (tenths / 10) * 256 + ((tenths % 10) * 256 + 9) / 10; }

// Bus positions of the sensors with the default teaching and options.
constexpr int WATER = 1;
constexpr int AIR = 0;

// The last value informed with this code (-1 = none).
int LastInform(const fwtest::FwHarness &h, int code);
// How often this code was informed with this value, and with any value.
int CountInform(const fwtest::FwHarness &h, int code, int value);
int CountCode(const fwtest::FwHarness &h, int code);

// Powers on and runs until the startup has ended in automatic mode.
bool PowerOnToAuto(fwtest::FwHarness &h);

// Clock setting: seconds since 1970 of a local date and time.
inline int64_t At(int year, int month, int day, int hour, int minute, int second = 0) {
  return fwtest::LocalSeconds(year, month, day, hour, minute, second);
}

// ---- Lamps ----

// How long each of the 16 lamps was lit during a window, sampled every 5 ms: a steady
// lamp is lit all or none of the time, a blinking group B lamp about half of it, and a
// group A lamp flashes 100 ms in 3.1 s.
struct LampTrace {
  int lit[16] = {};
  int samples = 0;
  double Lit(const std::string &name) const;
  bool On(const std::string &name) const { return Lit(name) > 0.9; }
  bool Off(const std::string &name) const { return Lit(name) < 0.1; }
  bool Blinking(const std::string &name) const { return Lit(name) > 0.3 && Lit(name) < 0.7; }
};

LampTrace Watch(fwtest::FwHarness &h, int64_t ms);

// ---- The controllers over days: a device with a fast clock ----

// Virtual time: one tick per millisecond. At speed 1000 one tick is one device second and
// the clock moves on by 1000 s at each whole virtual second, so both agree on average.
class Device {
 public:
  explicit Device(const ParamChanges &changes = {}) : h(FactoryConfig(changes)) {}

  // Powers on at speed 1 at the given local time and runs through the start-up animation
  // and the startup mode: the device is then in automatic mode.
  void Boot(int64_t clock, int64_t ms = 8500) {
    h.SetClock(clock);
    h.PowerOn(ms);
  }
  // Sets the clock to t (seconds since 1970, local) and the speed factor. A fast clock is
  // set on a whole second of the virtual wall clock, so that it moves on at every 1000 ms
  // from now.
  void SetClock(int64_t t, int speed);
  // Keeps the clock where it is and changes the speed.
  void SetSpeed(int speed) { SetClock(fwcore_GetRtcTime(), speed); }
  // Runs until the clock has reached t, stopping on the step of the clock that reaches it.
  void RunTo(int64_t t);
  int speed() const { return speed_; }

  fwtest::FwHarness h;

 private:
  int speed_ = 1;
};

// ---- The user interface through the front panel ----

// The picture a label leaves on the display, as the display decoder reads it back.
std::string Pic(const std::string &label);

// The configuration file of the user-interface tests: speed 1 in [UserData] and every
// parameter at its default except those given.
std::string UiConfig(const ParamChanges &changes = {});

// The device driven through its front panel: keys through analog channel 0, the display
// read back from the port writes, the beeps measured on the beeper pin.
class UiDevice : public fwtest::FwHarness {
 public:
  explicit UiDevice(const std::string &config = UiConfig());

  // Power on and run through the start-up animation to the main loop.
  void Boot();
  // One press the way a finger does it: 100 ms down, then 60 ms up (long enough to count
  // as released, too short for a repeat).
  void Key(int key);
  // From the status screen into the menu and down the path of the item's digits.
  void GoToItem(uint16_t id);
  // The lit picture over 700 ms, which sees through blinking.
  std::string Lit() { return LitText(700); }
  // Lengths in ticks of the beeps heard since the last ClearRecords().
  std::vector<int> Beeps() const;
};

// The screens the user interface may stand on; any other value of UiScreenCurrent is a
// fault.
bool KnownScreen(int screen);

}  // namespace e2e
