// Clock: readings every two device seconds, the lost clock (counter, alarms, write-back
// of the last good date) and setting the clock.
#include "control/control.h"
#include "data_fixture.h"
#include "fw_harness.h"
#include "fwcore.h"
#include "time_split.h"

namespace datatest {
namespace {

// The parameters are loaded before the clock is initialised, and the records are cleared last, so
// a test sees only the traffic it causes itself. Each test starts with no good date known and with
// a countdown of 0, so its first step reads at once.
class ClockTest : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    const int64_t wall = fwtest::LocalSeconds(2013, 2, 25, 12, 0, 0);
    fwtest::UseVirtualClock(wall);
    Load(DefaultImage());
    fw_ParamLoadAll();
    EXPECT_FALSE(fw_ClockInit());
    ClearRecords();
  }

  // The simulated clock stands still at this local time (the virtual wall clock does not
  // move outside a virtual run).
  void SetRtc(int year, int month, int day, int hour, int minute, int second) {
    const int64_t t = fwtest::LocalSeconds(year, month, day, hour, minute, second);
    fwtest::RtcInit(t, 1);
  }

  // Lets the two device seconds of the countdown pass.
  void PassTwoSeconds() { ClockReadCountdown.store(0); }

  // Looks at the mirror, not at the EEPROM image.
  bool AlarmBit(int param, int bit) const { return (ParamMirror[param] >> bit) & 1; }
};

TEST_F(ClockTest, ReadingPacksDateAndTime) {
  SetRtc(2013, 2, 23, 11, 5, 42);
  fw_ClockStep();
  // The top four bits hold the year less 2010, the next four the month and the low byte the day:
  // 2013-02-23 gives 3, 2 and 0x17. The time has the hour in the high byte and the minute in the
  // low one; the 42 seconds are dropped.
  EXPECT_EQ(ClockDate, 0x3217);
  EXPECT_EQ(ClockTime, 0x0B05);
  EXPECT_EQ(ClockReadCountdown.load(), 2);
}

TEST_F(ClockTest, ReadsAtMostOnceEveryTwoSeconds) {
  SetRtc(2013, 2, 23, 11, 5, 42);
  fw_ClockStep();
  SetRtc(2013, 2, 23, 11, 6, 0);
  // The first reading left the countdown at 2, so this step must not pick up 11:06.
  fw_ClockStep();
  EXPECT_EQ(ClockTime, 0x0B05);
  ClockReadCountdown.store(1);
  fw_ClockStep();
  EXPECT_EQ(ClockTime, 0x0B05);
  PassTwoSeconds();
  fw_ClockStep();
  EXPECT_EQ(ClockTime, 0x0B06);
}

TEST_F(ClockTest, YearsAreTakenAsLostOnlyUpTo2010) {
  struct Case {
    const char *name;
    int year;
    bool lost;
    PackedDate date;  // when not lost
  };
  // The year field has four bits: 2025 gives 15, and 2026 gives 16, which wraps to 0. The 2026 row
  // is still not lost, so the decision has to rest on the full year, not on the packed field,
  // where 2010 and 2026 look alike.
  const Case cases[] = {
      {"2000", 2000, true, 0},
      {"2009", 2009, true, 0},
      {"2010", 2010, true, 0},
      {"2011", 2011, false, 0x1304},
      {"2025", 2025, false, 0xF304},
      {"2026 wraps to 2010", 2026, false, 0x0304},
      {"2027 wraps to 2011", 2027, false, 0x1304},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the countdown of 2 left by one row would hold back the reading of the next.
    fw_ClockInit();
    ParamMirror[EE_ID_CLOCK_STOP_COUNTER] = 0;
    SetRtc(c.year, 3, 4, 8, 30, 0);
    fw_ClockStep();
    EXPECT_EQ(ParamMirror[EE_ID_CLOCK_STOP_COUNTER], c.lost ? 1 : 0);
    EXPECT_EQ(AlarmBit(EE_ID_ALARM_CODE, ALARM_CLOCK_STOPPED), c.lost);
    EXPECT_EQ(ClockDate, c.date);
    EXPECT_EQ(ClockTime, c.lost ? 0 : 0x081E);
  }
}

