// runtime_fixture.h - the library opened on a temporary configuration file with the
// firmware runtime at its load-time state; every port, PWM and Vref notification is
// recorded, so the tests can call the runtime's routines directly and watch the wires.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "eeprom_image.h"
#include "fwcore.h"
#include "runtime/runtime.h"
#include "temp_dir.h"

namespace rttest {

using Image = fwtest::EeImage;
using fwtest::PutParam;

// Every parameter at its factory default, the bytes behind the parameters erased.
inline Image DefaultImage() { return fwtest::FactoryImage(); }

struct PortWrite {
  int port;
  int value;
  int mask;
  int port1;  // port 1's byte at the moment of the notification
};
struct PwmWrite {
  int channel;
  int duty;
};
// A select pin of port 2 went high: the position it selects and the byte it latched.
struct Latch {
  int position;
  int value;
};

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes the configuration file with this EEPROM image and loads it (fwcore_Init(1)).
  void LoadImage(const Image &image);
  // The clock's speed factor, as the host sets it.
  static void SetSpeed(int speed);

  // Multiplexer steps or whole ticks; the latches they produce are returned.
  std::vector<Latch> Mux(int steps);
  std::vector<Latch> Ticks(int count);
  // Latches among the recorded port writes.
  std::vector<Latch> Latches() const;
  // Recorded writes of one port.
  std::vector<PortWrite> WritesOf(int port) const;
  void ClearRecords();

  std::vector<PortWrite> ports;
  std::vector<PwmWrite> pwm;
  std::vector<int> vref;

 private:
  static void OnPort(intptr_t ctx, int port, int value, int mask);
  static void OnPwm(intptr_t ctx, int channel, int duty);
  static void OnVref(intptr_t ctx, int value);

  fwtest::TempDir dir_{"fwruntime"};
  std::string path_ = dir_.Config();
};

}  // namespace rttest
