// PanelLayout.h - numeric ids of the panel's controls, commands, pictures and timers,
// and the layouts of its three dialogs in dialog units, for the bindings to build from.
#pragma once

#include <cstdint>

// ---- Dialogs and strings ----
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDS_ABOUTBOX = 101;  // "&About RidivaruVov..."
constexpr int IDD_PANEL = 102;
constexpr int IDD_LOG_SELECT = 129;

// ---- Commands ----
constexpr int IDOK = 1;       // "On" / "Off": power; also the Enter key
constexpr int IDCANCEL = 2;   // "Close"; also the Escape key and the close box
constexpr int IDC_RESET = 3;  // "Reset"
constexpr int IDC_SET_CLOCK = 4;
constexpr int IDC_SET_LOG = 5;
constexpr int IDM_ABOUTBOX = 16;  // system menu item

// ---- Key buttons, in the order of key codes 1..12 ----
constexpr int IDC_KEY_LIGHT = 1000;
constexpr int IDC_KEY_USER = 1015;
constexpr int IDC_KEY_HEATER = 1018;
constexpr int IDC_KEY_FAN = 1020;
constexpr int IDC_KEY_FILTER = 1022;
constexpr int IDC_KEY_AIR = 1024;
constexpr int IDC_KEY_ENTER = 1006;
constexpr int IDC_KEY_UP = 1004;
constexpr int IDC_KEY_DOWN = 1005;
constexpr int IDC_KEY_RETURN = 1007;
constexpr int IDC_KEY_STOP = 1010;
constexpr int IDC_KEY_PAUSE = 1009;
constexpr int KEY_BUTTONS[12] = {IDC_KEY_LIGHT,  IDC_KEY_USER,   IDC_KEY_HEATER, IDC_KEY_FAN,
                                 IDC_KEY_FILTER, IDC_KEY_AIR,    IDC_KEY_ENTER,  IDC_KEY_UP,
                                 IDC_KEY_DOWN,   IDC_KEY_RETURN, IDC_KEY_STOP,   IDC_KEY_PAUSE};

// ---- Lamps ----
constexpr int IDC_LAMP_LIGHT = 1008;
constexpr int IDC_LAMP_USER = 1017;
constexpr int IDC_LAMP_HEATER = 1019;
constexpr int IDC_LAMP_FAN = 1021;
constexpr int IDC_LAMP_FILTER = 1023;
constexpr int IDC_LAMP_AIR = 1025;
constexpr int IDC_LAMP_SENS1 = 1035;
constexpr int IDC_LAMP_SENS2 = 1036;
constexpr int IDC_LAMP_NIGHT = 1026;
constexpr int IDC_LAMP_MORNING = 1028;
constexpr int IDC_LAMP_DAY = 1029;
constexpr int IDC_LAMP_EVENING = 1031;
constexpr int IDC_LAMP_PAUSE = 1030;
constexpr int IDC_LAMP_STOP = 1032;
constexpr int IDC_LAMP_ALARM = 1034;
constexpr int IDC_LAMP_SERVICE = 1033;

// ---- Display, clock, aquarium and status controls ----
constexpr int IDC_DISPLAY = 1016;  // hidden placeholder giving the display's place
constexpr int IDC_SENSOR1 = 1043;
constexpr int IDC_SENSOR2 = 1044;
constexpr int IDC_AQUA_TEMP = 1045;  // trackbar, tenths of a degree
constexpr int IDC_DATE = 1046;
constexpr int IDC_TIME = 1047;
constexpr int IDC_AIR_TEMP = 1048;  // trackbar, tenths of a degree
constexpr int IDC_AQUA_TEXT = 1049;
constexpr int IDC_AIR_TEXT = 1050;
constexpr int IDC_PWM1 = 1051;
constexpr int IDC_PWM2 = 1052;
constexpr int IDC_EE_READ = 1053;
constexpr int IDC_EE_WRITE = 1054;
constexpr int IDC_RTC_DATE = 1055;
constexpr int IDC_RTC_TIME = 1056;
constexpr int IDC_SPEED = 1057;       // up-down, time scale
constexpr int IDC_SPEED_TEXT = 1058;  // its buddy
constexpr int IDC_AUTO_TEMP = 1059;

// ---- Pictures ----
constexpr int PIC_ICON = 128;
constexpr int PIC_OFF = 129;
constexpr int PIC_YELLOW = 130;
constexpr int PIC_RED = 131;
constexpr int PIC_GREEN = 132;
constexpr int PIC_BLUE = 133;

// ---- Timers ----
constexpr int TIMER_TICK = 1;       // firmware tick, while running
constexpr int TIMER_KEY = 2;        // key release, one shot
constexpr int TIMER_STATUS = 3;     // status texts
constexpr int TIMER_AUTO_TEMP = 4;  // Auto Temp step, once per simulated minute
constexpr int TIMER_TICK_PERIOD_MS = 15;
constexpr int TICKS_PER_TIMER_TICK = 15;
constexpr int TIMER_KEY_PERIOD_MS = 200;
constexpr int TIMER_STATUS_PERIOD_MS = 100;

namespace layout {

enum class Kind : uint8_t {
  GroupBox,
  Lamp,     // 20 x 20 picture; `picture` is its initial picture
  Picture,  // picture of the given size
  PushButton,
  DefaultButton,  // acts on the Enter key
  Text,           // left-aligned static text
  RightText,
  CentredText,
  HiddenText,    // never shown; only its rectangle is read
  CheckBox,      // auto check box, text right of the box
  CheckBoxLeft,  // auto check box, text left of the box and right-aligned
  Trackbar,      // horizontal, no tick marks
  UpDown,        // arrow keys, automatic buddy showing the integer
  DatePicker,    // short date, right-aligned, drop-down calendar
  TimePicker,    // up-down arrows, right-aligned
};

struct Control {
  int id;  // -1: a label the logic never addresses
  Kind kind;
  const char *text;
  int x, y, w, h;  // dialog units
  int picture;     // lamps and pictures; 0 otherwise
};

struct Dialog {
  int id;
  const char *caption;
  int w, h;  // dialog units
  const char *font;
  int fontPt;
  const Control *controls;
  int count;
};

// The front panel (dialog 102), the about box (100) and the log selection (129).
extern const Dialog PANEL;
extern const Dialog ABOUT;
extern const Dialog LOG_SELECT;

// The system menu item added by the panel, and the about box's two lines.
extern const char *const ABOUT_MENU_TEXT;
extern const char *const ABOUT_LINE_1;
extern const char *const ABOUT_LINE_2;

}  // namespace layout
