// host_fixture.h - common ground of the host layer's tests: a library returned to its
// load-time state around every test, a scratch folder, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "eeprom_image.h"
#include "fw_harness.h"
#include "fwcore.h"
#include "host/testing.h"
#include "runtime/hal.h"
#include "temp_dir.h"
#include "time_split.h"

namespace hosttest {

using fwtest::TempDir;

using fwtest::LocalSeconds;
using fwtest::SetZone;

inline void UseVirtual(int64_t seconds) { fwtest::UseVirtualClock(seconds); }
using fwtest::RtcInit;

// Every test starts and ends on a freshly loaded library in UTC.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetZone("UTC");
    fwtest_ResetAll();
  }
  void TearDown() override { fwtest_ResetAll(); }

  // Opens the library on a configuration file in the scratch folder; text "" = no file.
  void OpenWith(const std::string &text) {
    if (!text.empty()) fwtest::WriteText(Config(), text);
    ASSERT_EQ(fwcore_Open(Config().c_str()), 1);
  }
  std::string Config() const { return dir.Config(); }
  std::string ConfigText() const { return fwtest::ReadText(Config()); }

  TempDir dir{"fwhost"};
};

}  // namespace hosttest
