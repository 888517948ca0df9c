// Day phases, main light and moon light through the panel and the PWM callback.
#include <gtest/gtest.h>

#include "e2e.h"

namespace e2e {
namespace {

TEST(DayPhaseE2E, PhaseLedsAndLightChangeAtTheFactoryBoundaryTimes) {
  struct Case {
    int hour, minute;
    const char *before, *after;  // phase lamps
    bool lightBefore, lightAfter;
  };
  // Each row starts in the state the previous one ends in, and the last leads back to the first,
  // so the four rows close the daily cycle.
  const Case cases[] = {
      {7, 30, "Night", "Morning", false, true},
      {9, 0, "Morning", "Day", true, false},
      {18, 0, "Day", "Evening", false, true},
      {22, 0, "Evening", "Night", true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.after);
    fwtest::FwHarness h(QuietConfig());
    h.raw[WATER] = Raw(260);
    const int64_t boundary = At(2013, 2, 25, c.hour, c.minute);
    h.SetClock(boundary - 25);
    ASSERT_TRUE(PowerOnToAuto(h));
    // The difference is 20 s. Taking off the time startup already used leaves the clock 5 s short
    // of the boundary, so the next 1 s watch ends before it.
    h.Advance((boundary - 5 - (boundary - 25)) * 1000 - h.Now());
    const LampTrace before = Watch(h, 1000);
    EXPECT_TRUE(before.On(c.before));
    EXPECT_TRUE(before.Off(c.after));
    EXPECT_EQ(before.Lit("Light") > 0.5, c.lightBefore);
    h.Advance(6000);  // the clock is read every two seconds
    const LampTrace after = Watch(h, 3200);
    EXPECT_TRUE(after.On(c.after));
    EXPECT_TRUE(after.Off(c.before));
    EXPECT_EQ(after.Lit("Light") > 0.5, c.lightAfter);
  }
}

TEST(DayPhaseE2E, LightStaysOffAllDayInSummerAndItsLedFlashes) {
  fwtest::FwHarness h(QuietConfig());
  h.raw[WATER] = Raw(260);
  h.SetClock(At(2013, 7, 15, 8, 0));
  ASSERT_TRUE(PowerOnToAuto(h));
  // The window must outlast the 3.1 s flash period to catch a 100 ms flash; one flash gives about
  // 0.03, between the two limits below.
  const LampTrace t = Watch(h, 3200);
  EXPECT_TRUE(t.On("Morning"));
  EXPECT_LT(t.Lit("Light"), 0.1);
  EXPECT_GT(t.Lit("Light"), 0.0) << "the suppressed light's LED flashes";
}

TEST(DayPhaseE2E, MoonLightRampsAtFivePerSecondAndGoesDarkInStop) {
  fwtest::FwHarness h(QuietConfig());
  h.raw[WATER] = Raw(260);
  h.SetClock(At(2013, 2, 25, 7, 27, 50));
  h.PowerOn(3000);
  h.Advance(253000);  // past 07:30 and the whole ramp from the night level to the morning's
  std::vector<fwtest::PwmEvent> moon;
  for (const auto &p : h.pwm) {
    // Zero duties are dropped so that index 0 is the first step up.
    if (p.channel == 0 && p.duty != 0) moon.push_back(p);
  }
  // Up from 0 to the night's 306 in 62 steps, then on to the morning's 918 in 123.
  ASSERT_EQ(moon.size(), 62u + 123u);
  EXPECT_EQ(moon[0].duty, 5);
  EXPECT_EQ(moon[61].duty, 306);
  EXPECT_EQ(moon[62].duty, 311);
  EXPECT_EQ(moon[183].duty, 916);
  EXPECT_EQ(moon[184].duty, 918);
  // 123 steps have 122 gaps of one second, hence 122000 ms give or take 100. The last step is only
  // 2, since 612 is not a multiple of 5.
  const int64_t rampMs = moon[184].ms - moon[62].ms;
  EXPECT_GE(rampMs, 121900);
  EXPECT_LE(rampMs, 122100);
  // Starts at 63 because the gap before entry 62 is the wait for 07:30, not a ramp step.
  for (size_t i = 63; i < moon.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(moon[i].ms - moon[i - 1].ms), 1000, 2) << i;
  }

  h.ClearRecords();
  h.Press(KEY_STOP);
  h.Advance(1500);
  ASSERT_FALSE(h.pwm.empty());
  EXPECT_EQ(h.pwm.back().channel, 0);
  EXPECT_EQ(h.pwm.back().duty, 0);
  EXPECT_EQ(h.pwm.size(), 1u) << "the host hears only the change";
  EXPECT_EQ(fwcore_GetPwmValue(0), 0);
  // Long enough for three more ramp steps, had stop not held the output at 0.
  h.Advance(3000);
  EXPECT_EQ(h.pwm.size(), 1u);
  h.Press(KEY_STOP);
  h.Advance(1200);
  ASSERT_GE(h.pwm.size(), 2u);
  // Entry 0 is still the drop to 0 recorded on entering stop.
  EXPECT_EQ(h.pwm[1].duty, 5) << "leaving stop ramps up from 0 again";
}

}  // namespace
}  // namespace e2e
