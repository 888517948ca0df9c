// End to end: the firmware's clock reader against the simulated clock: a lost clock is
// counted, alarmed and, once a good date was seen, put back.
#include <gtest/gtest.h>

#include "fw_harness.h"
#include "time_split.h"

namespace {

constexpr int ALARM_CODE = 74;
constexpr int LATCH_ALARM_CODE = 75;
constexpr int CLOCK_STOP_COUNTER = 93;
constexpr int ALARM_CLOCK_STOPPED_BIT = 2;

bool Bit(int value, int bit) { return (value >> bit) & 1; }

TEST(ClockE2E, ClockAt2010RaisesAlarm2AndCountsEveryReading) {
  fwtest::FwHarness h;
  h.SetClock(fwtest::LocalSeconds(2010, 6, 1, 12, 0, 0));
  h.PowerOn(4000);
  EXPECT_TRUE(Bit(h.EeParam(ALARM_CODE), ALARM_CLOCK_STOPPED_BIT));
  EXPECT_TRUE(Bit(h.EeParam(LATCH_ALARM_CODE), ALARM_CLOCK_STOPPED_BIT));
  bool reported = false;
  for (const fwtest::InformEvent &e : h.informs) {
    if (e.code == 2 && Bit(e.value, ALARM_CLOCK_STOPPED_BIT)) reported = true;
  }
  EXPECT_TRUE(reported);

  const int before = h.EeParam(CLOCK_STOP_COUNTER);
  EXPECT_GE(before, 1);
  h.Advance(10000);
  // One reading every two device seconds, and no good date to go back to.
  EXPECT_NEAR(h.EeParam(CLOCK_STOP_COUNTER) - before, 5, 1);
  EXPECT_LT(fwcore_GetRtcTime(), fwtest::LocalSeconds(2011, 1, 1));
}

TEST(ClockE2E, LostClockIsPutBackToTheLastGoodDate) {
  fwtest::FwHarness h;  // clock at 2013-02-25 12:00:00
  h.PowerOn(5000);
  ASSERT_EQ(h.EeParam(CLOCK_STOP_COUNTER), 0);
  const int64_t lost = fwtest::LocalSeconds(2010, 6, 1, 7, 0, 0);
  fwtest::RtcInit(lost, 1);
  h.Advance(3000);

  const int64_t now = fwcore_GetRtcTime();
  EXPECT_GE(now, fwtest::LocalSeconds(2013, 2, 25, 12, 0, 0));
  EXPECT_LE(now, fwtest::LocalSeconds(2013, 2, 25, 12, 0, 10));
  EXPECT_EQ(h.EeParam(CLOCK_STOP_COUNTER), 1);
  // The next reading was good: the alarm stands no more, its latch remains.
  EXPECT_FALSE(Bit(h.EeParam(ALARM_CODE), ALARM_CLOCK_STOPPED_BIT));
  EXPECT_TRUE(Bit(h.EeParam(LATCH_ALARM_CODE), ALARM_CLOCK_STOPPED_BIT));
}

}  // namespace
