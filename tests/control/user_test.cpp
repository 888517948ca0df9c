// User channel: taking over and refusing modes, and the per-pass behaviour of each mode.
#include "control_fixture.h"

namespace controltest {
namespace {

// Checks fw_UserChannelStep, which first compares the mode parameter with the mode in effect,
// takes a new mode over or refuses it, and then runs one pass of its behaviour. Enter performs the
// take-over and Pass reports whether a pass demanded the channel. Both work on shared state:
// userMode, userOn, and userRunLeft, which holds the remaining run time or, in the input modes,
// the switching lock. The pass does not count userRunLeft down, so the tests write the values that
// elapsed seconds would leave.
class UserTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    ParamMirror[EE_ID_USER_DATE] = Date(2013, 6, 10);
  }
  // Takes mode m over as from a manual channel and clears the pass's demand.
  void Enter(uint16_t m) {
    ParamMirror[EE_ID_USER_MODE] = m;
    fw_UserChannelStep();
    // ASSERT_EQ returns from the enclosing function on failure, so this helper has to be void.
    ASSERT_EQ(Control.userMode, m);
  }
  // One pass; true when the channel is wanted on.
  bool Pass() {
    // Cleared first so that the bit read below comes from this pass and not from an earlier one.
    Control.demand = 0;
    fw_UserChannelStep();
    return (Control.demand & CH_USER) != 0;
  }
};

TEST_F(UserTest, ModeTakeOverAndRefusal) {
  constexpr int ANY = -1;
  struct Case {
    const char *name;
    uint8_t from;
    uint16_t m;
    uint16_t tempOn, tempOff;  // EE_ID_USER_TEMP_ON / OFF
    PackedTime timeOn, timeOff;
    uint8_t mode;  // userMode afterwards, also the parameter's value
    bool automatic;
    uint16_t runLeft;  // starts at 7
    int on;            // userOn afterwards (starts true), ANY: not checked
  };
  const PackedTime on = Time(8, 10), off = Time(21, 30);
  // Thermostat modes need ON at or above OFF: 280/290 is refused, 285/285 taken. The input rows
  // expect no run time left, so userOn was cleared by the take-over; a switching by the input
  // would have left its lock. The four phase rows expect userOn still true whatever the phase,
  // because those modes express themselves through the demand alone.
  const Case cases[] = {
      {"0: manual again", USER_TIMED, 0, 280, 290, on, off, 0, false, 7, 0},
      {"1: timed run", 0, 1, 280, 290, on, off, 1, true, 0, 0},
      {"2 refused with the factory thresholds", 0, 2, 280, 290, on, off, 0, false, 7, ANY},
      {"3 refused with the factory thresholds", 0, 3, 280, 290, on, off, 0, false, 7, ANY},
      {"2 taken with ON above OFF", 0, 2, 290, 280, on, off, 2, true, 7, ANY},
      {"3 taken with ON equal to OFF", 0, 3, 285, 285, on, off, 3, true, 7, ANY},
      {"4: periodic", 0, 4, 280, 290, on, off, 4, true, 0, 0},
      {"5 taken with the factory window", 0, 5, 280, 290, on, off, 5, true, 7, 1},
      {"5 refused with equal times", 0, 5, 280, 290, on, on, 0, false, 7, ANY},
      {"6: input 1", 0, 6, 280, 290, on, off, 6, true, 0, 0},
      {"7: input 2", 0, 7, 280, 290, on, off, 7, true, 0, 0},
      {"8: morning", 0, 8, 280, 290, on, off, 8, true, 0, 1},
      {"9: day", 0, 9, 280, 290, on, off, 9, true, 0, 1},
      {"10: evening", 0, 10, 280, 290, on, off, 10, true, 0, 1},
      {"11: night", 0, 11, 280, 290, on, off, 11, true, 0, 1},
      {"12 refused", 0, 12, 280, 290, on, off, 0, false, 7, 1},
      {"a refusal keeps the automatic mode in effect", USER_TIME_WINDOW, 2, 280, 290, on, off, 5,
       true, 7, ANY},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Control.userMode = c.from;
    // The masks differ only in the CH_USER bit, set here to agree with the starting mode. The
    // other channels' bits must come through each case unchanged.
    Control.autoMask = c.from == 0 ? 0x3D : 0x3F;
    Control.userOn = true;
    Control.userRunLeft = 7;
    ParamMirror[EE_ID_USER_TEMP_ON] = c.tempOn;
    ParamMirror[EE_ID_USER_TEMP_OFF] = c.tempOff;
    ParamMirror[EE_ID_USER_TIME_ON] = c.timeOn;
    ParamMirror[EE_ID_USER_TIME_OFF] = c.timeOff;
    ParamMirror[EE_ID_USER_MODE] = c.m;
    fw_UserChannelStep();
    EXPECT_EQ(Control.userMode, c.mode);
    // A refusal writes the mode in effect back to the parameter: asking for 2 while 5 runs leaves
    // 5 in both places.
    EXPECT_EQ(ParamMirror[EE_ID_USER_MODE], c.mode);
    EXPECT_EQ((Control.autoMask & CH_USER) != 0, c.automatic);
    EXPECT_EQ(Control.autoMask & ~CH_USER, 0x3D);
    EXPECT_EQ(Control.userRunLeft, c.runLeft);
    if (c.on != ANY) {
      EXPECT_EQ(Control.userOn, c.on == 1);
    }
  }
}

