// control_fixture.h - the control record over the factory parameters, with the library
// open so that informer, getter and EEPROM traffic is recorded; the tests set the clock,
// the temperature slots and the parameters directly and call the control routines.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "control/control.h"
#include "data/data.h"
#include "date_pack.h"
#include "runtime/runtime.h"
#include "temp_dir.h"

namespace controltest {

struct Inform {
  int code;
  int value;
};
struct EeWrite {
  int address;
  int value;
};

constexpr PackedDate Date(int year, int month, int day) {
  return fwtest::PackDate(year, month, day);
}
constexpr PackedTime Time(int hour, int minute) { return fwtest::PackTime(hour, minute); }
constexpr uint16_t AlarmMask(int bit) { return static_cast<uint16_t>(1u << bit); }

// The library loaded, the factory parameters in the mirror with the periodic fan,
// air-pump and user schedules moved to the last representable day (so they stay quiet
// unless a test wants them), a February day at noon, water 26.0 and air 23.0 degrees.
// The control record is at its load-time state until PowerUp().
class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Factory parameters in the mirror, with the periodic schedules moved away as above.
  static void FactoryParameters();
  // Water and air readings in the slots the firmware reads them from (fw_WaterSlot).
  static void SetWater(int tenths);
  static void SetAir(int tenths);
  static void RemoveWaterSensor();

  // fw_ControlInit over the current mirror; the records start empty afterwards.
  void PowerUp();
  // Power-up and the five startup seconds: automatic mode with the default options.
  void PowerUpToAuto();
  void Pass(int key = 0) { fw_ControlPass(key); }
  // One pass in which the tick has signalled a device second.
  void Second(int key = 0) {
    Control.secondElapsed.store(1, std::memory_order_relaxed);
    fw_ControlPass(key);
  }
  void Seconds(int n) {
    for (int i = 0; i < n; ++i) Second();
  }

  // Recorded informer events with this code (and this value, unless -1).
  int Count(int code, int value = -1) const;
  // Values of the recorded informer events with this code, in order.
  std::vector<int> InformValues(int code) const;
  // Recorded EEPROM writes of one parameter (its low byte address).
  int WritesOf(int param) const;
  // Number of EEPROM byte writes since the last ClearRecords().
  int EeWrites() const { return static_cast<int>(eeWrites.size()); }
  // Addresses of the recorded EEPROM writes, in order.
  std::vector<int> EeWriteAddresses() const;
  void ClearRecords();

  std::vector<Inform> informs;
  std::vector<EeWrite> eeWrites;
  // Getter answer for the sensor inputs: 3 with the default inversion means both idle.
  int sensorInputs = 3;

 private:
  static void OnInform(intptr_t ctx, int code, int value);
  static void OnEeWrite(intptr_t ctx, int address, int value);
  static int OnGet(intptr_t ctx, int request, int argument);

  fwtest::TempDir dir_{"fwctl"};
};

// For the fan, user, service and alarm controllers called one by one: every parameter at
// its factory value, the record in automatic mode in the day phase on a June day at noon,
// water 25.0 and air 22.0 degrees, the records empty.
class ControllerTest : public ControlTest {
 protected:
  void SetUp() override;
};

}  // namespace controltest
