// Day phases: phase by time of day, phase LEDs, main-light demand and suppression, moon
// light target and ramp, summer flag.
#include "control_fixture.h"
#include "fwcore.h"

namespace controltest {
namespace {

// Drives fw_DayPhaseStep() alone, without the other controllers of a pass. Only the clock time and
// the demand are set afresh for a step; mode, alarm code, adaptation and blink bits carry over
// from one step to the next, so a test that needs them in a known state must set them itself.
class DayPhase : public ControlTest {
 protected:
  // One day-phase step on a fresh demand, as the first controller of a pass sees it.
  void Step(PackedTime t) {
    ClockTime = t;
    // Emptied first, so that a CH_LIGHT bit found afterwards comes from this step and not from an
    // earlier one.
    Control.demand = 0;
    fw_DayPhaseStep();
  }
};

// Each phase is tried at its first and last minute, which pins the starts as inclusive: 07:29 is
// still night, 07:30 is morning. The moon targets are levels scaled so that 100 gives 1020, hence
// 306 is level 30 and 918 is level 90.
TEST_F(DayPhase, PhaseLightAndMoonTargetAtTheBoundariesOfTheFactorySchedule) {
  struct Case {
    PackedTime time;
    uint8_t phase;
    bool light;
    uint16_t moon;
  };
  // Light on 07:30-09:00 and 18:00-22:00; off by day (EE_ID_OPTIONS bit 12) and at night.
  const Case cases[] = {
      {Time(0, 0), PHASE_NIGHT, false, 306},   {Time(7, 29), PHASE_NIGHT, false, 306},
      {Time(7, 30), PHASE_MORNING, true, 918}, {Time(8, 59), PHASE_MORNING, true, 918},
      {Time(9, 0), PHASE_DAY, false, 306},     {Time(17, 59), PHASE_DAY, false, 306},
      {Time(18, 0), PHASE_EVENING, true, 918}, {Time(21, 59), PHASE_EVENING, true, 918},
      {Time(22, 0), PHASE_NIGHT, false, 306},  {Time(23, 59), PHASE_NIGHT, false, 306},
      {0xFFFF, PHASE_NIGHT, false, 306},  // no time of day: after every phase start
  };
  PowerUp();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.time);
    Step(c.time);
    EXPECT_EQ(Control.phase, c.phase);
    // The phase number is also its LED's bit number, so comparing the whole low nibble proves that
    // the LED of the previous phase went out.
    EXPECT_EQ(Control.indicators & 0x0F, 1 << c.phase) << "exactly the phase's LED";
    EXPECT_EQ(Control.indicatorBlink & 0x0F, 0);
    EXPECT_EQ((Control.demand & CH_LIGHT) != 0, c.light);
    EXPECT_EQ(Control.moonTarget, c.moon);
  }
}

TEST_F(DayPhase, SummerKeepsTheLightOffInEveryLitPhase) {
  PowerUp();
  Control.summer = true;
  for (PackedTime t : {Time(8, 0), Time(12, 0), Time(19, 0), Time(23, 0)}) {
    SCOPED_TRACE(t);
    Step(t);
    EXPECT_EQ(Control.demand & CH_LIGHT, 0);
  }
  // Without EE_ID_OPTIONS bit 12 neither day nor summer switch the light off.
  ParamMirror[EE_ID_OPTIONS] &= static_cast<uint16_t>(~(1u << 12));
  // summer is still true here, so the light coming back at noon and in the other two phases is due
  // to the cleared option bit alone.
  for (PackedTime t : {Time(8, 0), Time(12, 0), Time(19, 0)}) {
    SCOPED_TRACE(t);
    Step(t);
    EXPECT_EQ(Control.demand & CH_LIGHT, CH_LIGHT);
  }
}

// The day start (09:00) lies before the morning start (09:50). At 09:49 the day start has passed,
// yet the phase stays night because the morning has not begun; at 09:50 both have passed and the
// later phase wins.
TEST_F(DayPhase, PhaseTestsDoNotWrapAroundMidnight) {
  ParamMirror[EE_ID_MORNING_TIME] = Time(9, 50);
  ParamMirror[EE_ID_DAY_TIME] = Time(9, 0);
  PowerUp();
  Step(Time(9, 49));
  EXPECT_EQ(Control.phase, PHASE_NIGHT);
  Step(Time(9, 50));
  EXPECT_EQ(Control.phase, PHASE_DAY) << "no morning at all: the day begins at 09:50";
}

