// heater.cpp - the heater thermostat with its night reduction and minimum switching time,
// the water-temperature limit and sensor alarms, and the fish-adaptation modes.
#include "control/control.h"
#include "data/data.h"

namespace {

// Readings below 20.0 degrees, a missing sensor's 0 among them, are not believed.
constexpr int LOWEST_VALID_WATER = 200;
// The limit alarms release 1.0 degree inside their limit; summer allows 1.0 degree more.
constexpr int ALARM_RELEASE = 10;
constexpr int SUMMER_ALLOWANCE = 10;

// Duration parameter, in hours, of the adaptation modes that compute an end.
uint8_t AdaptationHoursParam(uint8_t mode) {
  switch (mode) {
    case ADAPT_ILL_FISH: return EE_ID_ILL_FISH_ADAPTATION_TIME;
    case ADAPT_NEW_FISH: return EE_ID_NEW_FISH_ADAPTATION_TIME;
    case ADAPT_NEW_WATER: return EE_ID_NEW_WATER_ADAPTATION_TIME;
    default: return PARAM_COUNT;
  }
}

// The too-cold and too-hot alarms, each with a 1.0 degree band in which it keeps its state.
void LimitAlarms(int t) {
  const int minTemp = ParamMirror[EE_ID_MIN_AQUA_TEMP];
  if (t < minTemp) {
    fw_AlarmSet(ALARM_WATER_COLD, ALARM_RAISE_AUTO_LATCH);
  } else if (t >= minTemp + ALARM_RELEASE) {
    fw_AlarmSet(ALARM_WATER_COLD, ALARM_CLEAR);
  }

  // Ill fish are treated with warm water: the too-hot alarm is held clear meanwhile.
  if (Control.adaptation == ADAPT_ILL_FISH) {
    fw_AlarmSet(ALARM_WATER_HOT, ALARM_CLEAR);
    return;
  }
  const int maxTemp = ParamMirror[EE_ID_MAX_AQUA_TEMP];
  const int e = Control.summer ? t - SUMMER_ALLOWANCE : t;
  if (e > maxTemp) {
    fw_AlarmSet(ALARM_WATER_HOT, ALARM_RAISE_AUTO_LATCH);
  } else if (e <= maxTemp - ALARM_RELEASE) {
    fw_AlarmSet(ALARM_WATER_HOT, ALARM_CLEAR);
  }
}

}  // namespace

// The water sensor is in slot 0 when EE_ID_OPTIONS bit 1 is set, else in slot 1.
uint8_t fw_WaterSlot() { return fw_ParamBit(EE_ID_OPTIONS, 1) ? 0 : 1; }

TempTenths fw_WaterTemp() { return fw_TempOfSlot(fw_WaterSlot()); }

// Air from the slot that is not the water sensor's.
TempTenths fw_AirTemp() { return fw_TempOfSlot(static_cast<uint8_t>(1 - fw_WaterSlot())); }

// Thermostat with a band of +-delta around the target and a lock after each switching, so
// the heater relay never chatters; an unbelievable reading leaves the heater as it was.
void fw_HeaterStep() {
  const int t = fw_WaterTemp();
  const bool valid = t >= LOWEST_VALID_WATER;

  if ((Control.autoMask & CH_HEATER) == 0) {
    // A manual heater: its demand bit has no effect on the output.
    Control.heaterOn = true;
  } else if (!valid) {
    if (Control.mode != MODE_STARTUP) {
      fw_AlarmSet(ALARM_WATER_SENSOR, ALARM_RAISE_AUTO_LATCH);
    }
  } else {
    fw_AlarmSet(ALARM_WATER_SENSOR, ALARM_CLEAR);
    int target = Control.adaptation == ADAPT_ILL_FISH ? ParamMirror[EE_ID_ILL_ADAPTATION_TEMP]
                                                      : ParamMirror[EE_ID_TARGET_AQUA_TEMP];
    if (Control.heaterLock == 0) {
      if (fw_ParamBit(EE_ID_OPTIONS, 7) && Control.phase == PHASE_NIGHT) {
        target -= ParamMirror[EE_ID_NIGHT_TEMP_DELTA];
      }
      const int delta = ParamMirror[EE_ID_DELTA_AQUA_TEMP];
      if (!Control.heaterOn && t + delta <= target) {
        Control.heaterOn = true;
        Control.heaterLock = ParamMirror[EE_ID_MIN_HEATER_TIME];
      }
      if (Control.heaterOn && t - delta >= target) {
        Control.heaterOn = false;
        Control.heaterLock = ParamMirror[EE_ID_MIN_HEATER_TIME];
      }
    }
  }

  if (valid) LimitAlarms(t);
  if (Control.heaterOn) Control.demand |= CH_HEATER;
}

// Ends the adaptation in effect when its end has come, and takes over a newly chosen
// mode, fixing its end from now.
void fw_AdaptationStep() {
  if (Control.adaptation != ADAPT_OFF &&
      fw_IsDue(EE_ID_END_ADAPTATION_DATE, EE_ID_END_ADAPTATION_TIME)) {
    fw_ParamSet(EE_ID_ADAPTATION, ADAPT_OFF, 0);
  }
  const uint16_t chosen = ParamMirror[EE_ID_ADAPTATION];
  if (chosen == Control.adaptation) return;
  Control.adaptation = static_cast<uint8_t>(chosen);
  const uint8_t hoursParam = AdaptationHoursParam(Control.adaptation);
  if (hoursParam < PARAM_COUNT) fw_SetAdaptationEnd(ParamMirror[hoursParam]);
}

// End of an adaptation: now plus the mode's hours.
void fw_SetAdaptationEnd(uint16_t hours) {
  PackedDate date = ClockDate;
  PackedTime time = ClockTime;
  fw_DateAddHours(date, time, hours);
  fw_ParamSet(EE_ID_END_ADAPTATION_DATE, date, 0);
  fw_ParamSet(EE_ID_END_ADAPTATION_TIME, time, 0);
}
