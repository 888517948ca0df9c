// beeper_test.cpp - the beeper: which reasons sound, the square wave on port 0 bit 5, and
// how a new or empty request meets a running beep.
#include <vector>

#include "data/data.h"
#include "runtime_fixture.h"

namespace rttest {
namespace {

class BeeperTest : public RuntimeTest {
 protected:
  // Runs beeper ticks and returns the levels written to the beeper pin.
  std::vector<int> BeepTicks(int count) {
    ClearRecords();
    for (int i = 0; i < count; ++i) fw_BeepTick();
    std::vector<int> levels;
    for (const PortWrite &w : WritesOf(0)) {
      EXPECT_EQ(w.mask, 0x20);
      levels.push_back((w.value & 0x20) != 0 ? 1 : 0);
    }
    return levels;
  }
};

TEST_F(BeeperTest, BeepStartsOnlyForAnEnabledReasonAndANonzeroDuration) {
  struct Case {
    const char *name;
    uint16_t options;
    uint16_t duration;
    uint8_t reason;
    uint16_t countdown;
  };
  const Case cases[] = {
      {"interface beep enabled", 0x0083, 10, 1, 10},
      {"interface beep disabled", 0x0081, 10, 1, 0},
      {"power-up beep", 0x0001, 500, 0, 500},
      {"stop reminder", 0x0080, 2000, 7, 2000},
      {"zero duration", 0x00FF, 0, 3, 0},
      {"reason beyond the eight bits", 0xFFFF, 10, 8, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Beeper.countdown.store(0);
    ParamMirror[EE_ID_BEEPER_OPT] = c.options;
    fw_BeepStart(c.duration, c.reason);
    EXPECT_EQ(Beeper.countdown.load(), c.countdown);
    EXPECT_EQ(fw_BeepIdle(), c.countdown == 0);
  }
}

TEST_F(BeeperTest, TenTickBeepTogglesThePinAndEndsLow) {
  ParamMirror[EE_ID_BEEPER_OPT] = 0x83;
  fw_BeepStart(10, 1);
  const std::vector<int> levels = BeepTicks(9);
  EXPECT_EQ(levels, (std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0, 1}));
  EXPECT_FALSE(fw_BeepIdle());
  EXPECT_EQ(BeepTicks(5), (std::vector<int>{0}));  // the tenth tick ends it, low
  EXPECT_TRUE(fw_BeepIdle());
  EXPECT_EQ(fwcore_GetPortBit(0, 5), 0);
}

TEST_F(BeeperTest, DisabledReasonLeavesThePinQuiet) {
  ParamMirror[EE_ID_BEEPER_OPT] = 0x81;
  fw_BeepStart(10, 1);
  EXPECT_TRUE(BeepTicks(20).empty());
}

TEST_F(BeeperTest, ZeroDurationLeavesARunningBeepAndANewOneReplacesIt) {
  ParamMirror[EE_ID_BEEPER_OPT] = 0x03;
  fw_BeepStart(500, 0);
  BeepTicks(100);
  fw_BeepStart(0, 1);
  EXPECT_EQ(Beeper.countdown.load(), 400);
  fw_BeepStart(10, 1);
  EXPECT_EQ(BeepTicks(10).size(), 10u);
  EXPECT_TRUE(fw_BeepIdle());
}

TEST_F(BeeperTest, OneTickBeepOnlyWritesTheLowLevel) {
  ParamMirror[EE_ID_BEEPER_OPT] = 0x01;
  fwcore_SetPortBit(0, 5, 1, 0);  // the pin was left high
  fw_BeepStart(1, 0);
  EXPECT_EQ(BeepTicks(3), (std::vector<int>{0}));
}

}  // namespace
}  // namespace rttest
