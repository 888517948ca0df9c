// Fan, air pump and filter: periodic starts, night rules, key runs, thermostat and alarm runs.
#include "control_fixture.h"

namespace controltest {
namespace {

// Both periodic starts are set to the base fixture's own clock, June 10 at 12:00, so a test that
// changes nothing finds the fan and the air pump due in its first pass. The values must be written
// after ControllerTest::SetUp(), which reloads the whole parameter table.
class FanTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    ParamMirror[EE_ID_FAN_DATE] = Date(2013, 6, 10);
    ParamMirror[EE_ID_FAN_TIME] = Time(12, 0);
    ParamMirror[EE_ID_AIR_DATE] = Date(2013, 6, 10);
    ParamMirror[EE_ID_AIR_TIME] = Time(12, 0);
  }
  // One pass of the three controllers with a fresh demand.
  ChannelSet Pass() {
    // This Pass() hides the one in ControlTest and bypasses fw_ControlPass(): no second elapses,
    // so run times do not count down, and the phase stays as the test set it. The demand is
    // emptied so that the returned bits belong to this call.
    Control.demand = 0;
    fw_FanStep();
    fw_AirStep();
    fw_FilterStep();
    return Control.demand;
  }
};

// The next start is the clock time plus the period plus the run time rounded up to whole minutes.
// 990 s is 16.5 minutes and counts as 17, so 12:00 + 4:00 + 0:17 gives 16:17; 12:00 + 12:50 + 0:01
// passes midnight and gives 00:51 with the date moved on by one day.
TEST_F(FanTest, DueStartRunsTheWorkTimeAndSchedulesPeriodPlusRunMinutes) {
  struct Case {
    const char *name;
    uint16_t period, workTime;
    PackedDate nextDate;
    PackedTime nextTime;
  };
  const Case cases[] = {
      {"period 00:00, 60 s: every minute", Time(0, 0), 60, Date(2013, 6, 10), Time(12, 1)},
      {"61 s pushes the start by two minutes", Time(0, 0), 61, Date(2013, 6, 10), Time(12, 2)},
      {"04:00 and 990 s", Time(4, 0), 990, Date(2013, 6, 10), Time(16, 17)},
      {"12:50 across midnight", Time(12, 50), 60, Date(2013, 6, 11), Time(0, 51)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ParamMirror[EE_ID_FAN_PERIOD] = c.period;
    ParamMirror[EE_ID_FAN_WORK_TIME] = c.workTime;
    ParamMirror[EE_ID_FAN_DATE] = Date(2013, 6, 10);
    // The start is half an hour overdue, yet the expected times count from the clock's 12:00 and
    // not from 11:30.
    ParamMirror[EE_ID_FAN_TIME] = Time(11, 30);
    Control.fanRunLeft = 0;
    EXPECT_TRUE(Pass() & CH_FAN);
    EXPECT_EQ(Control.fanRunLeft, c.workTime);
    EXPECT_EQ(ParamMirror[EE_ID_FAN_DATE], c.nextDate);
    EXPECT_EQ(ParamMirror[EE_ID_FAN_TIME], c.nextTime);
  }
}

TEST_F(FanTest, RunGoesOnUntilItsTimeRunsOut) {
  // The start is moved to 13:00, so the demand depends on the remaining run time alone.
  ParamMirror[EE_ID_FAN_TIME] = Time(13, 0);
  Control.fanRunLeft = 2;
  EXPECT_TRUE(Pass() & CH_FAN);
  Control.fanRunLeft = 0;
  EXPECT_FALSE(Pass() & CH_FAN);
}

// Date and time are compared separately. June 1 has long passed on June 10, but the start still
// waits for 12:30; comparing date and time as one moment would start the fan at 12:00.
TEST_F(FanTest, FanWaitsForTheTimeOfDayWhenItsDateHasPassed) {
  ParamMirror[EE_ID_FAN_DATE] = Date(2013, 6, 1);
  ParamMirror[EE_ID_FAN_TIME] = Time(12, 30);
  EXPECT_FALSE(Pass() & CH_FAN);
  ClockTime = Time(12, 30);
  EXPECT_TRUE(Pass() & CH_FAN);
}

TEST_F(FanTest, NightStartIsSkippedAndRescheduledUnlessNightRunsAreAllowed) {
  struct Case {
    const char *name;
    uint8_t phase;
    bool nightOption;  // EE_ID_OPTIONS bit 5 for the fan, bit 3 for the air pump
    bool runs;
  };
  const Case cases[] = {
      {"day", PHASE_DAY, false, true},
      {"night", PHASE_NIGHT, false, false},
      {"night with the night option", PHASE_NIGHT, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case moved both starts ahead, so they have to be made due again.
    ParamMirror[EE_ID_FAN_TIME] = Time(12, 0);
    ParamMirror[EE_ID_AIR_TIME] = Time(12, 0);
    // 0x0028 is bits 3 and 5 together, so both night options are cleared and then set as a pair.
    uint16_t options = static_cast<uint16_t>(ParamMirror[EE_ID_OPTIONS] & ~0x0028u);
    if (c.nightOption) options |= 0x0028;
    ParamMirror[EE_ID_OPTIONS] = options;
    Control.phase = c.phase;
    Control.fanRunLeft = 0;
    Control.airRunLeft = 0;
    const ChannelSet demand = Pass();
    EXPECT_EQ((demand & CH_FAN) != 0, c.runs);
    EXPECT_EQ((demand & CH_AIR) != 0, c.runs);
    EXPECT_EQ(Control.fanRunLeft, c.runs ? 60 : 0);
    EXPECT_EQ(Control.airRunLeft, c.runs ? 300 : 0);
    // The skipped start moves on exactly like a performed one, run minutes included: 12:00 + 4:00
    // + 0:01 for the fan and 12:00 + 2:00 + 0:05 for the air pump.
    EXPECT_EQ(ParamMirror[EE_ID_FAN_TIME], Time(16, 1));
    EXPECT_EQ(ParamMirror[EE_ID_AIR_TIME], Time(14, 5));
  }
}

// The skip withholds the demand but leaves the remaining 30 s untouched. It also moves the starts
// to 16:01 and 14:05, so the second pass finds nothing due and the old run takes effect again.
TEST_F(FanTest, SkippedNightStartDropsARunningRunForThatPassOnly) {
  Control.phase = PHASE_NIGHT;
  Control.fanRunLeft = 30;
  Control.airRunLeft = 30;
  ChannelSet demand = Pass();  // both starts fall due now and are skipped
  EXPECT_FALSE(demand & CH_FAN);
  EXPECT_FALSE(demand & CH_AIR);
  EXPECT_EQ(Control.fanRunLeft, 30);
  EXPECT_EQ(Control.airRunLeft, 30);
  demand = Pass();  // the next start lies hours ahead: the run goes on
  EXPECT_TRUE(demand & CH_FAN);
  EXPECT_TRUE(demand & CH_AIR);
}

// A request overrides the night rule, is consumed by the pass, and reschedules from the key press,
// not from the planned 23:30. 23:00 + 4:01 gives 03:01 and 23:00 + 2:05 gives 01:05, both on the
// next day.
TEST_F(FanTest, KeyRequestStartsARunAtNightAndMovesTheNextStart) {
  Control.phase = PHASE_NIGHT;
  ClockTime = Time(23, 0);
  ParamMirror[EE_ID_FAN_TIME] = Time(23, 30);
  ParamMirror[EE_ID_AIR_TIME] = Time(23, 30);
  Control.fanRequest = true;
  Control.airRequest = true;
  const ChannelSet demand = Pass();
  EXPECT_TRUE(demand & CH_FAN);
  EXPECT_TRUE(demand & CH_AIR);
  EXPECT_FALSE(Control.fanRequest);
  EXPECT_FALSE(Control.airRequest);
  EXPECT_EQ(ParamMirror[EE_ID_FAN_DATE], Date(2013, 6, 11));
  EXPECT_EQ(ParamMirror[EE_ID_FAN_TIME], Time(3, 1));
  EXPECT_EQ(ParamMirror[EE_ID_AIR_DATE], Date(2013, 6, 11));
  EXPECT_EQ(ParamMirror[EE_ID_AIR_TIME], Time(1, 5));
}

// The threshold of 28.0 degrees is inclusive. In the option values 0x17 has bit 2 set and bit 3
// clear; 0x13 clears bit 2 to turn the thermostat off, and 0x1F adds bit 3 to allow it at night.
TEST_F(FanTest, ThermostatHoldsTheFanAndReloadsItsRunTime) {
  struct Case {
    const char *name;
    TempTenths water;
    uint8_t phase;
    uint16_t options2;
    uint8_t adaptation;
    bool thermo;
  };
  const Case cases[] = {
      {"at the threshold", 280, PHASE_DAY, 0x17, ADAPT_OFF, true},
      {"just below", 279, PHASE_DAY, 0x17, ADAPT_OFF, false},
      {"thermostat off", 300, PHASE_DAY, 0x13, ADAPT_OFF, false},
      {"night without bit 3", 300, PHASE_NIGHT, 0x17, ADAPT_OFF, false},
      {"night with bit 3", 300, PHASE_NIGHT, 0x1F, ADAPT_OFF, true},
      {"ill-fish adaptation", 300, PHASE_DAY, 0x17, ADAPT_ILL_FISH, false},
      {"new-fish adaptation", 300, PHASE_DAY, 0x17, ADAPT_NEW_FISH, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ParamMirror[EE_ID_FAN_TIME] = Time(13, 0);  // no periodic start now
    ParamMirror[EE_ID_OPTIONS_2] = c.options2;
    Control.phase = c.phase;
    Control.adaptation = c.adaptation;
    // 5 serves as a marker: it survives when the thermostat is idle and becomes the full 60 s work
    // time when it holds the fan, so the fan has a fresh run time left when the thermostat lets
    // go.
    Control.fanRunLeft = 5;
    SetWater(c.water);
    Pass();
    EXPECT_EQ(Control.fanThermo, c.thermo);
    EXPECT_EQ(Control.fanRunLeft, c.thermo ? 60 : 5);
  }
}

// Bit 4 enables the alarm run and bit 5 extends it to the night: 0x07 lacks bit 4, and 0x37 is
// 0x17 plus bit 5. With no start due and no run time left, the demand comes from the alarm alone,
// and unlike the fan's thermostat it loads no run time.
TEST_F(FanTest, AirPumpRunsWhileTheWaterIsTooHotWithoutTouchingItsRunTime) {
  struct Case {
    const char *name;
    bool hot;
    uint8_t phase;
    uint16_t options2;
    bool runs;
  };
  const Case cases[] = {
      {"hot by day", true, PHASE_DAY, 0x17, true},
      {"not hot", false, PHASE_DAY, 0x17, false},
      {"option bit 4 clear", true, PHASE_DAY, 0x07, false},
      {"hot at night", true, PHASE_NIGHT, 0x17, false},
      {"hot at night with bit 5", true, PHASE_NIGHT, 0x37, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ParamMirror[EE_ID_AIR_TIME] = Time(13, 0);
    ParamMirror[EE_ID_OPTIONS_2] = c.options2;
    ParamMirror[EE_ID_ALARM_CODE] = c.hot ? 1u << ALARM_WATER_HOT : 0;
    Control.phase = c.phase;
    Control.airRunLeft = 0;
    EXPECT_EQ((Pass() & CH_AIR) != 0, c.runs);
    EXPECT_EQ(Control.airAlarmRun, c.runs);
    EXPECT_EQ(Control.airRunLeft, 0);
  }
}

// 0x15 is 0x17 without bit 1. The first three rows begin with the blink bit opposite to the
// expected result, which proves that automatic mode both sets and clears it; the two stop-mode
// rows expect the bit exactly as it was.
TEST_F(FanTest, FilterRestsAtNightOnlyWithOptionBit1ClearAndFlashesInAutomaticMode) {
  struct Case {
    const char *name;
    uint16_t options2;
    uint8_t phase;
    uint8_t mode;
    bool blinkBefore;
    bool runs;
    bool blinkAfter;
  };
  const Case cases[] = {
      {"night, filter also at night", 0x17, PHASE_NIGHT, MODE_AUTO, true, true, false},
      {"night rest in automatic mode flashes", 0x15, PHASE_NIGHT, MODE_AUTO, false, false, true},
      {"morning ends the flashing", 0x15, PHASE_MORNING, MODE_AUTO, true, true, false},
      {"evening", 0x15, PHASE_EVENING, MODE_AUTO, false, true, false},
      {"stop mode leaves the blink bit at night", 0x15, PHASE_NIGHT, MODE_STOP, false, false,
       false},
      {"stop mode leaves the blink bit by day", 0x15, PHASE_DAY, MODE_STOP, true, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ParamMirror[EE_ID_OPTIONS_2] = c.options2;
    Control.phase = c.phase;
    Control.mode = c.mode;
    Control.outputBlink = c.blinkBefore ? CH_FILTER : 0;
    Control.demand = 0;
    fw_FilterStep();
    EXPECT_EQ((Control.demand & CH_FILTER) != 0, c.runs);
    EXPECT_EQ((Control.outputBlink & CH_FILTER) != 0, c.blinkAfter);
  }
}

// Only the time part of the new start is stored: 20:00 + 4:01 gives 00:01, while the date stays 0.
// A date of 0 counts as passed, and 21:00 is later than 00:01, so the fan falls due again and
// moves to 01:01. The air pump's date in June lies ahead, so it has no start here.
TEST_F(FanTest, RefusedDateBeforeTheMinimumMakesTheStartDueInEveryPassUntilMidnight) {
  ClockDate = Date(2013, 2, 25);
  ClockTime = Time(20, 0);
  Control.phase = PHASE_EVENING;
  ParamMirror[EE_ID_FAN_DATE] = 0;  // after a load with the default date
  ParamMirror[EE_ID_FAN_TIME] = Time(11, 0);
  Pass();
  EXPECT_EQ(ParamMirror[EE_ID_FAN_DATE], 0);  // 2013-02-26 is refused
  EXPECT_EQ(ParamMirror[EE_ID_FAN_TIME], Time(0, 1));
  ClockTime = Time(21, 0);
  Control.fanRunLeft = 0;
  EXPECT_TRUE(Pass() & CH_FAN);  // due again
  EXPECT_EQ(Control.fanRunLeft, 60);
  EXPECT_EQ(ParamMirror[EE_ID_FAN_TIME], Time(1, 1));
  // The clock date stays the same; the time alone, 00:00 against 01:01, stops the start.
  ClockTime = Time(0, 0);  // after midnight the time of day is below the new start
  Control.fanRunLeft = 0;
  EXPECT_FALSE(Pass() & CH_FAN);
}

}  // namespace
}  // namespace controltest
