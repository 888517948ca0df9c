// ui.h - the firmware's user interface: the screens of the four-digit display, driven
// by the Up, Down, Enter and Return keys and by a per-screen time-out.
#pragma once

#include <cstdint>

#include "runtime/fw_types.h"

// ======================= Screen state machine =======================

enum UiEvent : int {
  EVT_NONE = 0,
  EVT_OPEN = 1,
  EVT_DOWN = 2,
  EVT_UP = 3,
  EVT_ENTER = 4,
  EVT_RETURN = 5,
  EVT_TIMEOUT = 6,
};

enum UiScreen : int {
  SCR_NONE = 0,
  SCR_STATUS = 2,
  SCR_MENU = 3,
  SCR_VALUE_EDITOR = 4,
  SCR_TIME_EDITOR = 5,
  SCR_DATE_EDITOR = 6,
  SCR_NOTICE = 8,
};

// Beep lengths of the user interface, in ticks (reason bit 1).
constexpr uint16_t UI_BEEP_KEY = 10;
constexpr uint16_t UI_BEEP_CONFIRM = 100;
constexpr uint16_t UI_BEEP_REFUSED = 200;
constexpr uint16_t UI_BEEP_NOTICE = 500;
constexpr uint8_t UI_BEEP_REASON = 1;

extern int UiScreenCurrent;
extern int UiScreenPrevious;
extern uint16_t UiTimeout;  // passes until the current screen gets EVT_TIMEOUT; 0 = none

void fw_UiInit();
void fw_UiSwitch(int screen);
void fw_UiStep(int event);
int fw_UiDispatch(int event);
void fw_UiBeep(uint16_t duration);  // no beep for 0

// ======================= Labels =======================

// Glyph code of one label character: digits, "bcdhnoqrtu", "ACEFGHIJLOPSUVXYZ", '-',
// ' ', '?', '[' and ']'. Capital O and S are their own glyphs although they look like 0, 5.
constexpr uint8_t fw_GlyphOf(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  constexpr const char LOWER[] = "bcdhnoqrtu";
  for (int i = 0; LOWER[i] != 0; ++i)
    if (LOWER[i] == c) return static_cast<uint8_t>(10 + i);
  constexpr const char UPPER[] = "ACEFGHIJLOPSUVXYZ";
  for (int i = 0; UPPER[i] != 0; ++i)
    if (UPPER[i] == c) return static_cast<uint8_t>(20 + i);
  switch (c) {
    case '-': return 37;
    case '_': return 38;
    case ' ': return 39;
    case '?': return 40;
    case '[': return 42;
    case ']': return 43;
    default: return 0xFF;  // not a label character: caught at compile time by fw_Label
  }
}

struct Label {
  uint8_t glyph[4];
};

// The four glyph codes of a four-character label.
consteval Label fw_Label(const char (&text)[5]) {
  Label l{};
  for (int i = 0; i < 4; ++i) {
    l.glyph[i] = fw_GlyphOf(text[i]);
    if (l.glyph[i] == 0xFF) throw "label character without a glyph";
  }
  return l;
}

// ======================= Status display and notices =======================

struct StatusState {
  uint8_t index = 0;
  uint16_t mask = 0;
  uint16_t serviceListMask = 0;
  bool serviceListPhase = false;
  uint16_t alarmListMask = 0;
  uint16_t alarmListActive = 0;
  bool alarmListPhase = false;
};
extern StatusState Status;

struct NoticeState {
  bool alarmsPending = false;
  bool servicesPending = false;
  bool answer = false;
  bool showAnswer = false;
  uint8_t idle = 0;
};
extern NoticeState Notice;

constexpr int NOTICE_LABEL_COUNT = 30;
extern const Label NoticeLabels[NOTICE_LABEL_COUNT];

bool fw_UiStatusAuto();  // EE_ID_OPTIONS bit 14: the items rotate on their own
int fw_UiStatusScreen(int event);
bool fw_UiShowStatus(uint8_t &index, bool forward);
int fw_UiServiceList();
int fw_UiAlarmList();
int fw_UiOpenNotice();
int fw_UiNoticeScreen(int event);

// ======================= Settings menus =======================

enum MenuTarget : uint8_t {
  TARGET_HEADING = 0,
  TARGET_CLOCK_HEADING = 249,
  TARGET_SET_CLOCK = 250,
  TARGET_FORGET_SENSORS = 251,
  TARGET_RESET_ALARM = 252,
  TARGET_DEFAULTS = 253,
  TARGET_RESTART_SERVICE = 254,
};

struct MenuItem {
  uint16_t id;
  Label label;
  uint8_t target;
  uint16_t arg;
};
constexpr int MENU_ITEM_COUNT = 209;
constexpr uint16_t MENU_END = 0xFFFF;
extern const MenuItem MenuTable[MENU_ITEM_COUNT + 1];  // ended by id 0xFFFF

struct MenuState {
  uint8_t pos = 0;
  bool refused = false;
  // Whether a date was confirmed in "dAtE" since "tInE" was entered ("SEt " sets the date
  // only then), and the date item's value: the clock's date at "tInE", then the one
  // confirmed, also where its parameter refuses it.
  bool dateEdited = false;
  PackedDate enteredDate = 0;
};
extern MenuState Menu;

uint8_t fw_UiMenuFind(uint16_t id);  // row index, 0xFF when absent
int fw_UiMenuScreen(int event);
int fw_UiItemOpen();
int fw_UiItemConfirm();

// ======================= Value editors =======================

struct EditContext {
  int16_t value = 0;
  int16_t min = 0;
  int16_t max = 0;
  int16_t step = 0;
  uint8_t kind = 0;
  // Field state of the time and date editors.
  uint8_t fieldIndex = 0;
  int16_t fieldValue = 0;
  int16_t fieldMin = 0;
  int16_t fieldMax = 0;
  int16_t fieldStep = 0;
  int16_t hours = 0;
  int16_t year = 0;
  int16_t month = 0;
};
extern EditContext Edit;

void fw_UiStepValue(int16_t &value, int16_t min, int16_t max, int16_t step, bool up);
int fw_UiValueEditor(int event);
int fw_UiTimeEditor(int event);
int fw_UiDateEditor(int event);
void fw_UiShowEditValue();
