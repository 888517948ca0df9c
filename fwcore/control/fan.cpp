// fan.cpp - the fan, the air pump and the filter: periodic, key and protective runs.
#include "control/control.h"
#include "data/data.h"

namespace {

// Whole minutes a run of `seconds` lasts, so the next start lies after its end.
uint16_t RunMinutes(uint16_t seconds) { return static_cast<uint16_t>((seconds + 59) / 60); }

bool Night() { return Control.phase == PHASE_NIGHT; }

}  // namespace

// The thermostat reloads the run, so the fan runs a work time on after the water cooled.
// A start that falls due is the pass's only reason to run: a skipped night start drops
// the demand of a run still going for that one pass, as the device does.
void fw_FanStep() {
  bool run = false;
  if (Control.fanRequest || fw_IsDue(EE_ID_FAN_DATE, EE_ID_FAN_TIME)) {
    fw_ScheduleNext(EE_ID_FAN_DATE, EE_ID_FAN_TIME, ParamMirror[EE_ID_FAN_PERIOD],
                    RunMinutes(ParamMirror[EE_ID_FAN_WORK_TIME]));
    run = Control.fanRequest || !Night() || fw_ParamBit(EE_ID_OPTIONS, 5);
    Control.fanRequest = false;
  } else if (Control.fanRunLeft != 0) {
    Control.demand |= CH_FAN;
  }

  Control.fanThermo = false;
  if (fw_ParamBit(EE_ID_OPTIONS_2, 2) && Control.adaptation != ADAPT_ILL_FISH) {
    const int water = fw_WaterTemp();
    const int threshold = static_cast<int16_t>(ParamMirror[EE_ID_FAN_ON_TEMP]);
    if (water >= threshold && (!Night() || fw_ParamBit(EE_ID_OPTIONS_2, 3))) {
      Control.fanThermo = true;
    }
  }

  if (run || Control.fanThermo) {
    Control.demand |= CH_FAN;
    Control.fanRunLeft = ParamMirror[EE_ID_FAN_WORK_TIME];
  }
}

// The hot-water run has no run time of its own: the pump stops as the alarm clears.
void fw_AirStep() {
  bool run = false;
  if (Control.airRequest || fw_IsDue(EE_ID_AIR_DATE, EE_ID_AIR_TIME)) {
    fw_ScheduleNext(EE_ID_AIR_DATE, EE_ID_AIR_TIME, ParamMirror[EE_ID_AIR_PERIOD],
                    RunMinutes(ParamMirror[EE_ID_AIR_WORK_TIME]));
    run = Control.airRequest || !Night() || fw_ParamBit(EE_ID_OPTIONS, 3);
    Control.airRequest = false;
    if (run) Control.airRunLeft = ParamMirror[EE_ID_AIR_WORK_TIME];
  } else {
    run = Control.airRunLeft != 0;
  }

  Control.airAlarmRun = false;
  if (fw_ParamBit(EE_ID_OPTIONS_2, 4) && fw_ParamBit(EE_ID_ALARM_CODE, ALARM_WATER_HOT) &&
      (!Night() || fw_ParamBit(EE_ID_OPTIONS_2, 5))) {
    Control.airAlarmRun = true;
  }

  if (run || Control.airAlarmRun) Control.demand |= CH_AIR;
}

// The filter LED flashes in automatic mode while the filter rests at night.
void fw_FilterStep() {
  if (fw_ParamBit(EE_ID_OPTIONS_2, 1) || !Night()) {
    Control.demand |= CH_FILTER;
    if (Control.mode == MODE_AUTO) Control.outputBlink &= static_cast<uint8_t>(~CH_FILTER);
  } else if (Control.mode == MODE_AUTO) {
    Control.outputBlink |= CH_FILTER;
  }
}