TEST_F(UserTest, RefusedModeStillRunsItsBehaviourInTheRefusingPass) {
  SetWater(300);  // above the factory EE_ID_USER_TEMP_ON of 28.0
  ParamMirror[EE_ID_USER_MODE] = USER_WATER_TEMP;
  // Factory ON 28.0 is below OFF 29.0, so the mode is refused, yet 30.0 degrees still switches the
  // channel on in this one pass.
  EXPECT_TRUE(Pass());
  EXPECT_EQ(ParamMirror[EE_ID_USER_MODE], USER_MANUAL);
  EXPECT_EQ(Control.userMode, USER_MANUAL);
  EXPECT_FALSE(Pass());  // from now on the manual mode's nothing
}

TEST_F(UserTest, StoredPeriodicModeIsTakenOverAtPowerUpAndReplacesTheStoredStart) {
  ParamMirror[EE_ID_USER_TIME] = Time(11, 0);  // due now, but replaced before the test
  Enter(USER_PERIODIC);
  EXPECT_EQ(ParamMirror[EE_ID_USER_DATE], Date(2013, 6, 10));
  // Taken over at 12:00: plus the period of 02:00 and the work time of 300 s, which is 5 minutes.
  EXPECT_EQ(ParamMirror[EE_ID_USER_TIME], Time(14, 5));
  EXPECT_FALSE(Control.demand & CH_USER);
}

TEST_F(UserTest, TimedRunIsOnWhileItsTimeLasts) {
  Enter(USER_TIMED);
  EXPECT_FALSE(Pass());
  Control.userRunLeft = 2;
  EXPECT_TRUE(Pass());
  EXPECT_TRUE(Control.userOn);
  Control.userRunLeft = 0;
  EXPECT_FALSE(Pass());
  EXPECT_FALSE(Control.userOn);
}

TEST_F(UserTest, ChangingFromATimedRunToAPhaseModeEndsTheRun) {
  Enter(USER_TIMED);
  Control.userRunLeft = 100;
  // Goes straight from one automatic mode to another, with no manual mode in between to end the
  // run.
  Enter(USER_MORNING);
  EXPECT_EQ(Control.userRunLeft, 0);
}

