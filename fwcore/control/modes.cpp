// modes.cpp - the four operating modes: what each does with the pass's action, the entries
// into automatic, stop and pause mode, and the channel keys in automatic mode.
#include "control/control.h"
#include "data/data.h"

namespace {

constexpr uint16_t STOP_FIRST_REMINDER = 3600;
constexpr uint16_t STOP_REMINDER_PERIOD = 60;
constexpr ChannelSet RELAY_SET = 0x3F;
// Manual channels that blink in automatic mode; the user channel never does.
constexpr ChannelSet MANUAL_BLINK_SET = 0x3D;
constexpr uint8_t MODE_LEDS = IND_PAUSE | IND_STOP;

// The startup mode ends in stop with the saved outputs, and goes on to automatic mode
// when the owner chose so.
void StartupEnd() {
  fw_UpdateSummer();
  fw_EnterStop(true);
  if (fw_ParamBit(EE_ID_OPTIONS, 4)) fw_EnterAuto();
}

// A device left in stop mode reminds its owner: blinking stop LED and a long beep.
void StopReminder() {
  Control.indicatorBlink |= IND_STOP;
  Control.beepRequests |= BEEP_REQ_STOP;
  Control.modeTimer = STOP_REMINDER_PERIOD;
}

// How long a channel key overrides an automatic channel (0: the pause time).
uint16_t OverrideSeconds(ChannelSet channel) {
  switch (channel) {
    case CH_HEATER: return ParamMirror[EE_ID_MIN_HEATER_TIME];
    case CH_FAN: return ParamMirror[EE_ID_FAN_WORK_TIME];
    case CH_FILTER: return ParamMirror[EE_ID_FILTER_RESTART_TIME];
    case CH_AIR: return ParamMirror[EE_ID_AIR_WORK_TIME];
    default: return 0;
  }
}

// The channel of a channel key's action (0 for the other actions).
ChannelSet ChannelOf(ControlAction action) {
  if (action < ACT_LIGHT_KEY || action > ACT_AIR_KEY) return 0;
  return static_cast<ChannelSet>(1u << (action - ACT_LIGHT_KEY));
}

}  // namespace

// Hands the pass's action to the handler of the mode in effect.
void fw_ModeAction(ControlAction action) {
  switch (Control.mode) {
    case MODE_STARTUP: fw_StartupAction(action); break;
    case MODE_AUTO: fw_AutoAction(action); break;
    case MODE_STOP: fw_StopAction(action); break;
    case MODE_PAUSE: fw_PauseAction(action); break;
    default: break;
  }
}

// The five startup seconds ignore every key; only the end of the timer counts.
void fw_StartupAction(ControlAction action) {
  if (action == ACT_MODE_TIMER) StartupEnd();
}

// Automatic mode: channel keys override (or toggle a manual channel), demand recomposes.
void fw_AutoAction(ControlAction action) {
  switch (action) {
    case ACT_STOP_KEY: fw_EnterStop(false); break;
    case ACT_PAUSE_KEY: fw_EnterPause(0, 0); break;
    case ACT_USER_KEY: fw_UserKeyAuto(); break;
    case ACT_FAN_KEY:
      if (fw_FanKeyAuto()) fw_EnterPause(CH_FAN, OverrideSeconds(CH_FAN));
      break;
    case ACT_AIR_KEY:
      if (fw_AirKeyAuto()) fw_EnterPause(CH_AIR, OverrideSeconds(CH_AIR));
      break;
    case ACT_LIGHT_KEY:
    case ACT_HEATER_KEY:
    case ACT_FILTER_KEY: {
      const ChannelSet channel = ChannelOf(action);
      fw_EnterPause(channel, OverrideSeconds(channel));
      break;
    }
    case ACT_DEMAND_CHANGED: fw_ComposeOutputs(); break;
    default: break;
  }
}

// Stop mode: channels stand still and only their keys switch them.
void fw_StopAction(ControlAction action) {
  switch (action) {
    case ACT_STOP_KEY: fw_EnterAuto(); break;
    case ACT_PAUSE_KEY: fw_EnterPause(0, 0); break;
    case ACT_MODE_TIMER: StopReminder(); break;
    default: {
      const ChannelSet channel = ChannelOf(action);
      if (channel != 0) fw_ToggleOutputs(channel);
      break;
    }
  }
}

// Pause mode: further keys hold further channels, Pause or the timer resume automatic mode.
void fw_PauseAction(ControlAction action) {
  switch (action) {
    case ACT_STOP_KEY: fw_EnterStop(false); break;
    case ACT_PAUSE_KEY:
    case ACT_MODE_TIMER: fw_EnterAuto(); break;
    case ACT_DEMAND_CHANGED: fw_ComposeOutputs(); break;
    default: {
      const ChannelSet channel = ChannelOf(action);
      if (channel != 0) fw_EnterPause(channel, OverrideSeconds(channel));
      break;
    }
  }
}