TEST_F(ClockTest, LostClockIsCountedAlarmedAndPutBackToTheLastGoodDate) {
  SetRtc(2013, 2, 23, 11, 5, 42);
  fw_ClockStep();
  ClearRecords();

  // The 17 seconds differ from the 42 of the good reading, so the check of the written-back time
  // can tell which seconds were used.
  SetRtc(2010, 6, 1, 7, 0, 17);
  PassTwoSeconds();
  fw_ClockStep();

  EXPECT_EQ(ParamMirror[EE_ID_CLOCK_STOP_COUNTER], 1);
  EXPECT_EQ(ImageParam(EeImage(), EE_ID_CLOCK_STOP_COUNTER), 1);
  EXPECT_TRUE(AlarmBit(EE_ID_ALARM_CODE, ALARM_CLOCK_STOPPED));
  EXPECT_TRUE(AlarmBit(EE_ID_LATCH_ALARM_CODE, ALARM_CLOCK_STOPPED));
  EXPECT_EQ(ClockDate, 0x3217);
  EXPECT_EQ(ClockTime, 0x0B05);
  // Written back with the seconds just read.
  EXPECT_EQ(fwcore_GetRtcTime(), fwtest::LocalSeconds(2013, 2, 23, 11, 5, 17));
  EXPECT_EQ(ClockReadCountdown.load(), 2);

  // The next reading is good again: alarm 2 clears, its latch stays.
  PassTwoSeconds();
  // No new time is set before this step: it reads the date that the previous step wrote back.
  fw_ClockStep();
  EXPECT_FALSE(AlarmBit(EE_ID_ALARM_CODE, ALARM_CLOCK_STOPPED));
  EXPECT_TRUE(AlarmBit(EE_ID_LATCH_ALARM_CODE, ALARM_CLOCK_STOPPED));
  EXPECT_EQ(ParamMirror[EE_ID_CLOCK_STOP_COUNTER], 1);
}

TEST_F(ClockTest, LostClockWithoutAGoodDateKeepsCountingAndLeavesTheClock) {
  SetRtc(2000, 1, 1, 0, 0, 5);
  for (int reading = 1; reading <= 3; ++reading) {
    PassTwoSeconds();
    fw_ClockStep();
    EXPECT_EQ(ParamMirror[EE_ID_CLOCK_STOP_COUNTER], reading);
  }
  EXPECT_EQ(ClockDate, 0);
  EXPECT_EQ(ClockTime, 0);
  EXPECT_EQ(fwcore_GetRtcTime(), fwtest::LocalSeconds(2000, 1, 1, 0, 0, 5));
}

TEST_F(ClockTest, StopCounterStopsAtItsMaximum) {
  // The set itself writes the EEPROM, so the records are cleared after it; the loop at the end
  // then sees only writes of the clock step.
  ASSERT_TRUE(fw_ParamSet(EE_ID_CLOCK_STOP_COUNTER, 0x7FFF, 0));
  ClearRecords();
  SetRtc(2010, 6, 1, 7, 0, 0);
  fw_ClockStep();
  EXPECT_EQ(ParamMirror[EE_ID_CLOCK_STOP_COUNTER], 0x7FFF);
  EXPECT_TRUE(AlarmBit(EE_ID_ALARM_CODE, ALARM_CLOCK_STOPPED));
  // Parameter i lies at bytes 2 * i and 2 * i + 1, so half the address gives its index.
  for (const Access &w : writes) EXPECT_NE(w.address / 2, EE_ID_CLOCK_STOP_COUNTER);
}

TEST_F(ClockTest, EveryReadingClearsAlarm8AndReportsTheAlarmCode) {
  ParamMirror[EE_ID_ALARM_CODE] = 1u << ALARM_CLOCK_RESET;
  SetRtc(2013, 2, 23, 11, 5, 42);
  fw_ClockStep();
  EXPECT_FALSE(AlarmBit(EE_ID_ALARM_CODE, ALARM_CLOCK_RESET));
  // One report for alarm 8 and one for alarm 2, also when nothing changes.
  PassTwoSeconds();
  fw_ClockStep();
  int alarmReports = 0;
  for (const Inform &i : informs) alarmReports += i.code == INFORM_ALARM;
  EXPECT_EQ(alarmReports, 4);
  // Between readings nothing is reported.
  fw_ClockStep();
  // Counts the whole list again: a total still at 4, two for each of the two readings, means this
  // step added none.
  alarmReports = 0;
  for (const Inform &i : informs) alarmReports += i.code == INFORM_ALARM;
  EXPECT_EQ(alarmReports, 4);
}

TEST_F(ClockTest, SetWritesTheClockAndTakesEffectAtOnce) {
  SetRtc(2013, 2, 23, 11, 5, 42);
  fw_ClockSet(0x351F, 0x0900, 0);
  EXPECT_EQ(ClockDate, 0x351F);
  EXPECT_EQ(ClockTime, 0x0900);
  EXPECT_EQ(ClockReadCountdown.load(), 2);
  EXPECT_EQ(fwcore_GetRtcTime(), fwtest::LocalSeconds(2013, 5, 31, 9, 0, 0));
}

TEST_F(ClockTest, InitForgetsTheCurrentDateAndReadsAtTheNextStep) {
  SetRtc(2013, 2, 23, 11, 5, 42);
  fw_ClockStep();
  EXPECT_FALSE(fw_ClockInit());
  EXPECT_EQ(ClockDate, 0);
  EXPECT_EQ(ClockTime, 0);
  // A countdown of 0 makes the next step read without waiting out the two seconds.
  EXPECT_EQ(ClockReadCountdown.load(), 0);
  fw_ClockStep();
  EXPECT_EQ(ClockDate, 0x3217);
}

}  // namespace
}  // namespace datatest