// The mode bits do not follow the order of the day: 1 is day, 2 evening, 4 night and 8 morning. A
// phase whose bit is clear gets target 0 whatever its level; an enabled one gets level * 1020 /
// 100, so level 5 gives 51.
TEST_F(DayPhase, MoonTargetFollowsTheEnabledLevelOfEachPhase) {
  struct Case {
    const char *name;
    uint16_t moonMode;
    uint16_t level;  // all four levels
    uint16_t night, morning, day, evening;
  };
  const Case cases[] = {
      {"all off", 0, 100, 0, 0, 0, 0},         {"all full", 15, 100, 1020, 1020, 1020, 1020},
      {"five percent", 15, 5, 51, 51, 51, 51}, {"day only", 1, 100, 0, 0, 1020, 0},
      {"evening only", 2, 100, 0, 0, 0, 1020}, {"night only", 4, 100, 1020, 0, 0, 0},
      {"morning only", 8, 100, 0, 1020, 0, 0},
  };
  PowerUp();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ParamMirror[EE_ID_MOON_MODE] = c.moonMode;
    for (int p : {EE_ID_MOON_NIGHT_LEVEL, EE_ID_MOON_MORNING_LEVEL, EE_ID_MOON_DAY_LEVEL,
                  EE_ID_MOON_EVENING_LEVEL}) {
      // All four levels are equal, so a difference between the phases can only come from the mode
      // bits.
      ParamMirror[p] = c.level;
    }
    Step(Time(2, 0));
    EXPECT_EQ(Control.moonTarget, c.night);
    Step(Time(8, 0));
    EXPECT_EQ(Control.moonTarget, c.morning);
    Step(Time(12, 0));
    EXPECT_EQ(Control.moonTarget, c.day);
    Step(Time(20, 0));
    EXPECT_EQ(Control.moonTarget, c.evening);
  }
}

TEST_F(DayPhase, AdaptationBlinksAllPhaseLedsForIllFishAndTheCurrentOneOtherwise) {
  PowerUp();
  Control.adaptation = ADAPT_ILL_FISH;
  Step(Time(12, 0));
  EXPECT_EQ(Control.indicators & 0x0F, 0x0F);
  EXPECT_EQ(Control.indicatorBlink & 0x0F, 0x0F);
  // The explicit uint8_t values give the list a single element type. The plain 4 checks that a
  // further nonzero mode also blinks just the current phase's LED.
  for (uint8_t mode : {uint8_t{ADAPT_NEW_FISH}, uint8_t{ADAPT_NEW_WATER}, uint8_t{4}}) {
    SCOPED_TRACE(mode);
    Control.adaptation = mode;
    Step(Time(12, 0));
    EXPECT_EQ(Control.indicators & 0x0F, IND_DAY);
    EXPECT_EQ(Control.indicatorBlink & 0x0F, IND_DAY);
  }
}

// The alarm bit is written straight into the mirror while the water stays at 26.0, and Step() runs
// no heater controller, so the light step sees exactly the alarm state set here. The flashing also
// shows at 02:00, when the light would be off anyway.
TEST_F(DayPhase, WaterTooHotKeepsTheLightOffAndFlashesItsLedOnlyInAutomaticMode) {
  PowerUpToAuto();
  ParamMirror[EE_ID_ALARM_CODE] = AlarmMask(ALARM_WATER_HOT);
  for (PackedTime t : {Time(2, 0), Time(8, 0), Time(12, 0), Time(19, 0)}) {
    SCOPED_TRACE(t);
    Step(t);
    EXPECT_EQ(Control.demand & CH_LIGHT, 0);
    EXPECT_EQ(Control.outputBlink & CH_LIGHT, CH_LIGHT);
  }
  ParamMirror[EE_ID_ALARM_CODE] = 0;
  Step(Time(8, 0));
  EXPECT_EQ(Control.outputBlink & CH_LIGHT, 0) << "the flashing ends with the alarm";

  Pass(KEY_STOP);
  ParamMirror[EE_ID_ALARM_CODE] = AlarmMask(ALARM_WATER_HOT);
  // Cleared by hand, so that a blink bit found after the step could only have been set by that
  // step.
  Control.outputBlink = 0;
  Step(Time(8, 0));
  EXPECT_EQ(Control.demand & CH_LIGHT, 0);
  EXPECT_EQ(Control.outputBlink & CH_LIGHT, 0) << "in stop mode only the demand goes";
}

