// Alarm codes and latching, the alarm LED, sensor inputs, beep pacing and the output link.
#include "control_fixture.h"

namespace controltest {
namespace {

using AlarmTest = ControllerTest;

// Checks the alarm codes, the alarm LED, the sensor inputs, the beeper and the output link by
// calling the firmware's step functions directly. The tests set up global records such as
// ParamMirror and Control, make one or more calls, then read the same records back together with
// the informer events and EEPROM writes that were logged. Because the state is global, the
// table-driven tests set the fields that matter again for each case. The steps are linked through
// those fields: the LED and input steps leave bits in beepRequests, which the beep step consumes.
uint16_t Code() { return ParamMirror[EE_ID_ALARM_CODE]; }
uint16_t Latch() { return ParamMirror[EE_ID_LATCH_ALARM_CODE]; }

// ---- fw_AlarmSet ----

TEST_F(AlarmTest, RaiseLatchesOnlyInAutomaticModeWhenHowIsTwo) {
  struct Case {
    const char *name;
    uint8_t how;
    uint8_t mode;
    bool latched;
  };
  const Case cases[] = {
      {"how 1 in automatic mode", ALARM_RAISE_LATCH, MODE_AUTO, true},
      {"how 1 in pause mode", ALARM_RAISE_LATCH, MODE_PAUSE, true},
      {"how 1 in startup mode", ALARM_RAISE_LATCH, MODE_STARTUP, true},
      {"how 2 in automatic mode", ALARM_RAISE_AUTO_LATCH, MODE_AUTO, true},
      {"how 2 in pause mode", ALARM_RAISE_AUTO_LATCH, MODE_PAUSE, false},
      {"how 2 in stop mode", ALARM_RAISE_AUTO_LATCH, MODE_STOP, false},
      {"how 2 in startup mode", ALARM_RAISE_AUTO_LATCH, MODE_STARTUP, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Another alarm already stands, so the result shows that raising adds a bit and keeps the
    // rest: 0x0100 with bit 0 gives 0x0101.
    ParamMirror[EE_ID_ALARM_CODE] = 0x0100;
    ParamMirror[EE_ID_LATCH_ALARM_CODE] = 0;
    Control.mode = c.mode;
    // Drops the events of the previous case; the check below expects exactly one.
    ClearRecords();
    fw_AlarmSet(ALARM_WATER_COLD, c.how);
    EXPECT_EQ(Code(), 0x0101);
    EXPECT_EQ(Latch(), c.latched ? 0x0001 : 0x0000);
    EXPECT_EQ(InformValues(INFORM_ALARM), std::vector<int>{0x0101});
  }
}

TEST_F(AlarmTest, ClearLeavesTheLatchedBitAndInformsEvenWithoutChange) {
  // Bits 0 and 1 stand and bit 1 is also latched. Clearing bit 1 takes the code from 3 to 1, while
  // the latch keeps its 2.
  ParamMirror[EE_ID_ALARM_CODE] = 0x0003;
  ParamMirror[EE_ID_LATCH_ALARM_CODE] = 0x0002;
  fw_AlarmSet(ALARM_WATER_HOT, ALARM_CLEAR);
  EXPECT_EQ(Code(), 0x0001);
  EXPECT_EQ(Latch(), 0x0002);
  fw_AlarmSet(ALARM_WATER_HOT, ALARM_CLEAR);
  EXPECT_EQ(InformValues(INFORM_ALARM), (std::vector<int>{0x0001, 0x0001}));
  // Only the first clear changed the code: one two-byte write of EE_ID_ALARM_CODE.
  EXPECT_EQ(EeWriteAddresses(), (std::vector<int>{2 * EE_ID_ALARM_CODE, 2 * EE_ID_ALARM_CODE + 1}));
}

TEST_F(AlarmTest, RaisingAStandingAlarmAgainWritesNothing) {
  fw_AlarmSet(ALARM_WATER_COLD, ALARM_RAISE_AUTO_LATCH);
  // Forgets the first raise, so that the counts below belong to the repeated one alone.
  ClearRecords();
  fw_AlarmSet(ALARM_WATER_COLD, ALARM_RAISE_AUTO_LATCH);
  EXPECT_EQ(EeWrites(), 0);
  EXPECT_EQ(InformValues(INFORM_ALARM), std::vector<int>{0x0001});
}

TEST_F(AlarmTest, BitsOutsideTheCodeChangeNothingButStillInform) {
  ParamMirror[EE_ID_ALARM_CODE] = 0x0004;
  fw_AlarmSet(15, ALARM_RAISE_LATCH);  // 0x8004 is beyond the code's range: refused
  fw_AlarmSet(40, ALARM_RAISE_LATCH);  // no such bit at all
  fw_AlarmReset(40);
  EXPECT_EQ(Code(), 0x0004);
  EXPECT_EQ(Latch(), 0);
  EXPECT_EQ(EeWrites(), 0);
  // One event for each of the three calls, each carrying the unchanged code 4, even for a bit that
  // does not exist.
  EXPECT_EQ(InformValues(INFORM_ALARM), (std::vector<int>{4, 4, 4}));
}

// ---- fw_AlarmReset ----

TEST_F(AlarmTest, ResetClearsBothCodesAndTheClockAlarmsTheirCounters) {
  struct Case {
    const char *name;
    uint8_t bit;
    uint16_t code, latch, resetCounter, stopCounter;
  };
  const Case cases[] = {
      {"alarm 0", 0, 0x1106, 0x0106, 7, 9},
      {"alarm 2 zeroes the stop counter", 2, 0x1103, 0x0103, 7, 0},
      {"alarm 8 zeroes the reset counter", 8, 0x1007, 0x0007, 0, 9},
      {"all alarms and both counters", ALARM_RESET_ALL, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Bits 0, 1, 2, 8 and 12 stand, and all but bit 12 are latched. Resetting alarm 8 therefore
    // leaves 0x1007 and 0x0007, and resetting alarm 2 leaves 0x1103 and 0x0103.
    ParamMirror[EE_ID_ALARM_CODE] = 0x1107;
    ParamMirror[EE_ID_LATCH_ALARM_CODE] = 0x0107;
    // Two different nonzero values, so that zeroing the wrong counter would show.
    ParamMirror[EE_ID_CLOCK_RESET_COUNTER] = 7;
    ParamMirror[EE_ID_CLOCK_STOP_COUNTER] = 9;
    ClearRecords();
    fw_AlarmReset(c.bit);
    EXPECT_EQ(Code(), c.code);
    EXPECT_EQ(Latch(), c.latch);
    EXPECT_EQ(ParamMirror[EE_ID_CLOCK_RESET_COUNTER], c.resetCounter);
    EXPECT_EQ(ParamMirror[EE_ID_CLOCK_STOP_COUNTER], c.stopCounter);
    EXPECT_EQ(InformValues(INFORM_ALARM), std::vector<int>{c.code});
  }
}

TEST_F(AlarmTest, ResetAllWritesLatchThenCodeThenResetThenStopCounter) {
  // All four values start nonzero, because a parameter that does not change is not written and
  // would be absent from the list.
  ParamMirror[EE_ID_ALARM_CODE] = 1;
  ParamMirror[EE_ID_LATCH_ALARM_CODE] = 1;
  ParamMirror[EE_ID_CLOCK_RESET_COUNTER] = 1;
  ParamMirror[EE_ID_CLOCK_STOP_COUNTER] = 1;
  fw_AlarmReset(ALARM_RESET_ALL);
  // A parameter is a two-byte word at twice its index, so each one appears as two consecutive
  // addresses.
  const std::vector<int> expected = {
      2 * EE_ID_LATCH_ALARM_CODE,    2 * EE_ID_LATCH_ALARM_CODE + 1,
      2 * EE_ID_ALARM_CODE,          2 * EE_ID_ALARM_CODE + 1,
      2 * EE_ID_CLOCK_RESET_COUNTER, 2 * EE_ID_CLOCK_RESET_COUNTER + 1,
      2 * EE_ID_CLOCK_STOP_COUNTER,  2 * EE_ID_CLOCK_STOP_COUNTER + 1};
  EXPECT_EQ(EeWriteAddresses(), expected);
}

// ---- fw_AlarmIndicatorStep ----

TEST_F(AlarmTest, AlarmLedSteadyWhileAnAlarmStandsBlinkingWhenOnlyLatched) {
  struct Case {
    const char *name;
    uint16_t code, latch;
    bool lit, blinking, beep;
  };
  const Case cases[] = {
      {"nothing", 0, 0, false, false, false},
      {"standing and latched", 1, 1, true, false, true},
      {"standing, not latched", 1, 0, true, false, true},
      {"only latched", 0, 1, true, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ParamMirror[EE_ID_ALARM_CODE] = c.code;
    ParamMirror[EE_ID_LATCH_ALARM_CODE] = c.latch;
    // A foreign indicator bit is set to prove that the step touches only its own: lit gives 0x01 |
    // 0x40 = 0x41, dark gives 0x01 again.
    Control.indicators = 0x01;
    Control.indicatorBlink = c.blinking ? 0x00 : IND_ALARM;  // the step must rewrite it
    Control.beepRequests = 0;
    fw_AlarmIndicatorStep();
    EXPECT_EQ(Control.indicators, c.lit ? 0x41 : 0x01);
    EXPECT_EQ(Control.indicatorBlink, c.blinking ? IND_ALARM : 0);
    // Only a standing alarm asks for the beep; one that is merely latched blinks in silence.
    EXPECT_EQ(Control.beepRequests, c.beep ? BEEP_REQ_ALARM : 0);
  }
}

TEST_F(AlarmTest, MidnightClearsAllAlarmsOncePerMinuteOnlyWhenOptionBit13IsClear) {
  ParamMirror[EE_ID_OPTIONS] &= static_cast<uint16_t>(~(1u << 13));
  ParamMirror[EE_ID_LATCH_ALARM_CODE] = 0x0005;
  ParamMirror[EE_ID_CLOCK_STOP_COUNTER] = 3;
  ParamMirror[EE_ID_CLOCK_RESET_COUNTER] = 4;
  // A minute before midnight the same step must leave the latch alone.
  ClockTime = Time(23, 59);
  fw_AlarmIndicatorStep();
  EXPECT_EQ(Latch(), 0x0005);

  ClockTime = Time(0, 0);
  fw_AlarmIndicatorStep();
  EXPECT_EQ(Latch(), 0);
  EXPECT_EQ(ParamMirror[EE_ID_CLOCK_STOP_COUNTER], 0);
  EXPECT_EQ(ParamMirror[EE_ID_CLOCK_RESET_COUNTER], 0);
  // The latched code lit the LED in the step at 23:59; the step that clears the codes also puts it
  // out.
  EXPECT_FALSE(Control.indicators & IND_ALARM);

  // Raised later in the same minute: stays.
  fw_AlarmSet(ALARM_WATER_COLD, ALARM_RAISE_LATCH);
  fw_AlarmIndicatorStep();
  EXPECT_EQ(Code(), 1);

  // The next midnight clears again.
  ClockTime = Time(0, 1);
  // A step outside the midnight minute is needed here. Without it the next 00:00 would still count
  // as the minute already dealt with, and the alarm would stay.
  fw_AlarmIndicatorStep();
  ClockTime = Time(0, 0);
  fw_AlarmIndicatorStep();
  EXPECT_EQ(Code(), 0);
  EXPECT_EQ(Latch(), 0);
}

TEST_F(AlarmTest, MidnightKeepsAlarmsWithOptionBit13Set) {
  ParamMirror[EE_ID_LATCH_ALARM_CODE] = 0x0005;
  ParamMirror[EE_ID_CLOCK_STOP_COUNTER] = 3;
  ClockTime = Time(0, 0);
  fw_AlarmIndicatorStep();
  EXPECT_EQ(Latch(), 0x0005);
  EXPECT_EQ(ParamMirror[EE_ID_CLOCK_STOP_COUNTER], 3);
  // The minute is marked as dealt with even though the option kept the alarms.
  EXPECT_TRUE(Control.midnightDone);
  EXPECT_TRUE(InformValues(INFORM_ALARM).empty());
}

// ---- fw_SensorInputStep ----

TEST_F(AlarmTest, SensorInputsFollowTheHostAnswerThroughTheInversionOptions) {
  struct Case {
    const char *name;
    int answer;
    bool invert1, invert2;
    bool active1, active2;
  };
  const Case cases[] = {
      {"default inversion, answer 0: both active", 0, true, true, true, true},
      {"default inversion, answer 3: both inactive", 3, true, true, false, false},
      {"default inversion, answer 1: input 2 active", 1, true, true, false, true},
      {"no inversion, answer 1: input 1 active", 1, false, false, true, false},
      {"input 2 inverted only, answer 0", 0, false, true, false, true},
      {"higher answer bits ignored", 0xFC, false, false, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with both inputs inactive and unlocked, as a set lock would hold back the
    // change under test.
    Control.input1State = false;
    Control.input2State = false;
    Control.input1Lock = 0;
    Control.input2Lock = 0;
    // An unrelated output is on, to show that the step changes only the two sensor bits.
    Control.outputs = CH_HEATER;
    Control.beepRequests = 0;
    // Removes both inversion bits, 8 and 9, so that each case sets exactly the ones it names.
    uint16_t options = static_cast<uint16_t>(ParamMirror[EE_ID_OPTIONS] & ~0x0300u);
    if (c.invert1) options |= 0x0100;
    if (c.invert2) options |= 0x0200;
    ParamMirror[EE_ID_OPTIONS] = options;
    sensorInputs = c.answer;
    fw_SensorInputStep();
    // Bit 0 of the answer belongs to input 1 and bit 1 to input 2, and an inverted input is active
    // at 0. Answer 1 with both inverted thus leaves input 1 inactive and makes input 2 active.
    EXPECT_EQ(Control.input1State, c.active1);
    EXPECT_EQ(Control.input2State, c.active2);
    const int expectedOutputs =
        CH_HEATER | (c.active1 ? CH_SENSOR1 : 0) | (c.active2 ? CH_SENSOR2 : 0);
    EXPECT_EQ(Control.outputs, expectedOutputs);
    const int expectedBeeps = (c.active1 ? BEEP_REQ_INPUT1 : 0) | (c.active2 ? BEEP_REQ_INPUT2 : 0);
    EXPECT_EQ(Control.beepRequests, expectedBeeps);
  }
}

TEST_F(AlarmTest, SensorInputAcceptsOneChangePerSecondAndTheAlarmFollowsAcceptedChanges) {
  ParamMirror[EE_ID_OPTIONS] |= 1u << 10;  // alarm 5 on input 1
  sensorInputs = 2;                        // input 1 active (inverted), input 2 inactive
  fw_SensorInputStep();
  EXPECT_TRUE(Control.input1State);
  EXPECT_EQ(Control.input1Lock, 1);
  EXPECT_EQ(Code(), 1u << ALARM_INPUT1);
  EXPECT_EQ(Latch(), 1u << ALARM_INPUT1);

  // Inactive again before the next second: not accepted, the alarm stays.
  sensorInputs = 3;
  fw_SensorInputStep();
  EXPECT_TRUE(Control.input1State);
  // The refused change does not renew or release the lock.
  EXPECT_EQ(Control.input1Lock, 1);
  EXPECT_EQ(Code(), 1u << ALARM_INPUT1);

  // After the second step has run the lock out, the change is taken.
  Control.input1Lock = 0;
  fw_SensorInputStep();
  EXPECT_FALSE(Control.input1State);
  EXPECT_EQ(Control.input1Lock, 1);
  EXPECT_EQ(Code(), 0);
  // Accepting the inactive input clears the standing alarm, but its latched bit remains.
  EXPECT_EQ(Latch(), 1u << ALARM_INPUT1);
  EXPECT_FALSE(Control.outputs & CH_SENSOR1);

  // An unchanged input leaves the lock to run out.
  Control.input1Lock = 0;
  fw_SensorInputStep();
  EXPECT_EQ(Control.input1Lock, 0);
}

TEST_F(AlarmTest, SensorInputTwoRaisesAlarm6WithoutLatchOutsideAutomaticMode) {
  ParamMirror[EE_ID_OPTIONS] |= 1u << 11;
  Control.mode = MODE_STOP;
  sensorInputs = 1;  // input 2 active
  fw_SensorInputStep();
  EXPECT_EQ(Code(), 1u << ALARM_INPUT2);
  // Outside automatic mode the alarm stands without being latched, as a raise with
  // ALARM_RAISE_AUTO_LATCH does.
  EXPECT_EQ(Latch(), 0);
}

TEST_F(AlarmTest, SensorInputsRaiseNoAlarmWithoutTheirOptionBits) {
  // With the default inversion this makes both inputs active, so only the missing option bits keep
  // the alarms quiet.
  sensorInputs = 0;
  fw_SensorInputStep();
  EXPECT_EQ(Code(), 0);
  EXPECT_TRUE(InformValues(INFORM_ALARM).empty());
}

// ---- fw_BeepStep ----

TEST_F(AlarmTest, BeepRequestsSoundByPriorityWithTheirLengthAndReason) {
  struct Case {
    const char *name;
    uint8_t requests;
    uint16_t holdoff;
    uint16_t ticks;  // 0: no beep
    int reason;
    uint16_t holdoffAfter;
  };
  // Bit 7 wins over everything, then the lowest set bit does: 0x70 holds bits 4, 5 and 6 and
  // sounds as reason 4. Reasons 2 and 7 leave the hold-off as it was, while 3 to 6 wait for it to
  // reach 0 and then start it anew.
  const Case cases[] = {
      {"stop reminder first", 0xFC, 0, 2000, 7, 0},
      {"outputs before the repeating signals", 0x7C, 0, 100, 2, 0},
      {"outputs also during a hold-off", BEEP_REQ_OUTPUTS, 50, 100, 2, 50},
      {"alarm starts a hold-off cycle", 0x78, 0, 500, 3, 300},
      {"service", 0x70, 0, 500, 4, 300},
      {"input 1", 0x60, 0, 50, 5, 300},
      {"input 2", 0x40, 0, 50, 6, 300},
      {"alarm waits for the hold-off", BEEP_REQ_ALARM, 1, 0, 3, 1},
      {"no request still starts a cycle", 0, 0, 0, 3, 300},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A beeper still counting down from the previous case would make the step drop the requests.
    Beeper.countdown.store(0);
    // Enables only the expected reason, so choosing another one would give no beep and fail the
    // case.
    ParamMirror[EE_ID_BEEPER_OPT] = static_cast<uint16_t>(1u << c.reason);
    Control.beepRequests = c.requests;
    Control.beepHoldoff = c.holdoff;
    fw_BeepStep();
    EXPECT_EQ(Beeper.countdown.load(), c.ticks);
    EXPECT_EQ(Control.beepHoldoff, c.holdoffAfter);
    // Requests last for one step, whether or not they sounded.
    EXPECT_EQ(Control.beepRequests, 0);
  }
}

TEST_F(AlarmTest, DisabledRepeatingBeepStillStartsTheHoldOffCycle) {
  // Differs from the 300 seen in the table above, which shows that the hold-off is loaded from
  // this parameter.
  ParamMirror[EE_ID_ENGINE_BEEPER_PERIOD] = 10;
  Control.beepRequests = BEEP_REQ_ALARM;  // reason 3 is off in the default 0x83
  fw_BeepStep();
  EXPECT_EQ(Beeper.countdown.load(), 0);
  EXPECT_EQ(Control.beepHoldoff, 10);
}

TEST_F(AlarmTest, RequestsWhileTheBeeperIsBusyAreDropped) {
  Beeper.countdown.store(7);
  ParamMirror[EE_ID_BEEPER_OPT] = 0xFF;
  Control.beepRequests = BEEP_REQ_STOP | BEEP_REQ_ALARM;
  fw_BeepStep();
  EXPECT_EQ(Beeper.countdown.load(), 7);
  // A busy beeper starts no hold-off cycle, unlike a beep that is merely disabled.
  EXPECT_EQ(Control.beepHoldoff, 0);
  EXPECT_EQ(Control.beepRequests, 0);
}

// ---- fw_OutputLinkStep ----

TEST_F(AlarmTest, ConfirmedOutputSlotClearsTheLinkAlarmInEveryPass) {
  OutputSlots[0].confirmed = 1;
  ParamMirror[EE_ID_ALARM_CODE] = 1u << ALARM_OUTPUT_LINK;
  fw_OutputLinkStep();
  fw_OutputLinkStep();
  EXPECT_EQ(Code(), 0);
  // The second pass changes nothing in the code and still sends its event.
  EXPECT_EQ(InformValues(INFORM_ALARM), (std::vector<int>{0, 0}));
}

TEST_F(AlarmTest, UnconfirmedOutputSlotRaisesTheLinkAlarmAndResendsOncePerMinute) {
  // A freshly constructed slot counts as unconfirmed.
  OutputSlots[0] = OutputSlot{};
  Control.outputs = CH_LIGHT | CH_SENSOR1;
  Control.relayMask[0] = 1u << 2;
  // Supplies the relay bit that the resend must produce, 1 << 2 = 4; CH_SENSOR1 is on as well but
  // adds nothing to that value.
  Control.linkRetryLeft = 3;
  fw_OutputLinkStep();
  EXPECT_EQ(Code(), 1u << ALARM_OUTPUT_LINK);
  EXPECT_EQ(Latch(), 1u << ALARM_OUTPUT_LINK);
  EXPECT_FALSE(fw_OutputSlotConfirmed(0));
  // While the count is above 0 the step neither resends nor counts it down.
  EXPECT_EQ(Control.linkRetryLeft, 3);

  // At 0 the step sends the slot again, which confirms it, and reloads the count with 60.
  Control.linkRetryLeft = 0;
  fw_OutputLinkStep();
  EXPECT_TRUE(fw_OutputSlotConfirmed(0));
  EXPECT_EQ(OutputSlots[0].value, 1u << 2);  // the relay image, not the channel set
  EXPECT_EQ(Control.linkRetryLeft, 60);
}

}  // namespace
}  // namespace controltest
