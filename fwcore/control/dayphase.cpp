// dayphase.cpp - the four day phases with their LEDs, the main light's demand and its
// suppression, the moon light's target and once-per-second ramp, and the summer flag.
#include "control/control.h"
#include "data/data.h"
#include "runtime/hal.h"

namespace {

constexpr uint8_t PHASE_LEDS = IND_NIGHT | IND_MORNING | IND_DAY | IND_EVENING;
constexpr uint16_t ALARM_WATER_HOT_MASK = 1u << ALARM_WATER_HOT;

// One phase: its LED, the EE_ID_MOON_MODE bit that enables its moon level, and that level.
struct PhaseRow {
  uint8_t led;
  uint8_t moonBit;
  uint8_t levelParam;
};
constexpr PhaseRow PhaseTable[4] = {
    {IND_NIGHT, 2, EE_ID_MOON_NIGHT_LEVEL},
    {IND_MORNING, 3, EE_ID_MOON_MORNING_LEVEL},
    {IND_DAY, 0, EE_ID_MOON_DAY_LEVEL},
    {IND_EVENING, 1, EE_ID_MOON_EVENING_LEVEL},
};

// The phase of a time of day; the tests do not wrap around midnight, so a morning start
// later than the day start leaves no morning at all.
uint8_t PhaseOf(PackedTime t) {
  if (t < ParamMirror[EE_ID_MORNING_TIME] || t >= ParamMirror[EE_ID_NIGHT_TIME]) {
    return PHASE_NIGHT;
  }
  if (t < ParamMirror[EE_ID_DAY_TIME]) return PHASE_MORNING;
  if (t < ParamMirror[EE_ID_EVENING_TIME]) return PHASE_DAY;
  return PHASE_EVENING;
}

}  // namespace

// The phase from the time alone, every pass: its LED (blinking during an adaptation), the
// main light wanted outside the night unless suppressed, and the moon light's target.
void fw_DayPhaseStep() {
  Control.indicators &= static_cast<uint8_t>(~PHASE_LEDS);
  Control.indicatorBlink &= static_cast<uint8_t>(~PHASE_LEDS);

  const uint8_t phase = PhaseOf(ClockTime);
  const PhaseRow &row = PhaseTable[phase];
  Control.phase = phase;
  Control.indicators |= row.led;
  if (phase != PHASE_NIGHT) Control.demand |= CH_LIGHT;
  const uint32_t level =
      fw_ParamBit(EE_ID_MOON_MODE, row.moonBit) ? ParamMirror[row.levelParam] : 0;

  if (Control.adaptation == ADAPT_ILL_FISH) {
    Control.indicators |= PHASE_LEDS;
    Control.indicatorBlink |= PHASE_LEDS;
  } else if (Control.adaptation != ADAPT_OFF) {
    Control.indicatorBlink |= row.led;
  }

  Control.moonTarget = static_cast<uint16_t>(level * 102 / 10);

  const bool waterHot = (ParamMirror[EE_ID_ALARM_CODE] & ALARM_WATER_HOT_MASK) != 0;
  const bool lightOffByOption = fw_ParamBit(EE_ID_OPTIONS, 12) &&
                                (phase == PHASE_DAY || (Control.summer && phase != PHASE_NIGHT));
  const bool suppressed = waterHot || lightOffByOption;

  const bool automatic = Control.mode == MODE_AUTO;
  if (automatic) Control.outputBlink &= static_cast<ChannelSet>(~CH_LIGHT);
  if (suppressed) {
    Control.demand &= static_cast<ChannelSet>(~CH_LIGHT);
    // The light LED flashes while the light stays off against its phase.
    if (automatic) Control.outputBlink |= CH_LIGHT;
  }
}

// Moves the moon light one step towards its target each second; stop mode darkens it.
void fw_MoonRampStep() {
  if (Control.mode == MODE_STOP) {
    hal_SetPwm0(0);
    Control.moonDuty = 0;
    return;
  }
  const int duty = Control.moonDuty;
  const int target = Control.moonTarget;
  if (duty == target) return;
  const int step = ParamMirror[EE_ID_MOON_LEVEL_STEP];
  int next;
  if (target < duty) {
    next = duty - target <= step ? target : duty - step;
  } else {
    next = target - duty <= step ? target : duty + step;
  }
  Control.moonDuty = static_cast<uint16_t>(next);
  hal_SetPwm0(Control.moonDuty);
}

// Summer is June to August, when the option allows it.
void fw_UpdateSummer() {
  const int month = (ClockDate >> 8) & 0x0F;
  Control.summer = fw_ParamBit(EE_ID_OPTIONS_2, 0) && month >= 6 && month <= 8;
}