TEST_F(UserTest, ThermostatsSwitchOnAtTempOnAndOffBelowTempOff) {
  ParamMirror[EE_ID_USER_TEMP_ON] = 290;
  ParamMirror[EE_ID_USER_TEMP_OFF] = 280;
  struct Step {
    TempTenths t;
    bool on;
  };
  // Between the thresholds the last state holds: 285 is on after 290 but off after 279. Exactly
  // 280 is still on.
  const Step steps[] = {{270, false}, {289, false}, {290, true},  {285, true},
                        {280, true},  {279, false}, {285, false}, {400, true}};
  for (uint8_t mode : {USER_WATER_TEMP, USER_AIR_TEMP}) {
    SCOPED_TRACE(mode == USER_WATER_TEMP ? "water" : "air");
    // Back to manual and off, so the second sensor gets a real take-over and does not inherit the
    // state left by the 400 row.
    Control.userMode = USER_MANUAL;
    Control.userOn = false;
    Enter(mode);
    for (const Step &s : steps) {
      SCOPED_TRACE(s.t);
      // The other sensor reads the opposite, so a mix-up shows.
      SetWater(mode == USER_WATER_TEMP ? s.t : (s.on ? 200 : 400));
      SetAir(mode == USER_AIR_TEMP ? s.t : (s.on ? 200 : 400));
      EXPECT_EQ(Pass(), s.on);
      EXPECT_EQ(Control.userOn, s.on);
    }
  }
}

TEST_F(UserTest, PeriodicRunStartsWhenDueAndLastsItsWorkTime) {
  ParamMirror[EE_ID_USER_WORK_TIME] = 61;
  Enter(USER_PERIODIC);  // next start 12:00 + 02:00 + 2 min
  // The 61 s of work time are rounded up to 2 whole minutes.
  EXPECT_EQ(ParamMirror[EE_ID_USER_TIME], Time(14, 2));
  ClockTime = Time(14, 1);
  EXPECT_FALSE(Pass());
  ClockTime = Time(14, 2);
  EXPECT_TRUE(Pass());
  EXPECT_EQ(Control.userRunLeft, 61);
  // The next start is stored as the run begins: 14:02 + 02:00 + 2 min. The following pass in the
  // same minute therefore continues the run instead of starting another.
  EXPECT_EQ(ParamMirror[EE_ID_USER_TIME], Time(16, 4));
  EXPECT_TRUE(Pass());
  Control.userRunLeft = 0;
  EXPECT_FALSE(Pass());
  EXPECT_FALSE(Control.userOn);
}

TEST_F(UserTest, PeriodicRunWithADateBeforeTheMinimumRestartsInEveryPassUntilMidnight) {
  ClockDate = Date(2013, 2, 25);
  ClockTime = Time(22, 30);
  Control.phase = PHASE_NIGHT;
  ParamMirror[EE_ID_USER_DATE] = 0;
  Enter(USER_PERIODIC);
  EXPECT_EQ(ParamMirror[EE_ID_USER_DATE], 0);
  // 22:30 + 02:05 passes midnight, but the date stays 0, so the stored time 00:35 already counts
  // as reached at 22:31.
  EXPECT_EQ(ParamMirror[EE_ID_USER_TIME], Time(0, 35));
  for (PackedTime t : {Time(22, 31), Time(23, 59)}) {
    ClockTime = t;
    // With no run time left, a true result can come only from a new start, which loads the 300 s
    // again.
    Control.userRunLeft = 0;
    EXPECT_TRUE(Pass());
    EXPECT_EQ(Control.userRunLeft, 300);
  }
  // The start at 23:59 stored 02:04. Midnight is earlier than that, so the channel stays off even
  // though the stored date is still 0.
  ClockTime = Time(0, 0);
  Control.userRunLeft = 0;
  EXPECT_FALSE(Pass());
}

