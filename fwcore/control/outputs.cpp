// outputs.cpp - the channel outputs: setting, toggling and composing them from the automatic
// demand, the relay image in the output slots, the mode report and the schedule helpers.
#include "control/control.h"
#include "data/data.h"
#include "runtime/hal.h"

OutputSlot OutputSlots[OUTPUT_SLOTS];

// The one place where outputs change; a change asks for the outputs beep, and the relay
// image always follows, also when nothing changed.
void fw_SetOutputs(ChannelSet channels, bool save) {
  if (channels != Control.outputs) Control.beepRequests |= BEEP_REQ_OUTPUTS;
  Control.outputs = channels;
  fw_OutputSlotStore(0, fw_RelayImage());
  if (save) fw_ParamSet(EE_ID_DEVICE_STATE, Control.outputs, 0);
}

// A channel key's manual switch: off when on, on when off, and remembered across power-up.
void fw_ToggleOutputs(ChannelSet mask) {
  const ChannelSet next = (Control.outputs & mask) != 0
                              ? static_cast<ChannelSet>(Control.outputs & ~mask)
                              : static_cast<ChannelSet>(Control.outputs | mask);
  fw_SetOutputs(next, true);
}

// Automatic channels that are not held follow the demand; manual and held ones stay.
void fw_ComposeOutputs() {
  const ChannelSet free = static_cast<ChannelSet>(~Control.holdMask & Control.autoMask);
  const ChannelSet on = static_cast<ChannelSet>(Control.demand & free);
  const ChannelSet off = static_cast<ChannelSet>(~Control.demand & free);
  ChannelSet next = static_cast<ChannelSet>((Control.outputs | on) & ~off);
  if (Control.userMode == USER_MANUAL && Control.userRestore) next |= CH_USER;
  fw_SetOutputs(next, false);
}

// Every entry into automatic, stop or pause is reported, also a re-entry.
void fw_SetMode(uint8_t mode) {
  Control.mode = mode;
  hal_Inform(INFORM_MODE, mode);
}

// Writes a slot's value and leaves its confirmation as it was.
void fw_OutputSlotStore(uint8_t index, uint8_t value) {
  if (index >= OUTPUT_SLOTS) return;
  OutputSlots[index].value = value;
}

// Hands a value to the relay link; the simulated link confirms at once.
void fw_OutputSlotSend(uint8_t index, uint8_t value) {
  if (index >= OUTPUT_SLOTS) return;
  OutputSlots[index].value = value;
  OutputSlots[index].confirmed = 1;
}

// Whether the relay link has confirmed the slot.
bool fw_OutputSlotConfirmed(uint8_t index) {
  return index < OUTPUT_SLOTS && OutputSlots[index].confirmed != 0;
}

// One bit per relay output; channels that share a relay number share its bit.
uint8_t fw_RelayImage() {
  uint8_t image = 0;
  for (int i = 0; i < RELAY_CHANNELS; ++i) {
    if ((Control.outputs >> i) & 1u) image |= Control.relayMask[i];
  }
  return image;
}

// The date and the time of day are tested separately: on a later day the start still
// waits for its time of day.
bool fw_IsDue(uint8_t dateParam, uint8_t timeParam) {
  return ClockDate >= ParamMirror[dateParam] && ClockTime >= ParamMirror[timeParam];
}

// Next start = now + period + extra minutes. The date and the time are validated on their
// own, so a refused date leaves the old date beside the new time.
void fw_ScheduleNext(uint8_t dateParam, uint8_t timeParam, uint16_t period, uint16_t extraMinutes) {
  PackedDate date = ClockDate;
  PackedTime time = ClockTime;
  fw_DateAddDuration(date, time, period);
  // Whole hours go into the high byte so a long extra still gives a valid minute.
  const uint16_t extra = static_cast<uint16_t>(((extraMinutes / 60) << 8) | (extraMinutes % 60));
  fw_DateAddDuration(date, time, extra);
  fw_ParamSet(dateParam, date, 0);
  fw_ParamSet(timeParam, time, 0);
}
