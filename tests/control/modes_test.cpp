// Operating modes: the action table of the four modes, startup end, stop reminder, pause
// and overrides, and the channel keys in automatic mode.
#include <random>

#include "control_fixture.h"

namespace controltest {
namespace {

// Follows the device through startup, automatic, stop and pause, using keys, device seconds and
// direct calls of fw_ModeAction, and checks what each transition does to the outputs, holdMask,
// modeTimer, LEDs and saved state. Enter reaches a mode by a fresh power-up and the real keys, so
// a test begins with the hold mask and timer which that mode sets itself. Parameters are not reset
// by Enter, so changes made before it take effect in its power-up.
class Modes : public ControlTest {
 protected:
  // Brings the device into a mode through its keys: at 12:00 in February the automatic
  // demand is the filter alone (the light is off by day, the water is warm enough).
  void Enter(uint8_t mode) {
    // Startup needs its own branch because PowerUpToAuto runs past it. The early return also skips
    // ClearRecords, which is not needed since PowerUp leaves the records empty.
    if (mode == MODE_STARTUP) {
      PowerUp();
      return;
    }
    PowerUpToAuto();
    if (mode == MODE_STOP) Pass(KEY_STOP);
    if (mode == MODE_PAUSE) Pass(KEY_PAUSE);
    ASSERT_EQ(Control.mode, mode);
    // Drops the mode reports made on the way here, so later counts begin with the test's own
    // actions.
    ClearRecords();
  }
};

TEST_F(Modes, EachModeHandlesEachActionAsItsTableSays) {
  constexpr int NONE = -1;
  struct Case {
    const char *name;
    uint8_t from;
    ControlAction action;
    uint8_t to;
    int inform;          // last INFORM_MODE value, NONE for no event
    ChannelSet toggled;  // outputs that changed
    ChannelSet held;     // holdMask afterwards
  };
  const Case cases[] = {
      // Startup: only its timer counts.
      {"startup stop", MODE_STARTUP, ACT_STOP_KEY, MODE_STARTUP, NONE, 0, 0},
      {"startup pause", MODE_STARTUP, ACT_PAUSE_KEY, MODE_STARTUP, NONE, 0, 0},
      {"startup light", MODE_STARTUP, ACT_LIGHT_KEY, MODE_STARTUP, NONE, 0, 0},
      {"startup user", MODE_STARTUP, ACT_USER_KEY, MODE_STARTUP, NONE, 0, 0},
      {"startup heater", MODE_STARTUP, ACT_HEATER_KEY, MODE_STARTUP, NONE, 0, 0},
      {"startup fan", MODE_STARTUP, ACT_FAN_KEY, MODE_STARTUP, NONE, 0, 0},
      {"startup filter", MODE_STARTUP, ACT_FILTER_KEY, MODE_STARTUP, NONE, 0, 0},
      {"startup air", MODE_STARTUP, ACT_AIR_KEY, MODE_STARTUP, NONE, 0, 0},
      {"startup demand", MODE_STARTUP, ACT_DEMAND_CHANGED, MODE_STARTUP, NONE, 0, 0},
      {"startup timer", MODE_STARTUP, ACT_MODE_TIMER, MODE_AUTO, MODE_AUTO, 0, 0},
      // Automatic: overrides of automatic channels, toggles of manual ones.
      {"auto stop", MODE_AUTO, ACT_STOP_KEY, MODE_STOP, MODE_STOP, CH_FILTER, 0x3F},
      {"auto pause", MODE_AUTO, ACT_PAUSE_KEY, MODE_PAUSE, MODE_PAUSE, CH_FILTER, 0x38},
      {"auto light", MODE_AUTO, ACT_LIGHT_KEY, MODE_PAUSE, MODE_PAUSE, CH_LIGHT, CH_LIGHT},
      {"auto user (manual)", MODE_AUTO, ACT_USER_KEY, MODE_AUTO, NONE, CH_USER, 0},
      {"auto heater", MODE_AUTO, ACT_HEATER_KEY, MODE_PAUSE, MODE_PAUSE, CH_HEATER, CH_HEATER},
      {"auto fan (idle)", MODE_AUTO, ACT_FAN_KEY, MODE_AUTO, NONE, 0, 0},
      {"auto filter", MODE_AUTO, ACT_FILTER_KEY, MODE_PAUSE, MODE_PAUSE, CH_FILTER, CH_FILTER},
      {"auto air (idle)", MODE_AUTO, ACT_AIR_KEY, MODE_AUTO, NONE, 0, 0},
      {"auto timer", MODE_AUTO, ACT_MODE_TIMER, MODE_AUTO, NONE, 0, 0},
      {"auto demand", MODE_AUTO, ACT_DEMAND_CHANGED, MODE_AUTO, NONE, 0, 0},
      // Stop: channel keys toggle, everything stays held.
      {"stop stop", MODE_STOP, ACT_STOP_KEY, MODE_AUTO, MODE_AUTO, CH_FILTER, 0},
      {"stop pause", MODE_STOP, ACT_PAUSE_KEY, MODE_PAUSE, MODE_PAUSE, 0, 0x38},
      {"stop light", MODE_STOP, ACT_LIGHT_KEY, MODE_STOP, NONE, CH_LIGHT, 0x3F},
      {"stop user", MODE_STOP, ACT_USER_KEY, MODE_STOP, NONE, CH_USER, 0x3F},
      {"stop heater", MODE_STOP, ACT_HEATER_KEY, MODE_STOP, NONE, CH_HEATER, 0x3F},
      {"stop fan", MODE_STOP, ACT_FAN_KEY, MODE_STOP, NONE, CH_FAN, 0x3F},
      {"stop filter", MODE_STOP, ACT_FILTER_KEY, MODE_STOP, NONE, CH_FILTER, 0x3F},
      {"stop air", MODE_STOP, ACT_AIR_KEY, MODE_STOP, NONE, CH_AIR, 0x3F},
      {"stop timer", MODE_STOP, ACT_MODE_TIMER, MODE_STOP, NONE, 0, 0x3F},
      {"stop demand", MODE_STOP, ACT_DEMAND_CHANGED, MODE_STOP, NONE, 0, 0x3F},
      // Pause (plain, fan, filter and air held off): further channels held.
      {"pause stop", MODE_PAUSE, ACT_STOP_KEY, MODE_STOP, MODE_STOP, 0, 0x3F},
      {"pause pause", MODE_PAUSE, ACT_PAUSE_KEY, MODE_AUTO, MODE_AUTO, CH_FILTER, 0},
      {"pause light", MODE_PAUSE, ACT_LIGHT_KEY, MODE_PAUSE, MODE_PAUSE, CH_LIGHT, 0x39},
      {"pause user (manual)", MODE_PAUSE, ACT_USER_KEY, MODE_PAUSE, NONE, CH_USER, 0x38},
      {"pause heater", MODE_PAUSE, ACT_HEATER_KEY, MODE_PAUSE, MODE_PAUSE, CH_HEATER, 0x3C},
      {"pause fan", MODE_PAUSE, ACT_FAN_KEY, MODE_PAUSE, MODE_PAUSE, CH_FAN, 0x38},
      {"pause filter", MODE_PAUSE, ACT_FILTER_KEY, MODE_PAUSE, MODE_PAUSE, CH_FILTER, 0x38},
      {"pause air", MODE_PAUSE, ACT_AIR_KEY, MODE_PAUSE, MODE_PAUSE, CH_AIR, 0x38},
      {"pause timer", MODE_PAUSE, ACT_MODE_TIMER, MODE_AUTO, MODE_AUTO, CH_FILTER, 0},
      {"pause demand", MODE_PAUSE, ACT_DEMAND_CHANGED, MODE_PAUSE, NONE, 0, 0x38},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FactoryParameters();  // a toggle of the previous row is saved as the outputs to restore
    Enter(c.from);
    const ChannelSet before = Control.outputs;
    fw_ModeAction(c.action);
    EXPECT_EQ(Control.mode, c.to);
    int lastMode = NONE;
    // The last report is taken because one action may pass through two modes: the startup timer
    // reports stop and then automatic, and the table lists the final one.
    for (const Inform &i : informs) {
      if (i.code == INFORM_MODE) lastMode = i.value;
    }
    EXPECT_EQ(lastMode, c.inform);
    // XOR leaves the channels that changed, and 0x3F drops the two sensor bits. With the filter
    // alone running, stop and plain pause both show CH_FILTER; a pause from stop shows 0 because
    // everything is off already.
    EXPECT_EQ((Control.outputs ^ before) & 0x3F, c.toggled);
    // Holds add up inside a pause: the plain pause holds 0x38, the light key makes it 0x39 and the
    // heater key 0x3C. The fan key leaves 0x38, since the fan is held already and just its output
    // flips.
    EXPECT_EQ(Control.holdMask, c.held);
  }
}

TEST_F(Modes, KeysDuringTheFiveStartupSecondsHaveNoEffect) {
  PowerUp();
  // Four of the five startup seconds pass with keys 1 to 12 pressed in each. The fifth, below,
  // ends startup by the timer, which shows that no key shortened or lengthened it.
  for (int s = 0; s < 4; ++s) {
    for (int key = 1; key <= 12; ++key) Pass(key);
    Second();
  }
  EXPECT_EQ(Control.mode, MODE_STARTUP);
  EXPECT_EQ(Control.outputs & 0x3F, 0);
  EXPECT_EQ(Count(INFORM_MODE), 0);
  Second();
  EXPECT_EQ(Control.mode, MODE_AUTO);
}

TEST_F(Modes, StartupEndRestoresTheSavedOutputsAsTheOptionsSay) {
  struct Case {
    const char *name;
    bool restore;  // EE_ID_OPTIONS bit 6
    ChannelSet outputs;
  };
  const Case cases[] = {
      {"restore", true, CH_LIGHT | CH_HEATER},  // bits 6 and 7 are never restored
      {"no restore", false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FactoryParameters();
    ParamMirror[EE_ID_OPTIONS] &= static_cast<uint16_t>(~(1u << 4));  // stay in stop
    if (!c.restore) ParamMirror[EE_ID_OPTIONS] &= static_cast<uint16_t>(~(1u << 6));
    // 0xC5 has bits 0, 2, 6 and 7 set. Masked to the six channels it leaves 0x05, light and
    // heater, which is what the first row expects.
    ParamMirror[EE_ID_DEVICE_STATE] = 0xC5;
    PowerUp();
    Seconds(5);
    EXPECT_EQ(Control.mode, MODE_STOP);
    EXPECT_EQ(Count(INFORM_MODE, MODE_STOP), 1);
    EXPECT_EQ(Control.outputs & 0x3F, c.outputs);
    // Without the restore option the saved state becomes 0 as well, so the old set cannot return
    // at a later start.
    EXPECT_EQ(ParamMirror[EE_ID_DEVICE_STATE], c.outputs) << "the restored set is saved";
    EXPECT_EQ(Control.holdMask, 0x3F);
    EXPECT_EQ(Control.indicators & (IND_PAUSE | IND_STOP), IND_STOP);
    EXPECT_EQ(Control.indicatorBlink & (IND_PAUSE | IND_STOP), 0);
  }
}

TEST_F(Modes, StartupEndGoesOnThroughStopToAutomaticAndComputesSummer) {
  ClockDate = Date(2013, 7, 1);
  PowerUp();
  Seconds(5);
  std::vector<int> modes;
  for (const Inform &i : informs) {
    if (i.code == INFORM_MODE) modes.push_back(i.value);
  }
  // Automatic mode is reached by way of stop within the same second, and both entries are reported
  // in that order. Stop's hold of all channels must be gone again afterwards, as the checks below
  // confirm.
  EXPECT_EQ(modes, (std::vector<int>{MODE_STOP, MODE_AUTO}));
  // Summer is worked out when startup ends. Waiting for the hourly step would leave the winter
  // limits in force for the first hour.
  EXPECT_TRUE(Control.summer);
  EXPECT_EQ(Control.holdMask, 0);
  EXPECT_EQ(Control.indicators & (IND_PAUSE | IND_STOP), 0);
  EXPECT_EQ(Control.indicatorBlink & (IND_PAUSE | IND_STOP), 0);
}

TEST_F(Modes, StopRemindsAfterAnHourThenEveryMinute) {
  Enter(MODE_STOP);
  EXPECT_EQ(Control.modeTimer, 3600);
  std::vector<int> reminders;
  // 3720 seconds cover the first hour and two further minutes. The request bit is looked at after
  // every second, so the exact list also proves that it does not linger into the seconds between
  // two reminders.
  for (int s = 1; s <= 3720; ++s) {
    Second();
    if (Control.beepRequests & BEEP_REQ_STOP) reminders.push_back(s);
    if (s == 3599) {
      EXPECT_EQ(Control.indicatorBlink & IND_STOP, 0) << "steady for an hour";
    }
  }
  EXPECT_EQ(reminders, (std::vector<int>{3600, 3660, 3720}));
  EXPECT_EQ(Control.indicatorBlink & IND_STOP, IND_STOP);
  EXPECT_EQ(Control.mode, MODE_STOP);
}

TEST_F(Modes, FurtherKeysInAPauseHoldMoreChannelsAndNeverShortenIt) {
  Enter(MODE_AUTO);
  Pass(KEY_LIGHT);  // 600 s
  Seconds(100);
  // The new duration counts just if it is longer than what remains: 600 - 100 = 500 against 60
  // keeps 500. The heater's hold joins the light's and does not replace it.
  Pass(KEY_HEATER);  // 60 s would be shorter: the pause keeps its 500 s
  EXPECT_EQ(Count(INFORM_MODE, MODE_PAUSE), 2) << "every entry is reported";
  EXPECT_EQ(Control.modeTimer, 500);
  EXPECT_EQ(Control.holdMask, CH_LIGHT | CH_HEATER);
}

TEST_F(Modes, HeaterKeyTwiceRestoresTheHeaterHeldForAtLeastItsMinimumTime) {
  Enter(MODE_AUTO);
  ASSERT_EQ(Control.outputs & CH_HEATER, 0);
  Pass(KEY_HEATER);
  EXPECT_EQ(Control.outputs & CH_HEATER, CH_HEATER);
  EXPECT_EQ(Control.modeTimer, 60);
  // 50 seconds leave 10 on the timer. The second press needs 60 again, and the longer value wins,
  // so the heater is not released before its minimum time has passed.
  Seconds(50);
  Pass(KEY_HEATER);
  EXPECT_EQ(Control.outputs & CH_HEATER, 0);
  // The heater is off, as the thermostat wants, but it stays held until the pause ends.
  EXPECT_EQ(Control.holdMask & CH_HEATER, CH_HEATER);
  EXPECT_EQ(Control.modeTimer, 60) << "at least the heater time from the second press";
  Seconds(59);
  EXPECT_EQ(Control.mode, MODE_PAUSE);
  Second();
  EXPECT_EQ(Control.mode, MODE_AUTO);
}

TEST_F(Modes, PauseEnteredFromStopRunsForThePauseTimeNotTheStopReminderTime) {
  Enter(MODE_STOP);
  ASSERT_EQ(Control.modeTimer, 3600);
  // The longer-value rule holds within a pause but not here: if the 3600 left from stop were kept,
  // the pause would last an hour.
  Pass(KEY_PAUSE);
  EXPECT_EQ(Control.mode, MODE_PAUSE);
  EXPECT_EQ(Control.modeTimer, ParamMirror[EE_ID_PAUSE_TIME]);
}

TEST_F(Modes, PlainPauseFromStopLeavesTheOtherChannelsUntilTheDemandChanges) {
  Enter(MODE_STOP);
  Pass(KEY_HEATER);  // on by hand; the thermostat does not want it at 26.0
  Pass(KEY_FAN);
  Pass(KEY_PAUSE);
  // Entering the pause switches off the paused channels, here fan, filter and air. It does not
  // recompose the others, so the heater switched on by hand stays on against its demand.
  EXPECT_EQ(Control.outputs & 0x3F, CH_HEATER) << "the paused fan goes off";
  EXPECT_EQ(Control.outputBlink, 0);
  for (int i = 0; i < 5; ++i) Pass();
  EXPECT_EQ(Control.outputs & CH_HEATER, CH_HEATER);
  ClockTime = Time(8, 0);  // the morning wants the light: the demand changes
  Pass();
  // The changed demand recomposes every channel that is not held. The light comes on, the heater
  // returns to the thermostat's off, and fan, filter and air stay off because the pause holds
  // them.
  EXPECT_EQ(Control.outputs & 0x3F, CH_LIGHT);
}

TEST_F(Modes, ChannelForcedAgainstItsDemandBlinksAndPauseLedBlinksDuringAnOverride) {
  Enter(MODE_AUTO);
  Pass(KEY_FILTER);  // the filter is wanted: switching it off goes against the demand
  EXPECT_EQ(Control.outputBlink & CH_FILTER, CH_FILTER);
  EXPECT_EQ(Control.indicators & (IND_PAUSE | IND_STOP), IND_PAUSE);
  EXPECT_EQ(Control.indicatorBlink & IND_PAUSE, IND_PAUSE);
  Pass(KEY_FILTER);  // back on, as wanted
  // The filter is still held, but its state agrees with the demand again. The blink marks the
  // disagreement and not the hold.
  EXPECT_EQ(Control.outputBlink & CH_FILTER, 0);
  // A plain pause shows a steady pause LED.
  Enter(MODE_PAUSE);
  EXPECT_EQ(Control.indicators & (IND_PAUSE | IND_STOP), IND_PAUSE);
  // Both kinds of pause light the same LED; blinking tells an override by a channel key from a
  // plain pause.
  EXPECT_EQ(Control.indicatorBlink & IND_PAUSE, 0);
}

TEST_F(Modes, LightOverrideIsSavedAndTheDayPhaseTakesOverAfterThePauseTime) {
  ClockTime = Time(8, 0);
  Enter(MODE_AUTO);
  ASSERT_EQ(Control.outputs & CH_LIGHT, CH_LIGHT);
  Pass(KEY_LIGHT);
  EXPECT_EQ(Control.outputs & CH_LIGHT, 0);
  EXPECT_EQ(ParamMirror[EE_ID_DEVICE_STATE] & CH_LIGHT, 0);
  // The key press writes the state once. The recomposition when the pause ends is not saved, so it
  // adds no EEPROM traffic.
  EXPECT_EQ(WritesOf(EE_ID_DEVICE_STATE), 1);
  Seconds(599);
  EXPECT_EQ(Control.outputs & CH_LIGHT, 0);
  // The 600th second ends the pause. The time of day is still 8:00, when the light is wanted, so
  // automatic mode switches it back on.
  Second();
  EXPECT_EQ(Control.mode, MODE_AUTO);
  EXPECT_EQ(Control.outputs & CH_LIGHT, CH_LIGHT);
}

TEST_F(Modes, ManualChannelKeyInAutomaticModeTogglesItAndItsLedBlinks) {
  // 0x3D without bit 2 is 0x39, a manual heater. It must be set before Enter, whose power-up
  // builds the automatic channels from it.
  ParamMirror[EE_ID_DEVICE_CPU] = 0x3D & ~CH_HEATER;
  Enter(MODE_AUTO);
  EXPECT_EQ(Control.outputBlink & CH_HEATER, CH_HEATER);
  EXPECT_EQ(Control.outputBlink & CH_USER, 0) << "the user channel never blinks for this";
  // A manual channel has no automatic demand to override, so the key toggles it without a pause.
  // The new state is saved so that a restart can restore it.
  Pass(KEY_HEATER);
  EXPECT_EQ(Control.mode, MODE_AUTO);
  EXPECT_EQ(Count(INFORM_MODE), 0);
  EXPECT_EQ(Control.outputs & CH_HEATER, CH_HEATER);
  EXPECT_EQ(ParamMirror[EE_ID_DEVICE_STATE] & CH_HEATER, CH_HEATER);
}

TEST_F(Modes, ManualUserChannelOnAtStopComesBackAndStaysOnUntilTheNextStop) {
  Enter(MODE_AUTO);
  Pass(KEY_USER);
  ASSERT_EQ(Control.outputs & CH_USER, CH_USER);
  // Stop switches the user channel off and saves that state, so the fact that it was on survives
  // in Control.userRestore alone.
  Pass(KEY_STOP);
  EXPECT_EQ(Control.outputs & 0x3F, 0);
  EXPECT_EQ(ParamMirror[EE_ID_DEVICE_STATE], 0) << "stop by key saves everything off";
  EXPECT_TRUE(Control.userRestore);
  Pass(KEY_STOP);
  EXPECT_EQ(Control.mode, MODE_AUTO);
  EXPECT_EQ(Control.outputs & CH_USER, CH_USER);
  Pass(KEY_USER);  // off by hand; the next recomposition brings it back
  EXPECT_EQ(Control.outputs & CH_USER, 0);
  // The morning phase changes the demand, which forces a recomposition. userRestore is still set,
  // so the user channel comes back although the key had switched it off.
  ClockTime = Time(8, 0);
  Pass();
  EXPECT_EQ(Control.outputs & CH_USER, CH_USER);
  Pass(KEY_USER);  // off by hand and, before any recomposition, Stop
  // Stop takes userRestore from the channel's state at that moment. The channel is off now, so the
  // earlier request is dropped and leaving stop keeps it off.
  Pass(KEY_STOP);
  EXPECT_FALSE(Control.userRestore);
  Pass(KEY_STOP);
  EXPECT_EQ(Control.outputs & CH_USER, 0);
}

TEST_F(Modes, FanKeyStartsAnIdleRunEndsARunningOneAndOverridesTheThermostat) {
  Enter(MODE_AUTO);
  // False goes with staying in automatic mode. An idle fan is not switched on by the key itself;
  // the key leaves a request, which the test clears before the next case.
  EXPECT_FALSE(fw_FanKeyAuto());
  EXPECT_TRUE(Control.fanRequest);
  Control.fanRequest = false;
  Control.fanRunLeft = 40;
  Control.fanThermo = false;
  EXPECT_FALSE(fw_FanKeyAuto());
  // The run is cut to 1 and not to 0, so the normal countdown brings it to its end in the next
  // second.
  EXPECT_EQ(Control.fanRunLeft, 1) << "the run ends at the next second";
  Control.fanRunLeft = 40;
  Control.fanThermo = true;
  // The output is switched on by hand because no pass has run since fanThermo was set. The
  // override flips the current output, so the fan goes off and is held for the fan's work time.
  Control.outputs |= CH_FAN;
  fw_ModeAction(ACT_FAN_KEY);
  EXPECT_EQ(Control.mode, MODE_PAUSE);
  EXPECT_EQ(Control.outputs & CH_FAN, 0);
  EXPECT_EQ(Control.modeTimer, ParamMirror[EE_ID_FAN_WORK_TIME]);
}

TEST_F(Modes, AirKeyIsTheFanKeysTwin) {
  Enter(MODE_AUTO);
  EXPECT_FALSE(fw_AirKeyAuto());
  EXPECT_TRUE(Control.airRequest);
  Control.airRunLeft = 40;
  Control.airAlarmRun = true;
  // A run started by an alarm gives true and is also cut to its last second, so both results are
  // checked.
  EXPECT_TRUE(fw_AirKeyAuto());
  EXPECT_EQ(Control.airRunLeft, 1);
  ParamMirror[EE_ID_DEVICE_CPU] = 0x3D & ~CH_AIR;
  // A second Enter is needed because the automatic channels are read from EE_ID_DEVICE_CPU at
  // power-up. The toggle then happens inside fw_AirKeyAuto, which returns false.
  Enter(MODE_AUTO);
  EXPECT_FALSE(fw_AirKeyAuto());
  EXPECT_EQ(Control.outputs & CH_AIR, CH_AIR) << "a manual air pump toggles";
}

TEST_F(Modes, UserKeyStartsAndEndsATimedRun) {
  Enter(MODE_AUTO);
  // Set directly because power-up leaves the manual mode, in which the key would toggle the
  // channel.
  Control.userMode = USER_TIMED;
  Control.userOn = false;
  fw_UserKeyAuto();
  EXPECT_EQ(Control.userRunLeft, ParamMirror[EE_ID_USER_WORK_TIME]);
  // The key decides by userOn, and no pass runs here to update it after the start, so the test
  // sets it. Unlike a fan run, the timed run is cut straight to 0.
  Control.userOn = true;
  fw_UserKeyAuto();
  EXPECT_EQ(Control.userRunLeft, 0);
  EXPECT_EQ(Control.mode, MODE_AUTO);
}

// Any keys at any moment, with the mode and timing parameters at their extremes, keep
// the mode record consistent: the mode LEDs match the mode, stop holds every channel,
// automatic holds none, and a pause never outlasts its longest duration.
TEST_F(Modes, RandomKeysKeepTheModeInvariants) {
  struct Extreme {
    const char *name;
    uint16_t pauseTime, heaterTime, fanTime, filterTime, airTime, deviceCpu, pause;
  };
  // The first row has every channel manual and an empty pause mask. The second asks for everything
  // automatic, and its pause mask has bits beyond the six channels, which must not spoil holdMask.
  const Extreme extremes[] = {
      {"lowest", 30, 10, 10, 30, 10, 0x00, 0x0000},
      {"highest", 990, 600, 990, 990, 990, 0xFF, 0x7FFF},
      {"defaults", 600, 60, 60, 600, 300, 0x3D, 0x0038},
  };
  // The fixed seed makes the key sequence repeatable, so a failing step can be reached again. The
  // generator runs on across the rows, giving each one a different sequence.
  std::mt19937 rng(4);
  for (const Extreme &e : extremes) {
    SCOPED_TRACE(e.name);
    FactoryParameters();
    ParamMirror[EE_ID_PAUSE_TIME] = e.pauseTime;
    ParamMirror[EE_ID_MIN_HEATER_TIME] = e.heaterTime;
    ParamMirror[EE_ID_FAN_WORK_TIME] = e.fanTime;
    ParamMirror[EE_ID_FILTER_RESTART_TIME] = e.filterTime;
    ParamMirror[EE_ID_AIR_WORK_TIME] = e.airTime;
    ParamMirror[EE_ID_DEVICE_CPU] = e.deviceCpu;
    ParamMirror[EE_ID_PAUSE] = e.pause;
    PowerUp();
    for (int step = 0; step < 20000; ++step) {
      // About one step in three brings a key from 0 to 13, which includes numbers without an
      // action. One step in four is a device second, so 20000 steps cover roughly 5000 seconds per
      // row.
      const int key = rng() % 3 == 0 ? static_cast<int>(rng() % 14) : 0;
      if (rng() % 4 == 0) {
        Second(key);
      } else {
        Pass(key);
      }
      const uint8_t modeLeds = Control.indicators & (IND_PAUSE | IND_STOP);
      // The switch has no default branch, so this check is what catches a value above the last
      // mode.
      ASSERT_LE(Control.mode, MODE_PAUSE);
      switch (Control.mode) {
        case MODE_STARTUP: ASSERT_EQ(modeLeds, IND_PAUSE | IND_STOP); break;
        case MODE_AUTO:
          ASSERT_EQ(modeLeds, 0);
          ASSERT_EQ(Control.holdMask, 0);
          // No time may be left over from a stop or pause, or the timer would later deliver its
          // action in automatic mode.
          ASSERT_EQ(Control.modeTimer, 0);
          break;
        case MODE_STOP:
          ASSERT_EQ(modeLeds, IND_STOP);
          ASSERT_EQ(Control.holdMask, 0x3F);
          ASSERT_LE(Control.modeTimer, 3600);
          break;
        case MODE_PAUSE:
          ASSERT_EQ(modeLeds, IND_PAUSE);
          // 990 is the largest duration in the table. Repeated keys extend a pause to the longer
          // of two times and never add them up, so this limit holds however many are pressed.
          ASSERT_LE(Control.modeTimer, 990);
          break;
      }
      // Bits 6 and 7 are the sensor inputs. They must not blink even when EE_ID_DEVICE_CPU is
      // 0xFF.
      ASSERT_EQ(Control.outputBlink & 0xC0, 0);
    }
  }
}

}  // namespace
}  // namespace controltest
