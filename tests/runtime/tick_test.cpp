// tick_test.cpp - the timer tick: the order of its work, the multiplexer and flasher
// dividers, and the slow and second dividers at each speed factor.
#include <vector>

#include "control/control.h"
#include "data/data.h"
#include "fwcore.h"
#include "runtime/fw_testing.h"
#include "runtime_fixture.h"

namespace rttest {
namespace {

class TickTest : public RuntimeTest {};

TEST_F(TickTest, SlowStepAndDeviceSecondFollowTheSpeedFactor) {
  struct Case {
    int speed;
    int ticksPerSlowStep;
    int ticksPerSecond;
  };
  // Both dividers are divided by the speed, so seconds pass faster than the factor alone.
  const Case cases[] = {
      {1, 100, 1000}, {2, 50, 250}, {3, 33, 99}, {4, 25, 50}, {5, 20, 40},
      {10, 10, 10},   {50, 2, 2},   {100, 1, 1}, {250, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.speed);
    fw_RuntimeResetForTest();
    SetSpeed(c.speed);
    TempBus.delay.store(250);
    Control.secondElapsed.store(0);
    std::vector<int> secondTicks;
    std::vector<int> slowTicks;
    for (int tick = 1; tick <= 3 * c.ticksPerSecond; ++tick) {
      const uint8_t delayBefore = TempBus.delay.load();
      fw_TimerTick();
      if (TempBus.delay.load() != delayBefore) slowTicks.push_back(tick);
      if (Control.secondElapsed.exchange(0) != 0) secondTicks.push_back(tick);
    }
    EXPECT_EQ(secondTicks,
              (std::vector<int>{c.ticksPerSecond, 2 * c.ticksPerSecond, 3 * c.ticksPerSecond}));
    ASSERT_FALSE(slowTicks.empty());
    EXPECT_EQ(slowTicks.front(), c.ticksPerSlowStep);
    EXPECT_EQ(slowTicks.size(), static_cast<size_t>(3 * c.ticksPerSecond / c.ticksPerSlowStep));
  }
}

TEST_F(TickTest, DeviceSecondRunsTheClockReadingCountdownDownToZeroOnly) {
  SetSpeed(10);
  ClockReadCountdown.store(2);
  for (int i = 0; i < 10; ++i) fw_TimerTick();
  EXPECT_EQ(ClockReadCountdown.load(), 1);
  for (int i = 0; i < 20; ++i) fw_TimerTick();
  EXPECT_EQ(ClockReadCountdown.load(), 0);
}

TEST_F(TickTest, EveryTickMultiplexesOnePositionWhateverTheSpeed) {
  SetSpeed(100);
  const std::vector<Latch> latches = Ticks(12);
  ASSERT_EQ(latches.size(), 12u);
  for (size_t i = 0; i < latches.size(); ++i) EXPECT_EQ(latches[i].position, int(i % 6));
}

TEST_F(TickTest, FlasherStepsEveryHundredTicksWhateverTheSpeed) {
  SetSpeed(10);
  fw_InitIndicators();
  // Flasher 1 starts with a countdown of 1: its first step darkens group A's keep-on
  // phase, the next one restores it.
  for (int i = 0; i < 99; ++i) fw_TimerTick();
  EXPECT_EQ(Display.keepOnA.load(), 1);
  fw_TimerTick();
  EXPECT_EQ(Display.keepOnA.load(), 0);
  for (int i = 0; i < 99; ++i) fw_TimerTick();
  EXPECT_EQ(Display.keepOnA.load(), 0);
  fw_TimerTick();
  EXPECT_EQ(Display.keepOnA.load(), 1);
}

TEST_F(TickTest, BeeperRunsBeforeTheMultiplexer) {
  ParamMirror[EE_ID_BEEPER_OPT] = 0x01;
  fw_BeepStart(500, 0);
  Ticks(1);
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(ports[0].port, 0);
  EXPECT_EQ(ports[1].port, 2);
}

}  // namespace
}  // namespace rttest
