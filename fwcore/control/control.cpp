// control.cpp - the control pass: the one control record, its power-up, the order of the
// controllers in a pass, the once-per-second housekeeping and the keys' actions.
#include "control/control.h"

#include "data/data.h"
#include "runtime/fw_testing.h"
#include "runtime/runtime.h"

ControlState Control;

namespace {

constexpr uint16_t SECONDS_PER_HOUR = 3600;
constexpr uint16_t SERVICE_HOURS_BLINK_LIMIT = 48;

// Relay number of each channel bit 0..5.
constexpr uint8_t RelayParam[RELAY_CHANNELS] = {EE_ID_LIGHT_PIN, EE_ID_USER_PIN,   EE_ID_HEATER_PIN,
                                                EE_ID_FAN_PIN,   EE_ID_FILTER_PIN, EE_ID_AIR_PIN};

// Decrements a countdown that has not yet run out.
template <typename T>
void CountDown(T &value) {
  if (value != 0) value = static_cast<T>(value - 1);
}

}  // namespace

// Power-up: the startup mode with everything off, the masks taken from the parameters and
// the alarm and service codes cleaned of bits no part of the device uses.
void fw_ControlInit() {
  Control = ControlState{};  // secondElapsed is stored: the tick may set it meanwhile
  Control.adaptation = static_cast<uint8_t>(ParamMirror[EE_ID_ADAPTATION]);
  Control.autoMask = static_cast<ChannelSet>(ParamMirror[EE_ID_DEVICE_CPU] & 0xFD);
  for (int i = 0; i < RELAY_CHANNELS; ++i) {
    const uint16_t relay = ParamMirror[RelayParam[i]];
    Control.relayMask[i] = static_cast<uint8_t>(relay < 8 ? 1u << relay : 0u);
  }
  Control.summer = false;
  fw_OutputSlotStore(0, 0);
  fw_AlarmReset(ALARM_OUTPUT_LINK);
  fw_ParamSet(EE_ID_ALARM_CODE, ParamMirror[EE_ID_ALARM_CODE] & 0x1FFF, 0);
  fw_ParamSet(EE_ID_SERVICE_CODE, ParamMirror[EE_ID_SERVICE_CODE] & 0x01FF, 0);
  if ((Control.autoMask & CH_HEATER) == 0) fw_AlarmReset(ALARM_WATER_SENSOR);
  if (!fw_ParamBit(EE_ID_OPTIONS, 0)) {
    for (uint8_t item = 0; item < SERVICE_ITEMS; ++item) fw_ServiceMark(item, false);
    fw_ParamSet(EE_ID_OPTIONS, 0x0001, 0xFFFF);
  }
}

// One pass: every controller states its demand, then at most one action reaches the mode
// handler, and both indicator groups show the result.
void fw_ControlPass(int key) {
  const ChannelSet previousDemand = Control.demand;
  Control.demand = 0;

  ControlAction action = fw_ControlSecond();
  if (action == ACT_NONE) action = fw_KeyToAction(key);

  fw_DayPhaseStep();
  fw_AdaptationStep();
  fw_HeaterStep();
  fw_FanStep();
  fw_AirStep();
  fw_FilterStep();
  fw_ServiceStep();
  fw_AlarmIndicatorStep();
  fw_SensorInputStep();
  fw_UserChannelStep();
  fw_BeepStep();
  fw_OutputLinkStep();

  if (action == ACT_NONE && Control.demand != previousDemand) action = ACT_DEMAND_CHANGED;
  if (action != ACT_NONE) fw_ModeAction(action);

  fw_SetIndicatorsA(Control.outputs, Control.outputBlink);
  fw_SetIndicatorsB(Control.indicators, Control.indicatorBlink);
}

// The device-second work; a second the tick signals while it runs merges with this one.
ControlAction fw_ControlSecond() {
  if (Control.secondElapsed.load(std::memory_order_relaxed) != 1) return ACT_NONE;
  Control.secondElapsed.store(0, std::memory_order_relaxed);

  ControlAction result = ACT_NONE;
  if (Control.modeTimer != 0) {
    --Control.modeTimer;
    if (Control.modeTimer == 0) result = ACT_MODE_TIMER;
  }

  CountDown(Control.fanRunLeft);
  CountDown(Control.airRunLeft);
  CountDown(Control.heaterLock);
  CountDown(Control.input1Lock);
  CountDown(Control.input2Lock);
  CountDown(Control.beepHoldoff);
  CountDown(Control.userRunLeft);
  CountDown(Control.linkRetryLeft);

  if (++Control.hourSeconds >= SECONDS_PER_HOUR) {
    Control.hourSeconds = 0;
    if (Control.serviceHours >= 1 && Control.serviceHours <= SERVICE_HOURS_BLINK_LIMIT) {
      ++Control.serviceHours;
    }
    fw_UpdateSummer();
  }

  fw_MoonRampStep();
  return result;
}

// Channel keys, Stop and Pause act on the device; the navigation keys belong to the screens.
ControlAction fw_KeyToAction(int key) {
  if (key >= KEY_LIGHT && key <= KEY_AIR) {
    return static_cast<ControlAction>(ACT_LIGHT_KEY + (key - KEY_LIGHT));
  }
  if (key == KEY_STOP) return ACT_STOP_KEY;
  if (key == KEY_PAUSE) return ACT_PAUSE_KEY;
  return ACT_NONE;
}

// Load-time state for tests: the control record and the output slots as the library
// holds them before any power-up.
void fw_ControlResetForTest() {
  Control = ControlState{};
  for (OutputSlot &slot : OutputSlots) slot = OutputSlot{};
}
