// menu.cpp - the settings menu screen: moving through the menu tree, opening an item's
// editor and applying the confirmed value or action.
#include "control/control.h"
#include "data/data.h"
#include "runtime/hal.h"
#include "runtime/runtime.h"
#include "ui/ui.h"

MenuState Menu;

namespace {

constexpr uint16_t MENU_LABEL_TIMEOUT = 10000;
constexpr uint16_t MENU_REFUSED_TIMEOUT = 200;
constexpr uint16_t CLOCK_SET_BIT = 0x0004;  // EE_ID_OPTIONS bit 2: the clock was set here
constexpr Label DASHES = fw_Label("----");

// The row under the cursor; a position off the table falls back to the first item.
const MenuItem &CurrentRow() {
  if (Menu.pos >= MENU_ITEM_COUNT) Menu.pos = 0;
  return MenuTable[Menu.pos];
}

// Moves the cursor to item id when the tree has it.
bool GoTo(uint32_t id) {
  if (id >= MENU_END) return false;
  const uint8_t row = fw_UiMenuFind(static_cast<uint16_t>(id));
  if (row == 0xFF) return false;
  Menu.pos = row;
  return true;
}

// Fills the edit context for a yes/no question.
int AskYesNo(int16_t initial, uint8_t kind) {
  Edit.value = initial;
  Edit.min = 0;
  Edit.max = 1;
  Edit.step = 1;
  Edit.kind = kind;
  return SCR_VALUE_EDITOR;
}

// Factory defaults: everything back, dashes blinking for a second, then a restart.
void RestoreDefaults() {
  fw_ParamResetAll();
  const uint8_t dash = GlyphTable[GLYPH_MINUS];
  fw_DisplaySet(dash, dash, dash, dash, 0x0F, 0x0F0F);
  hal_DelayMs(1000);
  hal_RequestReset();
}

// The sensors are taught again from scratch: bus restarted, stored addresses forgotten.
void ForgetSensors() {
  fw_TempBusInit();
  for (uint8_t i = EE_ID_TEMP_SENSOR_1_ADDR; i <= EE_ID_TEMP_SENSOR_2_ADDR_3; ++i)
    fw_ParamSet(i, 0, 0);
}

// Sets the clock to the time entered, and to the date entered when the user confirmed one
// in "dAtE". Otherwise the clock keeps its own date: the date item cannot always hold
// today (its parameter refuses dates before 31 May 2013 and a load may leave it at 0), so
// what it holds is not the user's choice.
void SetClock() {
  const PackedTime time = ParamMirror[EE_ID_NEW_TIME];
  if (Menu.dateEdited) {
    fw_ClockSet(Menu.enteredDate, time, 0);
  } else {
    fw_RtcWriteTime(static_cast<uint8_t>(time >> 8), static_cast<uint8_t>(time & 0xFF), 0);
    ClockTime = time;
    ClockReadCountdown.store(0, std::memory_order_relaxed);  // the date is read afresh
  }
  fw_ParamSet(EE_ID_OPTIONS, CLOCK_SET_BIT, 0xFFFF);
}

}  // namespace

// First row with that number; the end row stops the search.
uint8_t fw_UiMenuFind(uint16_t id) {
  for (int i = 0; i < MENU_ITEM_COUNT && MenuTable[i].id != MENU_END; ++i)
    if (MenuTable[i].id == id) return static_cast<uint8_t>(i);
  return 0xFF;
}

// Up and Down move between siblings of one decade, Enter goes down or opens, Return up.
int fw_UiMenuScreen(int event) {
  const MenuItem &row = CurrentRow();
  const uint16_t id = row.id;
  uint16_t beep = 0;
  bool refused = false;
  switch (event) {
    case EVT_OPEN:
      if (UiScreenPrevious == SCR_STATUS) Menu.pos = 0;  // back from an editor keeps the item
      Menu.refused = false;
      break;
    case EVT_DOWN:
      if (id % 10 != 9 && GoTo(id + 1u))
        beep = UI_BEEP_KEY;
      else
        refused = true;
      break;
    case EVT_UP:
      if (id % 10 != 0 && id != 1 && GoTo(id - 1u))
        beep = UI_BEEP_KEY;
      else
        refused = true;
      break;
    case EVT_ENTER:
      if (row.target != TARGET_HEADING && row.target != TARGET_CLOCK_HEADING)
        return fw_UiItemOpen();
      if (row.target == TARGET_CLOCK_HEADING) {
        // The clock items start from the present; a date the store refuses stays as it was.
        fw_ParamSet(EE_ID_NEW_DATE, ClockDate, 0);
        fw_ParamSet(EE_ID_NEW_TIME, ClockTime, 0);
        Menu.dateEdited = false;
        Menu.enteredDate = ClockDate;
      }
      if (GoTo(id * 10u))
        beep = UI_BEEP_KEY;
      else
        refused = true;
      break;
    case EVT_RETURN:
      if (id / 10 == 0) {
        Menu.pos = 0;
        fw_UiBeep(UI_BEEP_KEY);
        return SCR_STATUS;
      }
      GoTo(id / 10u);
      beep = UI_BEEP_KEY;
      break;
    case EVT_TIMEOUT:
      if (!Menu.refused) {
        Menu.pos = 0;
        fw_UiBeep(UI_BEEP_KEY);
        return SCR_STATUS;
      }
      Menu.refused = false;  // the dashes have shown long enough: the label again
      break;
    default: break;
  }
  if (refused) {
    fw_ShowGlyphs(DASHES.glyph);
    UiTimeout = MENU_REFUSED_TIMEOUT;
    Menu.refused = true;
    fw_UiBeep(UI_BEEP_REFUSED);
  } else {
    fw_ShowGlyphs(CurrentRow().label.glyph);
    UiTimeout = MENU_LABEL_TIMEOUT;
    fw_UiBeep(beep);
  }
  return SCR_NONE;
}

