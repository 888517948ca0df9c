// frame_fixture.h - a control record powered up over the factory parameters, with the
// library open so that informer, PWM and EEPROM traffic is recorded; the tests set the
// clock, the temperature slots and the parameters directly and call the control routines.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "control/control.h"
#include "data/data.h"

namespace frametest {

struct Inform {
  int code;
  int value;
};
struct EeWrite {
  int address;
  int value;
};

constexpr PackedTime Time(int hour, int minute) {
  return static_cast<PackedTime>(hour * 256 + minute);
}
constexpr PackedDate Date(int year, int month, int day) {
  return static_cast<PackedDate>((year - 2010) * 4096 + month * 256 + day);
}
constexpr uint16_t AlarmMask(int bit) { return static_cast<uint16_t>(1u << bit); }

class ControlTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Factory parameters in the mirror, with the periodic fan, air-pump and user schedules
  // moved to the last representable day so they stay quiet unless a test wants them.
  static void FactoryParameters();
  // Water and air readings in the slots that EE_ID_OPTIONS bit 1 assigns to them.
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

  int Count(int code, int value = -1) const;
  // Values of the recorded EEPROM writes of one parameter (low byte address).
  int WritesOf(int param) const;
  void ClearRecords();

  std::vector<Inform> informs;
  std::vector<EeWrite> eeWrites;
  // Getter answer for the sensor inputs: 3 with the default inversion means both idle.
  int sensorInputs = 3;

 private:
  static void OnInform(intptr_t ctx, int code, int value);
  static void OnEeWrite(intptr_t ctx, int address, int value);
  static int OnGet(intptr_t ctx, int request, int argument);

  std::string dir_;
};

}  // namespace frametest
