// alarms.cpp - alarm codes and LED, the sensor inputs, the control beeps, the output link.
#include "control/control.h"
#include "data/data.h"
#include "runtime/hal.h"
#include "runtime/runtime.h"

namespace {

// Bit n of a 16-bit code; bits beyond the code's width select nothing.
uint16_t CodeBit(uint8_t bit) { return static_cast<uint16_t>(bit < 16 ? 1u << bit : 0u); }

// A bit already as wanted is left alone: the store would write nothing for it. The
// firmware raises or clears its standing alarms in every pass, nearly always unchanged.
void SetCodeBit(uint8_t param, uint16_t mask) {
  if ((ParamMirror[param] & mask) != mask) fw_ParamSet(param, mask, 0xFFFF);
}
void ClearCodeBit(uint8_t param, uint16_t mask) {
  if ((ParamMirror[param] & mask) != 0) fw_ParamSet(param, 0, static_cast<uint16_t>(~mask));
}

// A changed input is taken only once the last change's lock has run out: once a second.
void FollowInput(bool active, bool &state, uint8_t &lock, int alarmOption, uint8_t alarm) {
  if (active == state) return;
  if (lock == 0) {
    state = active;
    if (fw_ParamBit(EE_ID_OPTIONS, alarmOption)) {
      fw_AlarmSet(alarm, active ? ALARM_RAISE_AUTO_LATCH : ALARM_CLEAR);
    }
  }
  lock = 1;
}

}  // namespace

// how 2 latches only in automatic mode; the host hears the code after every call.
void fw_AlarmSet(uint8_t bit, uint8_t how) {
  const uint16_t mask = CodeBit(bit);
  if (how != ALARM_CLEAR) {
    SetCodeBit(EE_ID_ALARM_CODE, mask);
    if (!(how == ALARM_RAISE_AUTO_LATCH && Control.mode != MODE_AUTO)) {
      SetCodeBit(EE_ID_LATCH_ALARM_CODE, mask);
    }
  } else {
    ClearCodeBit(EE_ID_ALARM_CODE, mask);
  }
  hal_Inform(INFORM_ALARM, ParamMirror[EE_ID_ALARM_CODE]);
}

// Clears latched and current bit; a clock alarm's reset also zeroes its event counter.
void fw_AlarmReset(uint8_t bit) {
  if (bit == ALARM_RESET_ALL) {
    fw_ParamSet(EE_ID_LATCH_ALARM_CODE, 0, 0);
    fw_ParamSet(EE_ID_ALARM_CODE, 0, 0);
    fw_ParamSet(EE_ID_CLOCK_RESET_COUNTER, 0, 0);
    fw_ParamSet(EE_ID_CLOCK_STOP_COUNTER, 0, 0);
  } else {
    const uint16_t mask = CodeBit(bit);
    ClearCodeBit(EE_ID_LATCH_ALARM_CODE, mask);
    ClearCodeBit(EE_ID_ALARM_CODE, mask);
    if (bit == ALARM_CLOCK_RESET) fw_ParamSet(EE_ID_CLOCK_RESET_COUNTER, 0, 0);
    if (bit == ALARM_CLOCK_STOPPED) fw_ParamSet(EE_ID_CLOCK_STOP_COUNTER, 0, 0);
  }
  hal_Inform(INFORM_ALARM, ParamMirror[EE_ID_ALARM_CODE]);
}

// Midnight clearing once per 00:00 minute; LED steady while an alarm stands, else blinking.
void fw_AlarmIndicatorStep() {
  if (ClockTime == 0) {
    if (!Control.midnightDone) {
      Control.midnightDone = true;
      if (!fw_ParamBit(EE_ID_OPTIONS, 13)) fw_AlarmReset(ALARM_RESET_ALL);
    }
  } else {
    Control.midnightDone = false;
  }
  const uint16_t current = ParamMirror[EE_ID_ALARM_CODE];
  if (ParamMirror[EE_ID_LATCH_ALARM_CODE] != 0 || current != 0) {
    Control.indicators |= IND_ALARM;
    if (current == 0) {
      Control.indicatorBlink |= IND_ALARM;
    } else {
      Control.beepRequests |= BEEP_REQ_ALARM;
      Control.indicatorBlink &= static_cast<uint8_t>(~IND_ALARM);
    }
  } else {
    Control.indicators &= static_cast<uint8_t>(~IND_ALARM);
    Control.indicatorBlink &= static_cast<uint8_t>(~IND_ALARM);
  }
}

// Inverted by default, so a host answer of 0 is active; shown on group A bits 6 and 7.
void fw_SensorInputStep() {
  const int raw = fw_SensorInputs();
  bool a1 = (raw & 1) != 0;
  bool a2 = (raw & 2) != 0;
  if (fw_ParamBit(EE_ID_OPTIONS, 8)) a1 = !a1;
  if (fw_ParamBit(EE_ID_OPTIONS, 9)) a2 = !a2;
  FollowInput(a1, Control.input1State, Control.input1Lock, 10, ALARM_INPUT1);
  FollowInput(a2, Control.input2State, Control.input2Lock, 11, ALARM_INPUT2);
  if (Control.input1State) {
    Control.outputs |= CH_SENSOR1;
    Control.beepRequests |= BEEP_REQ_INPUT1;
  } else {
    Control.outputs &= static_cast<uint8_t>(~CH_SENSOR1);
  }
  if (Control.input2State) {
    Control.outputs |= CH_SENSOR2;
    Control.beepRequests |= BEEP_REQ_INPUT2;
  } else {
    Control.outputs &= static_cast<uint8_t>(~CH_SENSOR2);
  }
}

// Repeating signals get one beep per hold-off cycle; requests while busy are dropped.
void fw_BeepStep() {
  if (fw_BeepIdle()) {
    const uint8_t req = Control.beepRequests;
    if (req & BEEP_REQ_STOP) {
      fw_BeepStart(2000, 7);
    } else if (req & BEEP_REQ_OUTPUTS) {
      fw_BeepStart(100, 2);
    } else if (Control.beepHoldoff == 0) {
      if (req & BEEP_REQ_ALARM) {
        fw_BeepStart(500, 3);
      } else if (req & BEEP_REQ_SERVICE) {
        fw_BeepStart(500, 4);
      } else if (req & BEEP_REQ_INPUT1) {
        fw_BeepStart(50, 5);
      } else if (req & BEEP_REQ_INPUT2) {
        fw_BeepStart(50, 6);
      }
      Control.beepHoldoff = ParamMirror[EE_ID_ENGINE_BEEPER_PERIOD];
    }
  }
  Control.beepRequests = 0;
}

// Alarm 3 while the relays have not confirmed slot 0; the image is resent once a minute.
void fw_OutputLinkStep() {
  if (fw_OutputSlotConfirmed(0)) {
    fw_AlarmSet(ALARM_OUTPUT_LINK, ALARM_CLEAR);
    return;
  }
  fw_AlarmSet(ALARM_OUTPUT_LINK, ALARM_RAISE_AUTO_LATCH);
  if (Control.linkRetryLeft == 0) {
    Control.linkRetryLeft = 60;
    fw_OutputSlotSend(0, fw_RelayImage());
  }
}