TEST_F(UserTest, TimeWindowIncludesItsStartExcludesItsEndAndMaySpanMidnight) {
  struct Case {
    const char *name;
    PackedTime on, off, t;
    bool inside;
  };
  const Case cases[] = {
      {"before the start", Time(8, 10), Time(21, 30), Time(8, 9), false},
      {"at the start", Time(8, 10), Time(21, 30), Time(8, 10), true},
      {"last minute", Time(8, 10), Time(21, 30), Time(21, 29), true},
      {"at the end", Time(8, 10), Time(21, 30), Time(21, 30), false},
      {"night window, evening before", Time(22, 0), Time(6, 0), Time(21, 59), false},
      {"night window at 22:00", Time(22, 0), Time(6, 0), Time(22, 0), true},
      {"night window at midnight", Time(22, 0), Time(6, 0), Time(0, 0), true},
      {"night window at 05:59", Time(22, 0), Time(6, 0), Time(5, 59), true},
      {"night window at 06:00", Time(22, 0), Time(6, 0), Time(6, 0), false},
      {"times made equal later: always on", Time(12, 0), Time(12, 0), Time(3, 0), true},
  };
  // Taken over with valid times, which the table then changes under the running mode. Equal times
  // are refused only at take-over, so the last row can reach the always-on case.
  Enter(USER_TIME_WINDOW);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ParamMirror[EE_ID_USER_TIME_ON] = c.on;
    ParamMirror[EE_ID_USER_TIME_OFF] = c.off;
    ClockTime = c.t;
    EXPECT_EQ(Pass(), c.inside);
    EXPECT_EQ(Control.userOn, c.inside);
    EXPECT_EQ(Control.userMode, USER_TIME_WINDOW);
  }
}

TEST_F(UserTest, SensorInputModesHoldEachSwitchingForFiveSeconds) {
  struct Step {
    const char *name;
    bool input;
    uint16_t lockBefore;  // userRunLeft as the seconds have left it; 0xFFFF: unchanged
    bool on;
    uint16_t lockAfter;
  };
  // Switching in either direction sets the lock to 5, and the input is ignored until it reaches 0.
  // The last row finds input and output already equal, so no new lock starts.
  const Step steps[] = {
      {"inactive", false, 0xFFFF, false, 0},
      {"input goes on: on, locked", true, 0xFFFF, true, 5},
      {"input off within the lock: stays on", false, 4, true, 4},
      {"lock ran out: off, locked again", false, 0, false, 5},
      {"input back within the lock: ignored", true, 3, false, 3},
      {"lock ran out: on again", true, 0, true, 5},
      {"input stays on after the lock", true, 0, true, 0},
  };
  for (uint8_t mode : {USER_INPUT1, USER_INPUT2}) {
    SCOPED_TRACE(mode == USER_INPUT1 ? "input 1" : "input 2");
    // Forces a fresh take-over for the second input, which clears the lock and output left by the
    // first. The last row left input 2 off, so entering its mode switches nothing.
    Control.userMode = USER_MANUAL;
    Enter(mode);
    for (const Step &s : steps) {
      SCOPED_TRACE(s.name);
      // The unused input gets the opposite level, so reading the wrong one fails the step.
      Control.input1State = mode == USER_INPUT1 ? s.input : !s.input;
      Control.input2State = mode == USER_INPUT2 ? s.input : !s.input;
      if (s.lockBefore != 0xFFFF) Control.userRunLeft = s.lockBefore;
      EXPECT_EQ(Pass(), s.on);
      EXPECT_EQ(Control.userOn, s.on);
      EXPECT_EQ(Control.userRunLeft, s.lockAfter);
    }
  }
}

TEST_F(UserTest, PhaseModesAreOnInTheirPhaseOnly) {
  // Both arrays list the phases in the same order, which is what makes m == p the expected result
  // below.
  const uint8_t modes[] = {USER_MORNING, USER_DAY, USER_EVENING, USER_NIGHT};
  const uint8_t phases[] = {PHASE_MORNING, PHASE_DAY, PHASE_EVENING, PHASE_NIGHT};
  for (int m = 0; m < 4; ++m) {
    SCOPED_TRACE(modes[m]);
    Enter(modes[m]);
    for (int p = 0; p < 4; ++p) {
      Control.phase = phases[p];
      EXPECT_EQ(Pass(), m == p);
    }
  }
}

TEST_F(UserTest, ManualAndUnknownModesWantNothing) {
  // Set to show that manual mode ignores a leftover userOn and demands nothing.
  Control.userOn = true;
  EXPECT_FALSE(Pass());
  ParamMirror[EE_ID_USER_MODE] = 12;
  EXPECT_FALSE(Pass());
  EXPECT_EQ(ParamMirror[EE_ID_USER_MODE], 0);
}

}  // namespace
}  // namespace controltest