// The clock is set before power-up so that the startup seconds already run in a lit phase.
// Afterwards the demand loses the light through the alarm while the output keeps it: the held
// state acts on the outputs, not on the demand.
TEST_F(DayPhase, LightOverrideKeepsItsHeldStateWhateverTheSuppression) {
  ClockTime = Time(8, 0);
  PowerUpToAuto();
  Pass(KEY_LIGHT);  // light off and held
  Pass(KEY_LIGHT);  // on again and held
  ASSERT_EQ(Control.outputs & CH_LIGHT, CH_LIGHT);
  SetWater(300);  // too hot: the heater step raises alarm 1 in every pass
  for (int i = 0; i < 5; ++i) Pass();
  ASSERT_NE(ParamMirror[EE_ID_ALARM_CODE] & AlarmMask(ALARM_WATER_HOT), 0);
  EXPECT_EQ(Control.demand & CH_LIGHT, 0);
  EXPECT_EQ(Control.outputs & CH_LIGHT, CH_LIGHT);
}

TEST_F(DayPhase, MoonRampsByItsStepPerSecondAndStopDarkensIt) {
  PowerUp();
  Control.mode = MODE_AUTO;
  Control.moonDuty = 306;
  Control.moonTarget = 918;
  int seconds = 0;
  // The climb is 918 - 306 = 612 at 5 per call: 122 calls reach 916 and the 123rd adds the last 2
  // without overshooting. The bound of 1000 ends the loop if the target is never reached.
  while (Control.moonDuty != 918 && seconds < 1000) {
    const int before = Control.moonDuty;
    fw_MoonRampStep();
    ++seconds;
    EXPECT_LE(Control.moonDuty - before, 5);
    EXPECT_EQ(fwcore_GetPwmValue(0), Control.moonDuty);
  }
  EXPECT_EQ(seconds, 123);
  // Down again at the largest step.
  ParamMirror[EE_ID_MOON_LEVEL_STEP] = 50;
  Control.moonTarget = 0;
  seconds = 0;
  while (Control.moonDuty != 0 && seconds < 1000) {
    fw_MoonRampStep();
    ++seconds;
  }
  EXPECT_EQ(seconds, 19);  // 918 = 18 * 50 + 18
  // With target 0 and step 50 an ordinary ramp call would give 450, so reaching 0 in one call
  // shows that stop mode bypasses the ramp.
  Control.moonDuty = 500;
  Control.mode = MODE_STOP;
  fw_MoonRampStep();
  EXPECT_EQ(Control.moonDuty, 0);
  EXPECT_EQ(fwcore_GetPwmValue(0), 0);
}

TEST_F(DayPhase, MoonRampRunsInStartupAndPauseModes) {
  PowerUp();
  Control.moonTarget = 100;
  for (uint8_t mode : {MODE_STARTUP, MODE_PAUSE}) {
    SCOPED_TRACE(mode);
    Control.mode = mode;
    // The duty starts from 0 for each mode, so a single call must show one full step of 5.
    Control.moonDuty = 0;
    fw_MoonRampStep();
    EXPECT_EQ(Control.moonDuty, 5);
  }
}

TEST_F(DayPhase, SummerIsJuneToAugustWhenItsOptionIsSet) {
  struct Case {
    int month;
    bool option;
    bool summer;
  };
  const Case cases[] = {{5, true, false}, {6, true, true},   {7, true, true}, {8, true, true},
                        {9, true, false}, {7, false, false}, {0, true, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.month);
    // The two option values differ only in bit 0, the summer option.
    ParamMirror[EE_ID_OPTIONS_2] = c.option ? 0x0017 : 0x0016;
    // Clears bits 8 to 11 and puts the month there, 0x0600 for June. Patching the packed value
    // also allows month 0, which must not count as summer.
    ClockDate = static_cast<PackedDate>((Date(2013, 1, 1) & 0xF0FF) | (c.month << 8));
    fw_UpdateSummer();
    EXPECT_EQ(Control.summer, c.summer);
  }
}

}  // namespace
}  // namespace controltest