// Prepares the editor of the current leaf: yes/no for actions, choices and flag bits,
// the parameter's own limits and step for values, dates and times.
int fw_UiItemOpen() {
  const MenuItem &row = CurrentRow();
  fw_UiBeep(UI_BEEP_KEY);
  switch (row.target) {
    case TARGET_RESTART_SERVICE: return AskYesNo(1, KIND_FLAGS);
    case TARGET_DEFAULTS: return AskYesNo(0, KIND_FLAGS);
    case TARGET_RESET_ALARM: return AskYesNo(1, KIND_FLAGS);
    case TARGET_FORGET_SENSORS: return AskYesNo(0, KIND_FLAGS);
    case TARGET_SET_CLOCK: return AskYesNo(1, KIND_FLAGS);
    default: break;
  }
  if (row.target == TARGET_HEADING || row.target >= PARAM_COUNT) return SCR_NONE;
  const ParamDef &def = ParamTable[row.target];
  const uint16_t current = ParamMirror[row.target];
  switch (def.kind) {
    case KIND_CHOICE: return AskYesNo(0, KIND_CHOICE);
    case KIND_FLAGS: return AskYesNo((current & row.arg) != 0 ? 1 : 0, KIND_FLAGS);
    default: break;
  }
  Edit.value = static_cast<int16_t>(
      def.kind == KIND_DATE || def.kind == KIND_TIME ? current : current & row.arg);
  // The date item starts from today even where its parameter could not take it.
  if (row.target == EE_ID_NEW_DATE && Menu.enteredDate != 0)
    Edit.value = static_cast<int16_t>(Menu.enteredDate);
  Edit.min = static_cast<int16_t>(def.min);
  Edit.max = static_cast<int16_t>(def.max);
  Edit.step = static_cast<int16_t>(def.step);
  Edit.kind = def.kind;
  if (def.kind == KIND_DATE) return SCR_DATE_EDITOR;
  if (def.kind == KIND_TIME) return SCR_TIME_EDITOR;
  return SCR_VALUE_EDITOR;
}

// Applies the confirmed value to the current item and goes back to it. A value the
// store refuses is dropped without a word, as the device does.
int fw_UiItemConfirm() {
  const MenuItem &row = CurrentRow();
  const bool yes = Edit.value != 0;
  switch (row.target) {
    case TARGET_RESTART_SERVICE:
      if (yes) fw_ServiceMark(static_cast<uint8_t>(row.arg), false);
      break;
    case TARGET_DEFAULTS:
      if (yes) RestoreDefaults();
      break;
    case TARGET_RESET_ALARM:
      if (yes) fw_AlarmReset(static_cast<uint8_t>(row.arg));
      break;
    case TARGET_FORGET_SENSORS:
      if (yes) ForgetSensors();
      break;
    case TARGET_SET_CLOCK:
      if (yes) SetClock();
      break;
    default:
      if (row.target == TARGET_HEADING || row.target >= PARAM_COUNT) break;
      switch (ParamTable[row.target].kind) {
        case KIND_CHOICE:
          if (yes) fw_ParamSet(row.target, row.arg, 0);
          break;
        case KIND_FLAGS:
          fw_ParamSet(row.target, yes ? row.arg : 0, static_cast<uint16_t>(~row.arg));
          break;
        default:
          fw_ParamSet(row.target, static_cast<uint16_t>(Edit.value), 0);
          if (row.target == EE_ID_NEW_DATE) {
            Menu.dateEdited = true;
            Menu.enteredDate = static_cast<PackedDate>(Edit.value);
          }
          break;
      }
      break;
  }
  fw_UiBeep(UI_BEEP_CONFIRM);
  return SCR_MENU;
}
