// rtc_test.cpp - the simulated clock's arithmetic and its local-time fields, on the virtual
// wall clock so that every second is exact.
#include "host_fixture.h"

namespace {

using hosttest::HostTest;
using hosttest::LocalSeconds;
using hosttest::RtcInit;
using hosttest::UseVirtual;

class RtcTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    UseVirtual(wall);
    OpenWith("");
  }
  // Moves the wall clock on by s seconds.
  void Wait(int64_t s) {
    wall += s;
    UseVirtual(wall);
  }
  int64_t wall = 1'600'000'000;
};

TEST_F(RtcTest, FirstInitStartsTheClockAtTheWallClockAndItRunsAtSpeedOne) {
  EXPECT_EQ(fwcore_GetRtcTime(), wall);  // never set: base 0 + (now - 0)
  Wait(-100);
  fwcore_Init(1);
  const int64_t started = wall;
  EXPECT_EQ(fwcore_GetRtcTime(), started);
  Wait(7);
  EXPECT_EQ(fwcore_GetRtcTime(), started + 7);
  fwcore_Init(1);  // a later init does not set the clock again
  EXPECT_EQ(fwcore_GetRtcTime(), started + 7);
}

TEST_F(RtcTest, BaseAndSpeedFromTheHost) {
  fwcore_Init(1);
  const int64_t base = LocalSeconds(2013, 2, 25, 12, 0, 0);
  RtcInit(base, 60);
  Wait(10);
  EXPECT_EQ(fwcore_GetRtcTime(), base + 600);
  EXPECT_EQ(hal_RtcMinute(), 10);
  EXPECT_EQ(hal_RtcScale(), 60);
  fwcore_Init(1);  // the speed returns to 1, the base stays
  EXPECT_EQ(hal_RtcScale(), 1);
  EXPECT_EQ(fwcore_GetRtcTime(), base + 10);
}

TEST_F(RtcTest, ChangingOnlyTheSpeedAppliesItToTheWholeTimeSinceTheSetting) {
  fwcore_Init(1);
  const int64_t base = LocalSeconds(2013, 2, 25, 12, 0, 0);
  RtcInit(base, 1);
  Wait(100);
  RtcInit(0, 10);
  EXPECT_EQ(fwcore_GetRtcTime(), base + 1000);  // 900 s forward at once
  RtcInit(-5, 0);                               // neither a base nor a speed
  EXPECT_EQ(fwcore_GetRtcTime(), base + 1000);
  EXPECT_EQ(hal_RtcScale(), 10);
}

TEST_F(RtcTest, SixtyFourBitBaseBeyond2038) {
  const int64_t base = LocalSeconds(2100, 1, 1, 0, 0, 0);
  RtcInit(base, 1);
  EXPECT_EQ(fwcore_GetRtcTime(), base);
  EXPECT_EQ(hal_RtcYear(), 100);
}

TEST_F(RtcTest, FieldsAreLocalTime) {
  struct Case {
    const char *zone;
    int64_t utc;
    int year, month, day, hour, minute, second;
  } const cases[] = {
      {"UTC", 1361793600, 13, 2, 25, 12, 0, 0},
      // Central European time: +1 in winter, +2 in summer.
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1361793600, 13, 2, 25, 13, 0, 0},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1372766400 + 59, 13, 7, 2, 14, 0, 59},
      {"UTC", 946684799, 255, 12, 31, 23, 59, 59},  // 1999: -1 cut to 8 bits
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.utc));
    hosttest::SetZone(c.zone);
    RtcInit(c.utc, 1);
    EXPECT_EQ(hal_RtcYear(), c.year);
    EXPECT_EQ(hal_RtcMonth(), c.month);
    EXPECT_EQ(hal_RtcDay(), c.day);
    EXPECT_EQ(hal_RtcHour(), c.hour);
    EXPECT_EQ(hal_RtcMinute(), c.minute);
    EXPECT_EQ(hal_RtcSecond(), c.second);
  }
}

TEST_F(RtcTest, FirmwareSetsDateAndTimeInLocalTimeWithCarries) {
  hosttest::SetZone("CET-1CEST,M3.5.0,M10.5.0/3");
  RtcInit(LocalSeconds(2013, 2, 25, 12, 34, 56), 1);
  hal_RtcSetDate(29, 2, 13);  // no 29 February in 2013
  EXPECT_EQ(fwcore_GetRtcTime(), LocalSeconds(2013, 3, 1, 12, 34, 56));
  Wait(4);
  EXPECT_EQ(fwcore_GetRtcTime(), LocalSeconds(2013, 3, 1, 12, 35, 0));
  hal_RtcSetTime(23, 59, 60);  // carries into the next day
  EXPECT_EQ(fwcore_GetRtcTime(), LocalSeconds(2013, 3, 2, 0, 0, 0));
  // Across the change to summer time the local fields are what the firmware set.
  hal_RtcSetDate(31, 3, 13);
  hal_RtcSetTime(12, 0, 0);
  EXPECT_EQ(hal_RtcHour(), 12);
  EXPECT_EQ(fwcore_GetRtcTime(), 1364724000);  // 10:00 UTC
}

}  // namespace