// Automatic mode: holds released, manual channels blink, outputs follow the demand.
void fw_EnterAuto() {
  fw_SetMode(MODE_AUTO);
  Control.modeTimer = 0;
  Control.outputBlink = static_cast<ChannelSet>(~Control.autoMask & MANUAL_BLINK_SET);
  Control.holdMask = 0;
  Control.indicators &= static_cast<uint8_t>(~MODE_LEDS);
  Control.indicatorBlink &= static_cast<uint8_t>(~MODE_LEDS);
  fw_ComposeOutputs();
}

// Stop mode holds every channel: all off by key (a manual user channel that was on is
// remembered for the return to automatic mode), the saved set at startup.
void fw_EnterStop(bool restore) {
  fw_SetMode(MODE_STOP);
  Control.modeTimer = STOP_FIRST_REMINDER;
  Control.userRestore = false;
  ChannelSet next = 0;
  if (restore) {
    if (fw_ParamBit(EE_ID_OPTIONS, 6)) {
      next = static_cast<ChannelSet>(ParamMirror[EE_ID_DEVICE_STATE] & RELAY_SET);
    }
  } else if (Control.userMode == USER_MANUAL && (Control.outputs & CH_USER) != 0) {
    Control.userRestore = true;
  }
  Control.outputBlink = 0;
  Control.holdMask = RELAY_SET;
  Control.indicators &= static_cast<uint8_t>(~MODE_LEDS);
  Control.indicatorBlink &= static_cast<uint8_t>(~MODE_LEDS);
  Control.indicators |= IND_STOP;
  fw_SetOutputs(next, true);
}

// Pause: a plain pause (mask 0) switches the EE_ID_PAUSE channels off and holds them; an
// override toggles and holds one automatic channel. A key in a running pause only ever
// lengthens it; a pause entered from another mode runs for its own time.
void fw_EnterPause(ChannelSet mask, uint16_t seconds) {
  if (mask != 0 && (mask & Control.autoMask) == 0) {
    fw_ToggleOutputs(mask);
    return;
  }
  const bool wasPaused = Control.mode == MODE_PAUSE;
  fw_SetMode(MODE_PAUSE);
  Control.indicators &= static_cast<uint8_t>(~MODE_LEDS);
  Control.indicatorBlink &= static_cast<uint8_t>(~MODE_LEDS);
  Control.indicators |= IND_PAUSE;
  if (seconds == 0) seconds = ParamMirror[EE_ID_PAUSE_TIME];

  if (mask != 0) {
    Control.indicatorBlink |= IND_PAUSE;
    Control.holdMask |= mask;
    fw_ToggleOutputs(mask);
    if ((Control.outputs & mask) != (Control.demand & mask)) {
      Control.outputBlink |= mask;
    } else {
      Control.outputBlink &= static_cast<ChannelSet>(~mask);
    }
  } else {
    Control.outputBlink = 0;
    Control.holdMask = static_cast<ChannelSet>(ParamMirror[EE_ID_PAUSE] & 0xFF);
    fw_SetOutputs(static_cast<ChannelSet>(Control.outputs & ~Control.holdMask), false);
  }

  // The stop mode's reminder countdown is no pause time: it is replaced, not extended.
  if (!wasPaused || Control.modeTimer < seconds) Control.modeTimer = seconds;
}

// The User key in automatic mode: starts or ends a timed run, else overrides the channel.
void fw_UserKeyAuto() {
  if (Control.userMode == USER_TIMED) {
    Control.userRunLeft = Control.userOn ? 0 : ParamMirror[EE_ID_USER_WORK_TIME];
    return;
  }
  fw_EnterPause(CH_USER, 0);
}

// The Fan key in automatic mode: a manual fan toggles, an idle fan starts a run, a running
// fan stops at the next second; true when the thermostat would keep it on, so the caller
// overrides it off.
bool fw_FanKeyAuto() {
  if ((Control.autoMask & CH_FAN) == 0) {
    fw_ToggleOutputs(CH_FAN);
    return false;
  }
  if (Control.fanRunLeft == 0) {
    Control.fanRequest = true;
    return false;
  }
  Control.fanRunLeft = 1;
  return Control.fanThermo;
}

// The Air key in automatic mode, the air-pump twin of the Fan key.
bool fw_AirKeyAuto() {
  if ((Control.autoMask & CH_AIR) == 0) {
    fw_ToggleOutputs(CH_AIR);
    return false;
  }
  if (Control.airRunLeft == 0) {
    Control.airRequest = true;
    return false;
  }
  Control.airRunLeft = 1;
  return Control.airAlarmRun;
}
