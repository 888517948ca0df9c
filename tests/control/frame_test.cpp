// Control pass frame: power-up, the key actions, the once-per-second work, the output
// composition, the relay image and the schedule helpers.
#include <climits>

#include "control_fixture.h"
#include "runtime/runtime.h"

namespace controltest {
namespace {

using Frame = ControlTest;

// Checks the control pass by writing the shared Control, ParamMirror, clock and OutputSlots
// globals directly, calling a routine and reading the same globals back. Parameters that power-up
// reads, such as the pins, the options and the automatic channels, have to be set before PowerUp
// or fw_ControlInit. Device seconds pass when a test raises secondElapsed, by hand or through
// Second, while the date and time of day are assigned. Most cases sit in tables whose loops put
// back the state that the previous row may have changed.
TEST(KeyToAction, OnlyChannelStopAndPauseKeysAct) {
  struct Case {
    int key;
    ControlAction action;
  };
  const Case cases[] = {
      {0, ACT_NONE},       {1, ACT_LIGHT_KEY},  {2, ACT_USER_KEY}, {3, ACT_HEATER_KEY},
      {4, ACT_FAN_KEY},    {5, ACT_FILTER_KEY}, {6, ACT_AIR_KEY},  {7, ACT_NONE},
      {8, ACT_NONE},       {9, ACT_NONE},       {10, ACT_NONE},    {11, ACT_STOP_KEY},
      {12, ACT_PAUSE_KEY}, {13, ACT_NONE},      {-1, ACT_NONE},    {255, ACT_NONE},
      {INT_MIN, ACT_NONE}, {INT_MAX, ACT_NONE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(fw_KeyToAction(c.key), c.action);
  }
}

TEST_F(Frame, PowerUpStartsInStartupModeWithEverythingOff) {
  // Every field gets a value that differs from its expected one, so the checks below prove that
  // fw_ControlInit writes it and did not merely find it cleared.
  Control.outputs = 0xFF;
  Control.holdMask = 0xFF;
  Control.heaterLock = 7;
  Control.userMode = USER_PERIODIC;
  Control.moonDuty = 500;
  // All eight bits ask for automatic control, yet the user channel's bit 1 is removed at power-up:
  // 0xFF becomes 0xFD.
  ParamMirror[EE_ID_DEVICE_CPU] = 0xFF;
  ParamMirror[EE_ID_ADAPTATION] = ADAPT_NEW_FISH;
  fw_ControlInit();
  EXPECT_EQ(Count(INFORM_MODE), 0) << "the startup mode is not reported";
  EXPECT_EQ(Control.mode, MODE_STARTUP);
  EXPECT_EQ(Control.modeTimer, 5);
  EXPECT_EQ(Control.outputs, 0);
  EXPECT_EQ(Control.holdMask, 0);
  EXPECT_EQ(Control.indicators, IND_PAUSE | IND_STOP);
  EXPECT_EQ(Control.indicatorBlink, IND_PAUSE | IND_STOP);
  EXPECT_EQ(Control.autoMask, 0xFD) << "the user channel is never automatic at power-up";
  EXPECT_EQ(Control.adaptation, ADAPT_NEW_FISH) << "an adaptation survives a restart";
  EXPECT_EQ(Control.heaterLock, 0);
  EXPECT_EQ(Control.userMode, USER_MANUAL);
  EXPECT_EQ(Control.moonDuty, 0);
  EXPECT_EQ(Control.phase, PHASE_NIGHT);
  EXPECT_FALSE(Control.summer);
  // The factory pins: light 2, user 5, heater 3, fan 4, filter 6, air 7.
  const uint8_t relays[RELAY_CHANNELS] = {0x04, 0x20, 0x08, 0x10, 0x40, 0x80};
  // Each mask is 1 shifted left by the channel's pin number, so the light on pin 2 gives 0x04 and
  // the air pump on pin 7 gives 0x80. The index is the channel's position, not its pin.
  for (int i = 0; i < RELAY_CHANNELS; ++i) EXPECT_EQ(Control.relayMask[i], relays[i]) << i;
}

TEST_F(Frame, PowerUpClearsUnusedAlarmAndServiceBitsButNotTheLatchedCode) {
  // 0x7001 has bits 0, 12, 13 and 14 set and comes back as 0x1001, so bits 13 and 14 are the ones
  // dropped. In the service code bits 9 to 14 go and bit 0 stays. The latched code keeps its bits
  // 13 and 14.
  ParamMirror[EE_ID_ALARM_CODE] = 0x7001;
  ParamMirror[EE_ID_SERVICE_CODE] = 0x7E01;
  ParamMirror[EE_ID_LATCH_ALARM_CODE] = 0x6001;
  ParamMirror[EE_ID_OPTIONS] |= 1;  // service dates already initialised
  PowerUp();
  EXPECT_EQ(ParamMirror[EE_ID_ALARM_CODE], 0x1001);
  EXPECT_EQ(ParamMirror[EE_ID_SERVICE_CODE], 0x0001);
  EXPECT_EQ(ParamMirror[EE_ID_LATCH_ALARM_CODE], 0x6001);
}

TEST_F(Frame, PowerUpResetsOutputLinkAlarmAndTheSensorAlarmOfAManualHeater) {
  struct Case {
    const char *name;
    uint16_t deviceCpu;
    bool sensorAlarmKept;
  };
  // The two values differ in bit 2, the heater: 0x3D has it automatic, 0x39 manual. The
  // output-link alarm goes in both rows, the sensor alarm just in the manual one, and the live and
  // latched codes are treated alike.
  const Case cases[] = {
      {"automatic heater", 0x3D, true},
      {"manual heater", 0x39, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const uint16_t raised = AlarmMask(ALARM_WATER_SENSOR) | AlarmMask(ALARM_OUTPUT_LINK);
    ParamMirror[EE_ID_ALARM_CODE] = raised;
    ParamMirror[EE_ID_LATCH_ALARM_CODE] = raised;
    ParamMirror[EE_ID_DEVICE_CPU] = c.deviceCpu;
    PowerUp();
    const uint16_t expected = c.sensorAlarmKept ? AlarmMask(ALARM_WATER_SENSOR) : 0;
    EXPECT_EQ(ParamMirror[EE_ID_ALARM_CODE], expected);
    EXPECT_EQ(ParamMirror[EE_ID_LATCH_ALARM_CODE], expected);
  }
}

TEST_F(Frame, FirstPowerUpClearsEveryServiceItemOnceAndMarksTheDatesInitialised) {
  ASSERT_FALSE(fw_ParamBit(EE_ID_OPTIONS, 0));
  // Called directly because PowerUp empties the records, and the service reports of this first
  // initialisation are what the test counts.
  fw_ControlInit();
  EXPECT_EQ(Count(INFORM_SERVICE), SERVICE_ITEMS);
  EXPECT_TRUE(fw_ParamBit(EE_ID_OPTIONS, 0));
  ClearRecords();
  // The second initialisation finds options bit 0 set in the mirror by the first one and therefore
  // skips the service items.
  fw_ControlInit();
  EXPECT_EQ(Count(INFORM_SERVICE), 0);
}

TEST_F(Frame, ChannelsSharingARelayNumberShareItsBit) {
  ParamMirror[EE_ID_LIGHT_PIN] = 3;
  ParamMirror[EE_ID_HEATER_PIN] = 3;
  PowerUp();
  struct Case {
    ChannelSet outputs;
    uint8_t image;
  };
  // Pin 3 gives both channels the mask 0x08. The masks are combined with OR, so light and heater
  // together still give 0x08, and light with air gives 0x08 | 0x80 = 0x88.
  const Case cases[] = {
      {0, 0},
      {CH_LIGHT, 0x08},
      {CH_HEATER, 0x08},
      {CH_LIGHT | CH_HEATER, 0x08},
      {CH_LIGHT | CH_AIR, 0x88},
      {CH_SENSOR1 | CH_SENSOR2, 0},  // sensor bits drive no relay
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(static_cast<int>(c.outputs));
    fw_SetOutputs(c.outputs, false);
    EXPECT_EQ(fw_RelayImage(), c.image);
    EXPECT_EQ(OutputSlots[0].value, c.image);
  }
}

TEST_F(Frame, RelayNumberBeyondTheRelayByteDrivesNoRelay) {
  ParamMirror[EE_ID_FAN_PIN] = 0xFFFF;  // not reachable through the store; still harmless
  PowerUp();
  // Index 3 is the fan. Pin 0xFFFF lies outside bits 0 to 7, so the mask is 0 and switching the
  // fan on adds nothing to the relay image.
  EXPECT_EQ(Control.relayMask[3], 0);
}

TEST_F(Frame, SetOutputsRequestsTheBeepOnlyForAChangeButAlwaysRewritesTheSlot) {
  PowerUp();
  fw_SetOutputs(CH_FILTER, false);
  EXPECT_EQ(Control.beepRequests & BEEP_REQ_OUTPUTS, BEEP_REQ_OUTPUTS);
  Control.beepRequests = 0;
  // A wrong value is planted so that the second, identical call can be seen to write the slot
  // again: the filter on pin 6 must bring back 0x40 although the outputs did not change.
  OutputSlots[0].value = 0xAA;
  OutputSlots[0].confirmed = 0;
  fw_SetOutputs(CH_FILTER, false);
  EXPECT_EQ(Control.beepRequests, 0);
  EXPECT_EQ(OutputSlots[0].value, 0x40);
  EXPECT_EQ(OutputSlots[0].confirmed, 0) << "storing leaves the confirmation alone";
}

TEST_F(Frame, OutputsAreSavedWithAllEightBitsOnlyWhenAsked) {
  PowerUp();
  fw_SetOutputs(CH_HEATER, false);
  EXPECT_EQ(ParamMirror[EE_ID_DEVICE_STATE], 0);
  EXPECT_EQ(WritesOf(EE_ID_DEVICE_STATE), 0);
  fw_SetOutputs(CH_HEATER | CH_SENSOR1, true);
  EXPECT_EQ(ParamMirror[EE_ID_DEVICE_STATE], CH_HEATER | CH_SENSOR1);
  EXPECT_EQ(WritesOf(EE_ID_DEVICE_STATE), 1);
  // A toggle has no save argument and still stores its result. The heater bit flips off, the
  // sensor bit stays, and the mirror follows Control.outputs.
  fw_ToggleOutputs(CH_HEATER);
  EXPECT_EQ(Control.outputs, CH_SENSOR1);
  EXPECT_EQ(ParamMirror[EE_ID_DEVICE_STATE], CH_SENSOR1);
}

TEST_F(Frame, ComposeMovesOnlyFreeAutomaticChannels) {
  PowerUp();  // autoMask 0x3D: every channel but the user channel
  Control.outputs = CH_USER | CH_FAN;
  Control.holdMask = CH_FAN | CH_AIR;
  Control.demand = CH_LIGHT | CH_AIR;
  // The channels free to move are autoMask without holdMask, 0x3D & ~0x28 = 0x15. Outputs 0x0A
  // keep their bits outside that set and take the demand 0x21 inside it, which gives 0x0B.
  fw_ComposeOutputs();
  // Light follows its demand; the held fan and air and the manual user channel stay.
  EXPECT_EQ(Control.outputs, CH_LIGHT | CH_USER | CH_FAN);
  // With nothing held, all of 0x3D may move: the fan drops out, the air pump comes on, and the
  // user channel stays because it is outside autoMask.
  Control.holdMask = 0;
  fw_ComposeOutputs();
  EXPECT_EQ(Control.outputs, CH_LIGHT | CH_USER | CH_AIR);
  EXPECT_EQ(WritesOf(EE_ID_DEVICE_STATE), 0) << "recomposition is not saved";
}

TEST_F(Frame, ComposeKeepsTheManualUserChannelOnWhileItIsToBeRestored) {
  PowerUp();
  Control.userRestore = true;
  fw_ComposeOutputs();
  EXPECT_EQ(Control.outputs & CH_USER, CH_USER);
  // The user bit set by the first composition has to go, or it could pass for a restored one in
  // the timed case.
  Control.outputs = 0;
  Control.userMode = USER_TIMED;
  fw_ComposeOutputs();
  EXPECT_EQ(Control.outputs & CH_USER, 0) << "only a manual user channel is restored";
}

TEST_F(Frame, OneSecondCountsDownEveryRunningCountdown) {
  PowerUp();
  Control.modeTimer = 0;
  Control.fanRunLeft = 3;
  // The starting values cover the edges: 1 must reach 0 in this second, and 0 must stay 0 instead
  // of going below it.
  Control.airRunLeft = 1;
  Control.heaterLock = 60;
  Control.input1Lock = 1;
  Control.input2Lock = 0;
  Control.beepHoldoff = 300;
  Control.userRunLeft = 2;
  Control.linkRetryLeft = 0;
  Control.secondElapsed.store(1);
  EXPECT_EQ(fw_ControlSecond(), ACT_NONE);
  EXPECT_EQ(Control.secondElapsed.load(), 0);
  EXPECT_EQ(Control.fanRunLeft, 2);
  EXPECT_EQ(Control.airRunLeft, 0);
  EXPECT_EQ(Control.heaterLock, 59);
  EXPECT_EQ(Control.input1Lock, 0);
  EXPECT_EQ(Control.input2Lock, 0) << "a countdown at 0 stays there";
  EXPECT_EQ(Control.beepHoldoff, 299);
  EXPECT_EQ(Control.userRunLeft, 1);
  EXPECT_EQ(Control.linkRetryLeft, 0);
  EXPECT_EQ(Control.hourSeconds, 1);
  // Without the tick's flag nothing moves.
  EXPECT_EQ(fw_ControlSecond(), ACT_NONE);
  EXPECT_EQ(Control.fanRunLeft, 2);
  EXPECT_EQ(Control.hourSeconds, 1);
}

TEST_F(Frame, ModeTimerRunsOutExactlyOnce) {
  PowerUp();
  Control.modeTimer = 2;
  int timerActions = 0;
  // The timer goes from 2 to 1 to 0 and reports its action on reaching 0. The remaining three
  // seconds find it at 0 and must report nothing, or the mode action would repeat every second.
  for (int s = 0; s < 5; ++s) {
    Control.secondElapsed.store(1);
    if (fw_ControlSecond() == ACT_MODE_TIMER) ++timerActions;
  }
  EXPECT_EQ(timerActions, 1);
  EXPECT_EQ(Control.modeTimer, 0);
}

TEST_F(Frame, HourlyStepCountsServiceHoursUpTo49AndRecomputesSummer) {
  struct Case {
    uint16_t before;
    uint16_t after;
  };
  // A count of 0 means not counting and stays 0. From 1 the hours go up by one until 49, and a
  // value already at or above 49 is left alone.
  const Case cases[] = {{0, 0}, {1, 2}, {47, 48}, {48, 49}, {49, 49}, {1000, 1000}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.before);
    PowerUp();
    // The July date is set after PowerUp, so summer is still false until the hourly step works it
    // out.
    ClockDate = Date(2013, 7, 1);
    Control.modeTimer = 0;
    Control.serviceHours = c.before;
    // The first second makes this 3599 and must not trigger the hour. The second one completes
    // 3600, which wraps the counter to 0 and runs the hourly step.
    Control.hourSeconds = 3598;
    Control.secondElapsed.store(1);
    fw_ControlSecond();
    EXPECT_EQ(Control.serviceHours, c.before) << "not yet an hour";
    EXPECT_FALSE(Control.summer);
    Control.secondElapsed.store(1);
    fw_ControlSecond();
    EXPECT_EQ(Control.hourSeconds, 0);
    EXPECT_EQ(Control.serviceHours, c.after);
    EXPECT_TRUE(Control.summer);
  }
}

TEST_F(Frame, KeyPressedWhenTheModeTimerRunsOutIsLost) {
  PowerUpToAuto();
  fw_EnterPause(0, 30);
  // 29 of the 30 seconds leave the timer at 1, so its expiry and the stop key meet in the next
  // pass. A pass acts on one of them, and the key is not kept for later.
  Seconds(29);
  ASSERT_EQ(Control.mode, MODE_PAUSE);
  ClearRecords();
  Second(KEY_STOP);  // the timer's action wins: automatic mode, not stop
  EXPECT_EQ(Control.mode, MODE_AUTO);
  EXPECT_EQ(Count(INFORM_MODE, MODE_STOP), 0);
}

TEST_F(Frame, DemandChangeInAKeyPassIsNotSeenLater) {
  PowerUpToAuto();  // 12:00, the day phase: the light is off
  ASSERT_EQ(Control.outputs & CH_LIGHT, 0);
  // The morning phase wants the light in the same pass as a filter override.
  ClockTime = Time(8, 0);
  // The pass updates the demand but acts on the key instead of the change. Later passes compare
  // with the demand already stored, find no difference and so do not recompose the outputs.
  Pass(KEY_FILTER);
  ASSERT_EQ(Control.mode, MODE_PAUSE);
  EXPECT_EQ(Control.demand & CH_LIGHT, CH_LIGHT);
  EXPECT_EQ(Control.outputs & CH_LIGHT, 0);
  for (int i = 0; i < 10; ++i) Pass();
  EXPECT_EQ(Control.outputs & CH_LIGHT, 0) << "the change is not handed on later";
  ClockTime = Time(9, 0);  // the day phase drops the light: a new change
  Pass();
  ClockTime = Time(8, 0);
  Pass();
  // The override holds the filter alone, so the light is free to follow its demand even while the
  // pause lasts.
  EXPECT_EQ(Control.outputs & CH_LIGHT, CH_LIGHT);
}

TEST_F(Frame, EveryPassWritesBothIndicatorGroups) {
  PowerUpToAuto();
  Display.buffer[POS_GROUP_A].store(0xEE);
  Display.buffer[POS_GROUP_B].store(0xEE);
  Control.outputBlink = 0;
  ASSERT_EQ(Control.indicatorBlink, 0);
  Pass();
  EXPECT_EQ(Display.buffer[POS_GROUP_A].load(), Control.outputs);
  EXPECT_EQ(Display.buffer[POS_GROUP_B].load(), Control.indicators);
}

TEST_F(Frame, DueDateAndTimeOfDayAreTestedSeparately) {
  ParamMirror[EE_ID_FAN_DATE] = Date(2013, 3, 10);
  ParamMirror[EE_ID_FAN_TIME] = Time(11, 0);
  struct Case {
    const char *name;
    PackedDate date;
    PackedTime time;
    bool due;
  };
  // Both tests must hold: the date reached and the time of day reached. A start set for 10 March
  // at 11:00 is therefore not due on 1 April at 9:00 and waits until 11:00 that day.
  const Case cases[] = {
      {"day before, after the time", Date(2013, 3, 9), Time(23, 59), false},
      {"the day, before the time", Date(2013, 3, 10), Time(10, 59), false},
      {"the day, at the time", Date(2013, 3, 10), Time(11, 0), true},
      {"a later day, before the time", Date(2013, 4, 1), Time(9, 0), false},
      {"a later day, after the time", Date(2013, 4, 1), Time(11, 30), true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ClockDate = c.date;
    ClockTime = c.time;
    EXPECT_EQ(fw_IsDue(EE_ID_FAN_DATE, EE_ID_FAN_TIME), c.due);
  }
}

TEST_F(Frame, NextStartIsNowPlusPeriodPlusTheRunInWholeMinutes) {
  struct Case {
    const char *name;
    PackedDate today;
    PackedTime now;
    uint16_t period;
    uint16_t extra;
    PackedDate date;
    PackedTime time;
  };
  // The period is a packed time and the extra is in minutes. Minutes must carry at 60, since 10:50
  // plus 17 is 11:07 and not 10:67, and hours at 24: 22:30 plus 4:00 plus 1 gives 02:31 on the
  // next day, here in the next month.
  const Case cases[] = {
      {"same day", Date(2013, 6, 1), Time(10, 50), Time(4, 0), 2, Date(2013, 6, 1), Time(14, 52)},
      {"minutes carry into the hour", Date(2013, 6, 1), Time(10, 50), Time(0, 0), 17,
       Date(2013, 6, 1), Time(11, 7)},
      {"past midnight", Date(2013, 6, 30), Time(22, 30), Time(4, 0), 1, Date(2013, 7, 1),
       Time(2, 31)},
      {"extra past midnight", Date(2013, 6, 30), Time(23, 50), Time(0, 0), 17, Date(2013, 7, 1),
       Time(0, 7)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ClockDate = c.today;
    ClockTime = c.now;
    fw_ScheduleNext(EE_ID_FAN_DATE, EE_ID_FAN_TIME, c.period, c.extra);
    EXPECT_EQ(ParamMirror[EE_ID_FAN_DATE], c.date);
    EXPECT_EQ(ParamMirror[EE_ID_FAN_TIME], c.time);
  }
}

TEST_F(Frame, RefusedNextDateKeepsTheOldDateButTakesTheNewTime) {
  ParamMirror[EE_ID_FAN_DATE] = 0;
  ClockDate = Date(2013, 2, 25);  // before the parameter's minimum of 2013-05-31
  ClockTime = Time(20, 0);
  // 20:00 plus 4:00 plus 1 minute is 00:01 on 26 February, still below the minimum date. Date and
  // time are stored separately, so the refusal of one does not stop the other.
  fw_ScheduleNext(EE_ID_FAN_DATE, EE_ID_FAN_TIME, Time(4, 0), 1);
  EXPECT_EQ(ParamMirror[EE_ID_FAN_DATE], 0);
  EXPECT_EQ(ParamMirror[EE_ID_FAN_TIME], Time(0, 1));
}

}  // namespace
}  // namespace controltest
