// editors.cpp - the three editor screens: numbers and yes/no answers, times (hours, then
// minutes) and dates (year, month, day), all stepping with wrap-around at the limits.
#include "data/data.h"
#include "runtime/runtime.h"
#include "ui/ui.h"

EditContext Edit;

namespace {

constexpr uint16_t EDITOR_TIMEOUT = 10000;
constexpr Label ANSWER_YES = fw_Label("YES?");
constexpr Label ANSWER_NO = fw_Label(" nO?");

enum TimeField : uint8_t { FIELD_HOURS = 0, FIELD_MINUTES = 1 };
enum DateField : uint8_t { FIELD_YEAR = 0, FIELD_MONTH = 1, FIELD_DAY = 2 };

// The field being edited, with its own limits and step.
void SetField(int16_t value, int16_t min, int16_t max, int16_t step) {
  Edit.fieldValue = value;
  Edit.fieldMin = min;
  Edit.fieldMax = max;
  Edit.fieldStep = step;
}

// Steps the field being edited on Up or Down; true when the event was one of them.
bool StepField(int event) {
  if (event != EVT_UP && event != EVT_DOWN) return false;
  fw_UiStepValue(Edit.fieldValue, Edit.fieldMin, Edit.fieldMax, Edit.fieldStep, event == EVT_UP);
  return true;
}

// The field with its unit, H for hours and n for minutes; the unit blinks.
int DrawTimeField(uint16_t beep) {
  fw_UiBeep(beep);
  UiTimeout = EDITOR_TIMEOUT;
  const uint8_t unit = Edit.fieldIndex == FIELD_HOURS ? GLYPH_H : GLYPH_n;
  fw_ShowNumber(static_cast<uint16_t>(Edit.fieldValue), unit, 0);
  fw_DisplaySetBlink(0x08);
  return SCR_NONE;
}

// The four-digit year, or the month with n, or the day with d; nothing blinks.
int DrawDateField(uint16_t beep) {
  fw_UiBeep(beep);
  UiTimeout = EDITOR_TIMEOUT;
  const uint16_t v = static_cast<uint16_t>(Edit.fieldValue);
  switch (Edit.fieldIndex) {
    case FIELD_YEAR: fw_ShowNumber(static_cast<uint16_t>(2010 + v), GLYPH_Y, 0); break;
    case FIELD_MONTH: fw_ShowNumber(v, GLYPH_n, 0); break;
    default: fw_ShowNumber(v, GLYPH_d, 0); break;
  }
  return SCR_NONE;
}

}  // namespace

// Wraps from one limit to the other; a step that overshoots stops once at the limit.
void fw_UiStepValue(int16_t &value, int16_t min, int16_t max, int16_t step, bool up) {
  if (up) {
    if (value == max) {
      value = min;
    } else {
      const int next = value + step;  // in int: the limit check must see an overshoot
      value = static_cast<int16_t>(next > max ? max : next);
    }
  } else {
    if (value == min) {
      value = max;
    } else {
      const int next = value - step;
      value = static_cast<int16_t>(next < min ? min : next);
    }
  }
}

// Numbers, durations, temperatures and yes/no answers; Enter hands the value back.
int fw_UiValueEditor(int event) {
  switch (event) {
    case EVT_DOWN:
    case EVT_UP:
      fw_UiStepValue(Edit.value, Edit.min, Edit.max, Edit.step, event == EVT_UP);
      fw_UiBeep(UI_BEEP_KEY);
      break;
    case EVT_ENTER: return fw_UiItemConfirm();
    case EVT_RETURN: fw_UiBeep(UI_BEEP_KEY); return SCR_MENU;
    case EVT_TIMEOUT: fw_UiBeep(UI_BEEP_KEY); return SCR_STATUS;
    default: break;
  }
  UiTimeout = EDITOR_TIMEOUT;
  fw_UiShowEditValue();
  return SCR_NONE;
}

