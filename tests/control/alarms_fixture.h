// alarms_fixture.h - a host for calling the fan, user, service and alarm controllers directly.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "control/control.h"
#include "data/data.h"
#include "runtime/runtime.h"

namespace ctl2 {

struct Inform {
  int code;
  int value;
};

constexpr PackedDate Date(int year, int month, int day) {
  return static_cast<PackedDate>(((year - 2010) << 12) | (month << 8) | day);
}
constexpr PackedTime Time(int hour, int minute) {
  return static_cast<PackedTime>((hour << 8) | minute);
}

// The library opened without a configuration file, the parameters at their factory values
// in the mirror, the control record in automatic mode on a June day at noon, and the
// informer, getter and EEPROM traffic recorded.
class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The water and the air sensor (slots 0 and 1 with the factory sensor assignment).
  void SetWater(TempTenths t);
  void SetAir(TempTenths t);
  // Values of the recorded informer events with this code, in order.
  std::vector<int> InformValues(int code) const;
  // Number of EEPROM byte writes since the last ClearRecords().
  int EeWrites() const { return static_cast<int>(eeWriteAddresses.size()); }
  void ClearRecords();

  std::vector<Inform> informs;
  std::vector<int> eeWriteAddresses;
  int sensorInputs = 3;  // getter request 10: both inputs inactive with the default inversion

 private:
  static void OnInform(intptr_t ctx, int code, int value);
  static int OnGet(intptr_t ctx, int request, int argument);
  static void OnEeWrite(intptr_t ctx, int address, int value);
};

}  // namespace ctl2
