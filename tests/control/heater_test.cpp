// Heater thermostat, water-temperature alarms, sensor assignment and adaptation modes.
#include <initializer_list>

#include "control_fixture.h"

namespace controltest {
namespace {

// Runs fw_HeaterStep and fw_AdaptationStep on their own, without a whole control pass, and
// compares heater state, demand, lock and alarms with worked tables. SetUp powers up and then
// forces automatic mode and the day phase, which skips the startup seconds. Temperatures are in
// tenths of a degree. Since no pass runs, heaterLock counts down just where a test calls
// fw_ControlSecond; other tests clear it by hand when a second switch has to be possible.
class Heater : public ControlTest {
 protected:
  // The order matters: the base class prepares the parameters, the options bit must be set before
  // PowerUp reads it, and mode and phase come last because power-up sets them to startup and
  // night.
  void SetUp() override {
    ControlTest::SetUp();
    ParamMirror[EE_ID_OPTIONS] |= 1;  // service dates initialised: no service traffic
    PowerUp();
    Control.mode = MODE_AUTO;
    Control.phase = PHASE_DAY;
  }
  // One heater step at water temperature t on a fresh demand.
  void Step(int t) {
    SetWater(t);
    // The step adds the heater's bit to the demand, so a bit left from an earlier step would hide
    // a heater that has just switched off.
    Control.demand = 0;
    fw_HeaterStep();
  }
  static bool Alarm(int bit) { return (ParamMirror[EE_ID_ALARM_CODE] >> bit) & 1u; }
  // The latched code keeps a bit after the live alarm has cleared, so the two can differ and are
  // tested separately.
  static bool Latched(int bit) { return (ParamMirror[EE_ID_LATCH_ALARM_CODE] >> bit) & 1u; }
};

TEST_F(Heater, SwitchesAtTheEdgesOfItsBandAndLowersTheTargetAtNight) {
  struct Case {
    const char *name;
    uint8_t phase;
    bool on;  // before
    int t;
    bool after;
  };
  // Target 26.0 +- 0.2; at night 25.5 +- 0.2.
  const Case cases[] = {
      {"day, just above the on point", PHASE_DAY, false, 259, false},
      {"day, on point", PHASE_DAY, false, 258, true},
      {"day, just below the off point", PHASE_DAY, true, 261, true},
      {"day, off point", PHASE_DAY, true, 262, false},
      {"night, just above the on point", PHASE_NIGHT, false, 254, false},
      {"night, on point", PHASE_NIGHT, false, 253, true},
      {"night, just below the off point", PHASE_NIGHT, true, 256, true},
      {"night, off point", PHASE_NIGHT, true, 257, false},
      {"evening, no reduction", PHASE_EVENING, true, 257, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Control.phase = c.phase;
    Control.heaterOn = c.on;
    // A row that switches leaves 60 here, which would make the next row ignore its temperature.
    Control.heaterLock = 0;
    Step(c.t);
    EXPECT_EQ(Control.heaterOn, c.after);
    EXPECT_EQ((Control.demand & CH_HEATER) != 0, c.after);
    EXPECT_EQ(Control.heaterLock, c.on != c.after ? 60 : 0) << "a switch starts the lock";
  }
  // Without EE_ID_OPTIONS bit 7 the night has the day's target.
  ParamMirror[EE_ID_OPTIONS] &= static_cast<uint16_t>(~(1u << 7));
  Control.phase = PHASE_NIGHT;
  Control.heaterOn = false;
  // 25.8 is the on point for a target of 26.0 but lies above 25.3, the on point with the night
  // reduction, so the heater comes on just when the reduction is disabled.
  Step(258);
  EXPECT_TRUE(Control.heaterOn);
}

TEST_F(Heater, IgnoresTheTemperatureForItsMinimumTimeAfterASwitch) {
  Step(250);
  ASSERT_TRUE(Control.heaterOn);
  ASSERT_EQ(Control.heaterLock, 60);
  Control.phase = PHASE_NIGHT;  // the night reduction starting meanwhile changes nothing
  // Each round counts the lock down before it offers 30.0 degrees, far above the off point. After
  // 59 rounds the lock is at 1 and still blocks the switch; the 60th second below brings it to 0
  // and the same reading turns the heater off.
  for (int s = 0; s < 59; ++s) {
    Control.secondElapsed.store(1);
    fw_ControlSecond();
    Step(300);
    ASSERT_TRUE(Control.heaterOn) << s;
  }
  Control.secondElapsed.store(1);
  fw_ControlSecond();
  Step(300);
  EXPECT_FALSE(Control.heaterOn);
}

TEST_F(Heater, IllFishRaiseTheTarget) {
  Control.adaptation = ADAPT_ILL_FISH;
  // 27.8 switches on and 28.2 switches off, which is the usual 0.2 either side of a target of
  // 28.0. With the normal target of 26.0 the heater would stay off at 27.8.
  Step(278);
  EXPECT_TRUE(Control.heaterOn);
  Control.heaterLock = 0;
  Step(282);
  EXPECT_FALSE(Control.heaterOn);
}

TEST_F(Heater, UnbelievableReadingRaisesTheSensorAlarmAndKeepsTheHeaterAsItWas) {
  for (bool on : {false, true}) {
    SCOPED_TRACE(on);
    Control.heaterOn = on;
    // Assigning the whole code also drops the sensor alarm of the previous round, so each round
    // proves that it is raised anew.
    ParamMirror[EE_ID_ALARM_CODE] = AlarmMask(ALARM_WATER_COLD);  // stands from before
    RemoveWaterSensor();
    Control.demand = 0;
    fw_HeaterStep();
    EXPECT_TRUE(Alarm(ALARM_WATER_SENSOR));
    EXPECT_TRUE(Latched(ALARM_WATER_SENSOR)) << "latched in automatic mode";
    EXPECT_EQ(Control.heaterOn, on);
    EXPECT_TRUE(Alarm(ALARM_WATER_COLD)) << "no limit alarm changes without a reading";
    // Readings below 20.0 are treated like a missing sensor. If 19.9 were used as a temperature,
    // the heater would be switched on in the round that starts with it off.
    Step(199);
    EXPECT_EQ(Control.heaterOn, on) << "19.9 degrees is not believed either";
    EXPECT_TRUE(Alarm(ALARM_WATER_COLD));
  }
  Step(250);
  EXPECT_FALSE(Alarm(ALARM_WATER_SENSOR)) << "a valid reading clears it";
  EXPECT_TRUE(Latched(ALARM_WATER_SENSOR));
}

TEST_F(Heater, SensorAlarmWaitsForTheEndOfStartupAndLatchesOnlyInAutomaticMode) {
  // The same missing sensor is tried in two modes: startup raises nothing, while pause raises the
  // live alarm but leaves the latched code alone.
  Control.mode = MODE_STARTUP;
  RemoveWaterSensor();
  fw_HeaterStep();
  EXPECT_FALSE(Alarm(ALARM_WATER_SENSOR));
  Control.mode = MODE_PAUSE;
  fw_HeaterStep();
  EXPECT_TRUE(Alarm(ALARM_WATER_SENSOR));
  EXPECT_FALSE(Latched(ALARM_WATER_SENSOR));
}

TEST_F(Heater, ManualHeaterRaisesNoSensorAlarmButTheLimitAlarmsStillWork) {
  // Takes the heater out of the automatic channels, which is what makes it manual for the step.
  Control.autoMask &= static_cast<ChannelSet>(~CH_HEATER);
  RemoveWaterSensor();
  Control.demand = 0;
  fw_HeaterStep();
  EXPECT_FALSE(Alarm(ALARM_WATER_SENSOR));
  // The demand bit is set even though heater control is manual and there is no reading.
  // Composition leaves channels outside autoMask as they are, so this bit does not switch the
  // relay.
  EXPECT_EQ(Control.demand & CH_HEATER, CH_HEATER);
  Step(230);
  EXPECT_TRUE(Alarm(ALARM_WATER_COLD));
  Step(300);
  EXPECT_TRUE(Alarm(ALARM_WATER_HOT));
}

TEST_F(Heater, LimitAlarmsRiseBeyondTheirLimitAndClearOneDegreeInside) {
  struct Case {
    const char *name;
    bool summer;
    int t;
    bool coldBefore, hotBefore;
    bool cold, hot;
  };
  // Cold below 23.5, cleared from 24.5; hot above 28.5 (29.5 in summer), cleared at
  // 27.5 (28.5); in between each keeps its state.
  const Case cases[] = {
      {"cold rises", false, 234, false, false, true, false},
      {"at the cold limit", false, 235, false, false, false, false},
      {"cold kept", false, 244, true, false, true, false},
      {"cold clears", false, 245, true, false, false, false},
      {"at the hot limit", false, 285, false, false, false, false},
      {"hot rises", false, 286, false, false, false, true},
      {"hot kept", false, 276, false, true, false, true},
      {"hot clears", false, 275, false, true, false, false},
      {"summer, at the hot limit", true, 295, false, false, false, false},
      {"summer, hot rises", true, 296, false, false, false, true},
      {"summer, hot kept", true, 286, false, true, false, true},
      {"summer, hot clears", true, 285, false, true, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Control.summer = c.summer;
    // Between its rise and clear points an alarm depends on its earlier state, so each row sets
    // that state first. At 27.6 a standing hot alarm stays, although the same reading would not
    // raise a new one.
    ParamMirror[EE_ID_ALARM_CODE] =
        static_cast<uint16_t>((c.coldBefore ? AlarmMask(ALARM_WATER_COLD) : 0) |
                              (c.hotBefore ? AlarmMask(ALARM_WATER_HOT) : 0));
    Step(c.t);
    EXPECT_EQ(Alarm(ALARM_WATER_COLD), c.cold);
    EXPECT_EQ(Alarm(ALARM_WATER_HOT), c.hot);
  }
}

TEST_F(Heater, IllFishHoldTheHotAlarmClearInEveryPass) {
  Control.adaptation = ADAPT_ILL_FISH;
  ParamMirror[EE_ID_ALARM_CODE] = AlarmMask(ALARM_WATER_HOT);
  for (int pass = 0; pass < 2; ++pass) {
    // Raised again before every step, so the second round shows that the clearing is repeated and
    // is not tied to the moment the adaptation starts.
    ParamMirror[EE_ID_ALARM_CODE] = AlarmMask(ALARM_WATER_HOT);
    Step(340);
    EXPECT_FALSE(Alarm(ALARM_WATER_HOT)) << pass;
  }
}

// Every reading the getter can give, with the heater parameters at their extremes: the
// thermostat obeys its band exactly (no 16-bit overflow near the ends), never switches
// while locked, and readings below 20.0 degrees touch neither heater nor limit alarms.
TEST_F(Heater, FullReadingRangeWithExtremeParametersObeysTheBand) {
  struct Params {
    uint16_t target, delta, night, minTemp, maxTemp, heaterTime;
  };
  // Temperatures are in tenths and the last number is the lock in seconds. The first set has the
  // narrowest band, on at 22.9 and off at 23.1. The second has the widest, 30.5 to 33.5 by day and
  // 28.5 to 31.5 at night.
  const Params extremes[] = {{230, 1, 0, 200, 260, 10}, {320, 15, 20, 250, 340, 600}};
  // The ends of the 16-bit range expose sums that wrap: 32767 plus a delta of 15 kept in 16 bits
  // would turn negative and look like cold water. 199, 200 and 201 surround the lowest believable
  // reading.
  const int readings[] = {-32768, -1290, -1,  0,   199, 200,  201,   240,
                          255,    260,   265, 300, 340, 1279, 32766, 32767};
  for (const Params &p : extremes) {
    ParamMirror[EE_ID_TARGET_AQUA_TEMP] = p.target;
    ParamMirror[EE_ID_DELTA_AQUA_TEMP] = p.delta;
    ParamMirror[EE_ID_NIGHT_TEMP_DELTA] = p.night;
    ParamMirror[EE_ID_MIN_AQUA_TEMP] = p.minTemp;
    ParamMirror[EE_ID_MAX_AQUA_TEMP] = p.maxTemp;
    ParamMirror[EE_ID_MIN_HEATER_TIME] = p.heaterTime;
    for (uint8_t phase : {PHASE_DAY, PHASE_NIGHT}) {
      for (bool summer : {false, true}) {
        for (int t : readings) {
          for (bool on : {false, true}) {
            for (uint16_t lock : {uint16_t{0}, uint16_t{1}}) {
              SCOPED_TRACE(testing::Message()
                           << "target " << p.target << " phase " << int(phase) << " t " << t
                           << " on " << on << " lock " << lock << " summer " << summer);
              Control.phase = phase;
              Control.summer = summer;
              Control.heaterOn = on;
              Control.heaterLock = lock;
              const uint16_t alarms = 0;
              // Starting without alarms leaves out their hysteresis, so the checks below can be
              // plain comparisons with the limits.
              ParamMirror[EE_ID_ALARM_CODE] = alarms;
              Step(t);
              // A second model of the thermostat, computed in int so that it cannot wrap. For the
              // second set at night the target is 320 - 20 = 300, so it expects on at 285 or less
              // and off at 315 or more.
              const int target = p.target - (phase == PHASE_NIGHT ? p.night : 0);
              bool expected = on;
              if (t >= 200 && lock == 0) {
                if (!on && t + p.delta <= target) expected = true;
                if (on && t - p.delta >= target) expected = false;
              }
              ASSERT_EQ(Control.heaterOn, expected);
              // A change is expected just when the lock was 0, so this also proves that a switch
              // loads the full minimum time, 10 or 600 seconds.
              if (expected != on) {
                ASSERT_EQ(Control.heaterLock, p.heaterTime);
              }
              if (t < 200) {
                ASSERT_FALSE(Alarm(ALARM_WATER_COLD));
                ASSERT_FALSE(Alarm(ALARM_WATER_HOT));
                ASSERT_TRUE(Alarm(ALARM_WATER_SENSOR));
              } else {
                ASSERT_EQ(Alarm(ALARM_WATER_COLD), t < p.minTemp);
                // Summer lifts the hot limit by one degree, written here as a reading lowered by
                // 10: with a maximum of 340, the alarm needs more than 350.
                ASSERT_EQ(Alarm(ALARM_WATER_HOT), (summer ? t - 10 : t) > p.maxTemp);
                ASSERT_FALSE(Alarm(ALARM_WATER_SENSOR));
              }
            }
          }
        }
      }
    }
  }
}

TEST_F(Heater, OptionBitOneChoosesWhichSlotIsTheWaterSensor) {
  TempBus.slots[0] = TempSlot{true, true, 251};
  TempBus.slots[1] = TempSlot{true, true, 222};
  EXPECT_EQ(fw_WaterTemp(), 251);
  EXPECT_EQ(fw_AirTemp(), 222);
  // With bit 1 cleared the two slots swap roles, so slot 1, emptied below, is now the water
  // sensor. Its reading of 0 is under 20.0, which the heater step treats as unbelievable.
  ParamMirror[EE_ID_OPTIONS] &= static_cast<uint16_t>(~(1u << 1));
  EXPECT_EQ(fw_WaterTemp(), 222);
  EXPECT_EQ(fw_AirTemp(), 251);
  TempBus.slots[1].present = false;
  EXPECT_EQ(fw_WaterTemp(), 0) << "a slot without a sensor reads 0";
}

// Adds nothing to the set-up; the adaptation tests start from the same powered-up automatic mode
// under a suite name of their own.
class Adaptation : public Heater {};

TEST_F(Adaptation, NewModeEndsAfterItsHoursFromTheMomentItIsChosen) {
  struct Case {
    const char *name;
    uint16_t mode;
    PackedDate endDate;
    PackedTime endTime;
  };
  const Case cases[] = {
      {"ill fish, 168 h", ADAPT_ILL_FISH, Date(2013, 3, 17), Time(20, 0)},
      {"new fish, 12 h", ADAPT_NEW_FISH, Date(2013, 3, 11), Time(8, 0)},
      {"new water, 8 h", ADAPT_NEW_WATER, Date(2013, 3, 11), Time(4, 0)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The step recognises a new choice by the parameter differing from Control.adaptation. Without
    // this reset a row could look like a mode already running, and its end would not be computed.
    Control.adaptation = ADAPT_OFF;
    ParamMirror[EE_ID_ADAPTATION] = c.mode;
    ClockDate = Date(2013, 3, 10);
    ClockTime = Time(20, 0);
    fw_AdaptationStep();
    EXPECT_EQ(Control.adaptation, c.mode);
    EXPECT_EQ(ParamMirror[EE_ID_END_ADAPTATION_DATE], c.endDate);
    EXPECT_EQ(ParamMirror[EE_ID_END_ADAPTATION_TIME], c.endTime);
  }
}

TEST_F(Adaptation, ReachingTheEndReturnsToNoAdaptationInTheSamePass) {
  ParamMirror[EE_ID_ADAPTATION] = ADAPT_NEW_FISH;
  ClockDate = Date(2013, 3, 10);
  ClockTime = Time(20, 0);
  fw_AdaptationStep();
  ClockDate = Date(2013, 3, 11);
  ClockTime = Time(7, 59);
  fw_AdaptationStep();
  EXPECT_EQ(Control.adaptation, ADAPT_NEW_FISH);
  // The end time itself counts as reached. Parameter and running mode are both set to off in this
  // step, so the next one finds them equal and sees no new choice.
  ClockTime = Time(8, 0);
  fw_AdaptationStep();
  EXPECT_EQ(ParamMirror[EE_ID_ADAPTATION], ADAPT_OFF);
  EXPECT_EQ(Control.adaptation, ADAPT_OFF);
}

TEST_F(Adaptation, ModeFourKeepsTheStoredEndAndEndsInTheNextPassWhenThatIsPast) {
  ParamMirror[EE_ID_END_ADAPTATION_DATE] = Date(2013, 3, 1);
  ParamMirror[EE_ID_END_ADAPTATION_TIME] = Time(6, 0);
  ParamMirror[EE_ID_ADAPTATION] = 4;
  ClockDate = Date(2013, 3, 10);
  ClearRecords();
  // Mode 4 has no duration of its own, so the first step adopts it and leaves the stored end
  // alone. The second step compares the clock with that end, finds 1 March already past and
  // switches the adaptation off.
  fw_AdaptationStep();
  EXPECT_EQ(Control.adaptation, 4);
  EXPECT_EQ(WritesOf(EE_ID_END_ADAPTATION_DATE) + WritesOf(EE_ID_END_ADAPTATION_TIME), 0);
  fw_AdaptationStep();
  EXPECT_EQ(Control.adaptation, ADAPT_OFF);
  EXPECT_EQ(ParamMirror[EE_ID_ADAPTATION], ADAPT_OFF);
}

TEST_F(Adaptation, PowerUpTakesTheStoredModeWithItsStoredEnd) {
  ParamMirror[EE_ID_ADAPTATION] = ADAPT_ILL_FISH;
  ParamMirror[EE_ID_END_ADAPTATION_DATE] = Date(2013, 3, 17);
  ParamMirror[EE_ID_END_ADAPTATION_TIME] = Time(20, 0);
  // Power-up copies the stored mode into Control.adaptation, so the step sees no change. If it
  // started from off, each restart would count as a new choice and push the end back by the full
  // 168 hours.
  PowerUp();
  fw_AdaptationStep();
  EXPECT_EQ(Control.adaptation, ADAPT_ILL_FISH);
  EXPECT_EQ(ParamMirror[EE_ID_END_ADAPTATION_DATE], Date(2013, 3, 17));
  EXPECT_EQ(WritesOf(EE_ID_END_ADAPTATION_DATE) + WritesOf(EE_ID_END_ADAPTATION_TIME), 0);
}

}  // namespace
}  // namespace controltest
