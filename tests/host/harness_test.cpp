// harness_test.cpp - the virtual-time test host on the real firmware: runs are repeatable
// to the port write, and stopping and starting again leaves nothing behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fw_harness.h"

namespace {

// Plays the same power-on, key press and wait twice on fresh harnesses and compares what each run
// recorded: port writes, informs, EEPROM writes, text and clock. A second test powers one harness
// off and on to show that the image reaches the configuration text and is still there afterwards.
struct Record {
  std::vector<fwtest::PortEvent> ports;
  std::vector<fwtest::InformEvent> informs;
  std::vector<fwtest::EeEvent> eeWrites;
  std::string text;
  int64_t rtc;
};

Record RunOnce() {
  fwtest::FwHarness h;
  h.recordPorts = true;
  h.PowerOn(4000);
  h.Press(3);
  h.Advance(800);
  // Everything is copied out, clock included, while the harness is still alive; it is destroyed on
  // return.
  Record r{h.ports, h.informs, h.eeWrites, h.Text(), fwcore_GetRtcTime()};
  return r;
}

bool SamePorts(const std::vector<fwtest::PortEvent> &a, const std::vector<fwtest::PortEvent> &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].ms != b[i].ms || a[i].port != b[i].port || a[i].value != b[i].value ||
        a[i].mask != b[i].mask) {
      return false;
    }
  }
  return true;
}

TEST(Harness, VirtualRunsOfTheFirmwareAreRepeatableToThePortWrite) {
  const Record a = RunOnce();
  const Record b = RunOnce();
  // Without this, two runs that recorded nothing would pass as identical.
  EXPECT_FALSE(a.ports.empty());
  EXPECT_TRUE(SamePorts(a.ports, b.ports));
  // Fatal on a mismatch, because the loop below indexes both vectors by a's size.
  ASSERT_EQ(a.informs.size(), b.informs.size());
  for (size_t i = 0; i < a.informs.size(); ++i) {
    EXPECT_EQ(a.informs[i].ms, b.informs[i].ms);
    EXPECT_EQ(a.informs[i].code, b.informs[i].code);
    EXPECT_EQ(a.informs[i].value, b.informs[i].value);
  }
  EXPECT_EQ(a.eeWrites.size(), b.eeWrites.size());
  EXPECT_EQ(a.text, b.text);
  EXPECT_EQ(a.rtc, b.rtc);
  EXPECT_EQ(a.rtc, fwtest::LocalSeconds(2013, 2, 25, 12, 0, 5));
}

TEST(Harness, PowerOffSavesTheImageAndASecondPowerOnLoadsIt) {
  fwtest::FwHarness h;
  h.PowerOn(3500);
  h.PowerOff();
  const std::string saved = h.ReadConfig();
  EXPECT_NE(saved.find("[EEProm]"), std::string::npos);
  // Read after the power-off, so the second power-on has a value to reproduce.
  const int version = h.EeByte(0);
  h.PowerOn(3500);
  EXPECT_EQ(h.EeByte(0), version);
  h.PowerOff();
}

}  // namespace
