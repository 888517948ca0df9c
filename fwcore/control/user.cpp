// user.cpp - the user channel: taking over its twelve modes and running the one in effect.
#include "control/control.h"
#include "data/data.h"

namespace {

constexpr uint16_t INPUT_SWITCH_LOCK_SECONDS = 5;

// The channel's own state follows its demand.
void WantOn() {
  Control.demand |= CH_USER;
  Control.userOn = true;
}

void Automatic() { Control.autoMask |= CH_USER; }

// Next periodic start: after the period and the whole minutes of the run.
void SchedulePeriodic() {
  fw_ScheduleNext(EE_ID_USER_DATE, EE_ID_USER_TIME, ParamMirror[EE_ID_USER_PERIOD],
                  static_cast<uint16_t>((ParamMirror[EE_ID_USER_WORK_TIME] + 59) / 60));
}

// A refused mode is written back, so the stored mode is always the one in effect.
void TakeOver(uint16_t m) {
  switch (m) {
    case USER_MANUAL:
      Control.autoMask &= static_cast<uint8_t>(~CH_USER);
      Control.userOn = false;
      Control.userMode = USER_MANUAL;
      break;
    case USER_TIMED:
      Automatic();
      Control.userOn = false;
      Control.userRunLeft = 0;
      Control.userMode = USER_TIMED;
      break;
    case USER_WATER_TEMP:
    case USER_AIR_TEMP:
      if (ParamMirror[EE_ID_USER_TEMP_ON] >= ParamMirror[EE_ID_USER_TEMP_OFF]) {
        Automatic();
        Control.userMode = static_cast<uint8_t>(m);
      }
      break;
    case USER_PERIODIC:
      SchedulePeriodic();
      Automatic();
      Control.userMode = USER_PERIODIC;
      Control.userRunLeft = 0;
      break;
    case USER_TIME_WINDOW:
      if (ParamMirror[EE_ID_USER_TIME_ON] != ParamMirror[EE_ID_USER_TIME_OFF]) {
        Automatic();
        Control.userMode = USER_TIME_WINDOW;
      }
      break;
    case USER_INPUT1:
    case USER_INPUT2:
      Automatic();
      Control.userMode = static_cast<uint8_t>(m);
      Control.userRunLeft = 0;
      Control.userOn = false;
      break;
    case USER_MORNING:
    case USER_DAY:
    case USER_EVENING:
    case USER_NIGHT:
      Automatic();
      Control.userMode = static_cast<uint8_t>(m);
      Control.userRunLeft = 0;
      break;
    default: break;
  }
  if (Control.userMode != m) fw_ParamSet(EE_ID_USER_MODE, Control.userMode, 0);
}

// Thermostat with hysteresis: on at or above TEMP_ON, off below TEMP_OFF.
void Thermostat(int t) {
  if (Control.userOn) {
    if (t < static_cast<int16_t>(ParamMirror[EE_ID_USER_TEMP_OFF])) {
      Control.userOn = false;
    } else {
      Control.demand |= CH_USER;
    }
  } else if (t >= static_cast<int16_t>(ParamMirror[EE_ID_USER_TEMP_ON])) {
    WantOn();
  }
}

// A 5-second lock after each switching keeps a chattering contact from toggling it.
void FollowInput(bool active) {
  if (Control.userOn) {
    if (active || Control.userRunLeft != 0) {
      Control.demand |= CH_USER;
    } else {
      Control.userOn = false;
      Control.userRunLeft = INPUT_SWITCH_LOCK_SECONDS;
    }
  } else if (active && Control.userRunLeft == 0) {
    WantOn();
    Control.userRunLeft = INPUT_SWITCH_LOCK_SECONDS;
  }
}

// On inside the daily window; a window whose start is later than its end spans midnight.
bool InWindow(PackedTime t) {
  const PackedTime on = ParamMirror[EE_ID_USER_TIME_ON];
  const PackedTime off = ParamMirror[EE_ID_USER_TIME_OFF];
  if (on < off) return t >= on && t < off;
  return t >= on || t < off;
}

}  // namespace

// The mode is read once, so a refused mode's behaviour still runs in the refusing pass.
void fw_UserChannelStep() {
  const uint16_t m = ParamMirror[EE_ID_USER_MODE];
  if (m != Control.userMode) TakeOver(m);

  switch (m) {
    case USER_TIMED:
      if (Control.userRunLeft != 0) {
        WantOn();
      } else {
        Control.userOn = false;
      }
      break;
    case USER_WATER_TEMP: Thermostat(fw_WaterTemp()); break;
    case USER_AIR_TEMP: Thermostat(fw_AirTemp()); break;
    case USER_PERIODIC:
      if (fw_IsDue(EE_ID_USER_DATE, EE_ID_USER_TIME)) {
        SchedulePeriodic();
        WantOn();
        Control.userRunLeft = ParamMirror[EE_ID_USER_WORK_TIME];
      } else if (Control.userRunLeft != 0) {
        WantOn();
      } else {
        Control.userOn = false;
      }
      break;
    case USER_TIME_WINDOW:
      if (InWindow(ClockTime)) {
        WantOn();
      } else {
        Control.userOn = false;
      }
      break;
    case USER_INPUT1: FollowInput(Control.input1State); break;
    case USER_INPUT2: FollowInput(Control.input2State); break;
    case USER_MORNING:
      if (Control.phase == PHASE_MORNING) Control.demand |= CH_USER;
      break;
    case USER_DAY:
      if (Control.phase == PHASE_DAY) Control.demand |= CH_USER;
      break;
    case USER_EVENING:
      if (Control.phase == PHASE_EVENING) Control.demand |= CH_USER;
      break;
    case USER_NIGHT:
      if (Control.phase == PHASE_NIGHT) Control.demand |= CH_USER;
      break;
    default: break;
  }
}
