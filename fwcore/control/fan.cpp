// fan.cpp - the fan (periodic runs, key runs, water thermostat), the air pump (periodic
// runs, key runs, runs while the water is too hot) and the filter with its night rest.
#include "control/control.h"
#include "data/data.h"

namespace {

// Whole minutes a run of `seconds` lasts, so the next start lies after its end.
uint16_t RunMinutes(uint16_t seconds) { return static_cast<uint16_t>((seconds + 59) / 60); }

bool Night() { return Control.phase == PHASE_NIGHT; }

}  // namespace

// A due start (or the Fan key) schedules the next one and starts a run unless it falls in
// the night; the thermostat keeps reloading the run while the water is warm, so the fan
// runs on for a full work time after it has cooled.
void fw_FanStep() {
  bool run = false;
  if (Control.fanRequest || fw_IsDue(EE_ID_FAN_DATE, EE_ID_FAN_TIME)) {
    fw_ScheduleNext(EE_ID_FAN_DATE, EE_ID_FAN_TIME, ParamMirror[EE_ID_FAN_PERIOD],
                    RunMinutes(ParamMirror[EE_ID_FAN_WORK_TIME]));
    run = Control.fanRequest || !Night() || fw_ParamBit(EE_ID_OPTIONS, 5);
    Control.fanRequest = false;
  }
  // A skipped night start does not cut short a run that is still going.
  if (!run && Control.fanRunLeft != 0) Control.demand |= CH_FAN;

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

// Periodic and key runs as the fan's; while the water-too-hot alarm stands the pump also
// runs, without a run time of its own, so it stops as soon as the alarm clears.
void fw_AirStep() {
  bool run = false;
  if (Control.airRequest || fw_IsDue(EE_ID_AIR_DATE, EE_ID_AIR_TIME)) {
    fw_ScheduleNext(EE_ID_AIR_DATE, EE_ID_AIR_TIME, ParamMirror[EE_ID_AIR_PERIOD],
                    RunMinutes(ParamMirror[EE_ID_AIR_WORK_TIME]));
    run = Control.airRequest || !Night() || fw_ParamBit(EE_ID_OPTIONS, 3);
    Control.airRequest = false;
    if (run) Control.airRunLeft = ParamMirror[EE_ID_AIR_WORK_TIME];
  }
  // A skipped night start does not cut short a run that is still going.
  if (!run) run = Control.airRunLeft != 0;

  Control.airAlarmRun = false;
  if (fw_ParamBit(EE_ID_OPTIONS_2, 4) && fw_ParamBit(EE_ID_ALARM_CODE, ALARM_WATER_HOT) &&
      (!Night() || fw_ParamBit(EE_ID_OPTIONS_2, 5))) {
    Control.airAlarmRun = true;
  }

  if (run || Control.airAlarmRun) Control.demand |= CH_AIR;
}

// The filter runs except at night (unless told to run at night too); in automatic mode its
// LED flashes while it rests.
void fw_FilterStep() {
  if (fw_ParamBit(EE_ID_OPTIONS_2, 1) || !Night()) {
    Control.demand |= CH_FILTER;
    if (Control.mode == MODE_AUTO) Control.outputBlink &= static_cast<uint8_t>(~CH_FILTER);
  } else if (Control.mode == MODE_AUTO) {
    Control.outputBlink |= CH_FILTER;
  }
}