// Draws the edited value with its unit; the unit (or the question mark) blinks.
void fw_UiShowEditValue() {
  const uint16_t v = static_cast<uint16_t>(Edit.value);
  switch (Edit.kind) {
    case KIND_NUMBER: fw_ShowNumber(v, GLYPH_BLANK, 1); return;
    case KIND_CHOICE:
    case KIND_FLAGS: fw_ShowGlyphs(Edit.value != 0 ? ANSWER_YES.glyph : ANSWER_NO.glyph); break;
    case KIND_DAYS: fw_ShowNumber(v, GLYPH_d, 0); break;
    case KIND_HOURS:
      // Long durations show as days.
      if (v > 999)
        fw_ShowNumber(static_cast<uint16_t>(v / 24), GLYPH_d, 0);
      else
        fw_ShowNumber(v, GLYPH_h, 0);
      break;
    case KIND_SECONDS: fw_ShowNumber(v, GLYPH_S, 0); break;
    case KIND_TEMPERATURE: fw_ShowTemp(Edit.value); break;
    default: return;  // dates and times have their own editors
  }
  fw_DisplaySetBlink(0x08);
}

// Hours first, then minutes, each within its own byte of the packed limits.
int fw_UiTimeEditor(int event) {
  uint16_t beep = 0;
  if (StepField(event)) beep = UI_BEEP_KEY;
  switch (event) {
    case EVT_OPEN:
      Edit.fieldIndex = FIELD_HOURS;
      SetField(static_cast<int16_t>(Edit.value >> 8), static_cast<int16_t>(Edit.min >> 8),
               static_cast<int16_t>(Edit.max >> 8), static_cast<int16_t>(Edit.step >> 8));
      break;
    case EVT_ENTER:
      if (Edit.fieldIndex == FIELD_HOURS) {
        fw_UiBeep(UI_BEEP_KEY);
        Edit.hours = Edit.fieldValue;
        Edit.fieldIndex = FIELD_MINUTES;
        SetField(Edit.value & 0xFF, Edit.min & 0xFF, Edit.max & 0xFF, Edit.step & 0xFF);
        if (Edit.fieldStep != 0) break;
      }
      // A minute step of 0 leaves nothing to edit: the time is finished with the hours.
      Edit.value = static_cast<int16_t>(Edit.hours * 256 + Edit.fieldValue);
      return fw_UiItemConfirm();
    case EVT_RETURN: fw_UiBeep(UI_BEEP_KEY); return SCR_MENU;
    case EVT_TIMEOUT: fw_UiBeep(UI_BEEP_KEY); return SCR_STATUS;
    default: break;
  }
  return DrawTimeField(beep);
}

// Year, month, day; the day is bounded by the month chosen, not checked against it, and
// the parameter's own limits apply only when the value is stored.
int fw_UiDateEditor(int event) {
  uint16_t beep = 0;
  if (StepField(event)) beep = UI_BEEP_KEY;
  const uint16_t value = static_cast<uint16_t>(Edit.value);
  const uint16_t step = static_cast<uint16_t>(Edit.step);
  switch (event) {
    case EVT_OPEN:
      Edit.fieldIndex = FIELD_YEAR;
      SetField(static_cast<int16_t>(value >> 12), 0, 15, static_cast<int16_t>(step >> 12));
      break;
    case EVT_ENTER:
      if (Edit.fieldIndex == FIELD_YEAR) {
        Edit.year = Edit.fieldValue;
        Edit.fieldIndex = FIELD_MONTH;
        const int16_t month = static_cast<int16_t>((value >> 8) & 0x0F);
        SetField(month == 0 ? 1 : month, 1, 12, static_cast<int16_t>((step >> 8) & 0x0F));
      } else if (Edit.fieldIndex == FIELD_MONTH) {
        Edit.month = Edit.fieldValue;
        Edit.fieldIndex = FIELD_DAY;
        const int16_t day = static_cast<int16_t>(value & 0xFF);
        SetField(day == 0 ? 1 : day, 1, fw_DaysInMonth(static_cast<uint8_t>(Edit.month)),
                 static_cast<int16_t>(step & 0xFF));
      } else {
        Edit.value = static_cast<int16_t>(
            static_cast<uint16_t>(Edit.year * 4096 + Edit.month * 256 + Edit.fieldValue));
        return fw_UiItemConfirm();
      }
      break;
    case EVT_RETURN: fw_UiBeep(UI_BEEP_KEY); return SCR_MENU;
    case EVT_TIMEOUT: fw_UiBeep(UI_BEEP_KEY); return SCR_STATUS;
    default: break;
  }
  return DrawDateField(beep);
}
