// PanelLayout.cpp - the dialog layouts of the front panel, the about box and the log
// selection, in dialog units, as the bindings build them.
#include "PanelLayout.h"

namespace layout {
namespace {

using K = Kind;

// Describes the three dialogs as constant tables that bindings can turn into windows. Each row
// gives id, kind, text, x, y, width, height and picture, and each Dialog at the end of the file
// joins one table with its size, font and row count. The Dialog keeps a pointer to the table,
// which stays private to this file, so a changed row reaches the bindings without another edit.
// Positions are written out by hand, so moving one control means checking its neighbours: the
// Light lamp at x 8, 20 wide, and its key at x 4, 28 wide, share the centre 18.
constexpr Control PANEL_CONTROLS[] = {
    // Group "Controller": the device's face.
    {-1, K::GroupBox, "Controller", 0, 0, 176, 196, 0},
    {IDC_LAMP_LIGHT, K::Lamp, "", 8, 12, 20, 20, PIC_YELLOW},
    {IDC_LAMP_USER, K::Lamp, "", 36, 12, 20, 20, PIC_YELLOW},
    {IDC_LAMP_HEATER, K::Lamp, "", 64, 12, 20, 20, PIC_YELLOW},
    {IDC_LAMP_FAN, K::Lamp, "", 92, 12, 20, 20, PIC_YELLOW},
    {IDC_LAMP_FILTER, K::Lamp, "", 120, 12, 20, 20, PIC_YELLOW},
    {IDC_LAMP_AIR, K::Lamp, "", 148, 12, 20, 20, PIC_YELLOW},
    {IDC_KEY_LIGHT, K::PushButton, "Light", 4, 36, 28, 16, 0},
    {IDC_KEY_USER, K::PushButton, "User", 32, 36, 28, 16, 0},
    {IDC_KEY_HEATER, K::PushButton, "Heater", 60, 36, 28, 16, 0},
    {IDC_KEY_FAN, K::PushButton, "Fan", 88, 36, 28, 16, 0},
    {IDC_KEY_FILTER, K::PushButton, "Filter", 116, 36, 28, 16, 0},
    {IDC_KEY_AIR, K::PushButton, "Air", 144, 36, 28, 16, 0},
    {IDC_DISPLAY, K::HiddenText, "1234", 4, 64, 100, 52, 0},
    {IDC_KEY_UP, K::PushButton, "Up", 112, 64, 28, 16, 0},
    {IDC_KEY_ENTER, K::PushButton, "Enter", 144, 64, 28, 16, 0},
    {IDC_KEY_DOWN, K::PushButton, "Down", 112, 84, 28, 16, 0},
    {IDC_KEY_RETURN, K::PushButton, "Return", 144, 84, 28, 16, 0},
    {IDC_LAMP_NIGHT, K::Lamp, "", 4, 120, 20, 20, PIC_GREEN},
    {IDC_LAMP_MORNING, K::Lamp, "", 32, 120, 20, 20, PIC_GREEN},
    {IDC_LAMP_DAY, K::Lamp, "", 60, 120, 20, 20, PIC_GREEN},
    {IDC_LAMP_EVENING, K::Lamp, "", 88, 120, 20, 20, PIC_GREEN},
    {IDC_LAMP_PAUSE, K::Lamp, "", 116, 120, 20, 20, PIC_YELLOW},
    {IDC_LAMP_STOP, K::Lamp, "", 144, 120, 20, 20, PIC_RED},
    {-1, K::Text, "Night   Morning    Day      Evening  Pause     Stop", 8, 140, 160, 12, 0},
    {IDC_LAMP_ALARM, K::Lamp, "", 4, 156, 20, 20, PIC_RED},
    {IDC_LAMP_SENS1, K::Lamp, "", 32, 156, 20, 20, PIC_RED},
    {IDC_LAMP_SENS2, K::Lamp, "", 60, 156, 20, 20, PIC_RED},
    {IDC_LAMP_SERVICE, K::Lamp, "", 88, 156, 20, 20, PIC_BLUE},
    {IDC_KEY_PAUSE, K::PushButton, "Pause", 116, 160, 28, 16, 0},
    {IDC_KEY_STOP, K::PushButton, "Stop", 144, 160, 28, 16, 0},
    {-1, K::Text, "Alarm   Sens 1    Sens 2   Service", 8, 180, 112, 8, 0},
    // Group "Power".
    {-1, K::GroupBox, "Power", 180, 0, 60, 64, 0},
    {IDOK, K::DefaultButton, "On", 188, 16, 48, 12, 0},
    {IDC_RESET, K::PushButton, "Reset", 188, 32, 48, 12, 0},
    {IDCANCEL, K::PushButton, "Close", 188, 48, 48, 12, 0},
    // Group "Time".
    {-1, K::GroupBox, "Time", 180, 68, 60, 128, 0},
    {IDC_DATE, K::DatePicker, "", 184, 80, 52, 16, 0},
    {IDC_TIME, K::TimePicker, "", 184, 100, 52, 15, 0},
    {IDC_SET_CLOCK, K::PushButton, "Set", 188, 116, 48, 12, 0},
    {IDC_RTC_DATE, K::CentredText, "25.02.2013", 184, 132, 52, 12, 0},
    {IDC_RTC_TIME, K::CentredText, "12:13:14", 184, 148, 52, 12, 0},
    {-1, K::Text, "Speed", 184, 168, 28, 8, 0},
    {IDC_SPEED_TEXT, K::CentredText, "100", 184, 180, 32, 12, 0},
    {IDC_SPEED, K::UpDown, "", 216, 180, 11, 14, 0},
    // Group "Aquarium".
    {-1, K::GroupBox, "Aquarium", 0, 200, 240, 88, 0},
    {IDC_SENSOR1, K::CheckBox, "Sensor 1", 4, 216, 40, 10, 0},
    {IDC_SENSOR2, K::CheckBox, "Sensor 2", 4, 232, 44, 10, 0},
    {-1, K::RightText, "Aqua Temp:", 48, 216, 44, 12, 0},
    {IDC_AQUA_TEMP, K::Trackbar, "", 96, 212, 104, 15, 0},
    {IDC_AQUA_TEXT, K::Text, "+27.4C", 204, 216, 32, 12, 0},
    {-1, K::RightText, "Air Temp:", 48, 232, 44, 12, 0},
    {IDC_AIR_TEMP, K::Trackbar, "", 96, 228, 104, 15, 0},
    {IDC_AIR_TEXT, K::Text, "+27.4C", 204, 232, 32, 12, 0},
    {-1, K::RightText, "PWM1:", 4, 252, 28, 12, 0},
    {IDC_PWM1, K::Text, "1000", 36, 252, 32, 12, 0},
    {-1, K::RightText, "PWM2:", 4, 268, 28, 12, 0},
    {IDC_PWM2, K::Text, "1000", 36, 268, 32, 12, 0},
    {-1, K::RightText, "# EE Read:", 72, 252, 36, 12, 0},
    {IDC_EE_READ, K::Text, "999999", 112, 252, 32, 12, 0},
    {-1, K::RightText, "# EE Write:", 72, 268, 36, 12, 0},
    {IDC_EE_WRITE, K::Text, "999999", 112, 268, 32, 12, 0},
    {IDC_AUTO_TEMP, K::CheckBox, "Auto Temp", 148, 252, 51, 10, 0},
    {IDC_SET_LOG, K::PushButton, "Set Log...", 148, 264, 48, 12, 0},
};

// Ids are unique only within one dialog: IDOK here is the same number as the panel's "On" button,
// so a handler has to know which dialog sent it. The two text rows repeat the wording of
// ABOUT_LINE_1 and ABOUT_LINE_2 as separate literals, so a change of wording must be made in both
// places.
constexpr Control ABOUT_CONTROLS[] = {
    {-1, K::Picture, "", 8, 8, 21, 20, PIC_ICON},
    {-1, K::CentredText, "RidivaruVov, Version 1.0", 44, 8, 114, 8, 0},
    {-1, K::CentredText, "Aquarium controller simulator", 44, 20, 114, 8, 0},
    {IDOK, K::DefaultButton, "OK", 124, 44, 40, 12, 0},
};

// The check boxes carry literal ids, and the first seven do not all mean what the same numbers
// mean on the panel: 1015 is "Moon" here but IDC_KEY_USER there. Match them by number within this
// dialog, not by the panel's names. The rows stand 12 units apart, from y 4 to y 184, so a further
// one would go at 196, still above the buttons at 224.
constexpr Control LOG_SELECT_CONTROLS[] = {
    {1000, K::CheckBoxLeft, "Light", 4, 4, 84, 8, 0},
    {1015, K::CheckBoxLeft, "Moon", 4, 16, 84, 8, 0},
    {1020, K::CheckBoxLeft, "Fan", 4, 28, 84, 8, 0},
    {1018, K::CheckBoxLeft, "Heater", 4, 40, 84, 8, 0},
    {1022, K::CheckBoxLeft, "Filter", 4, 52, 84, 8, 0},
    {1024, K::CheckBoxLeft, "Air", 4, 64, 84, 8, 0},
    {1064, K::CheckBoxLeft, "User", 4, 76, 84, 8, 0},
    {1065, K::CheckBoxLeft, "Sensor 1", 4, 88, 84, 8, 0},
    {1066, K::CheckBoxLeft, "Sensor 2", 4, 100, 84, 8, 0},
    {1067, K::CheckBoxLeft, "Alarm", 4, 112, 84, 8, 0},
    {1068, K::CheckBoxLeft, "Service", 4, 124, 84, 8, 0},
    {1069, K::CheckBoxLeft, "State", 4, 136, 84, 8, 0},
    {1070, K::CheckBoxLeft, "Air Temp", 4, 148, 84, 8, 0},
    {1071, K::CheckBoxLeft, "Water Temp", 4, 160, 84, 8, 0},
    {1072, K::CheckBoxLeft, "EE write", 4, 172, 84, 10, 0},
    {1073, K::CheckBoxLeft, "EE read", 4, 184, 84, 10, 0},
    {IDOK, K::DefaultButton, "OK", 12, 224, 36, 16, 0},
    {IDCANCEL, K::PushButton, "Cancel", 56, 224, 36, 16, 0},
};

// Takes the array by reference so that N is deduced from its type; a plain pointer would not
// compile. The row count therefore follows the table when rows are added or removed.
template <int N>
constexpr int Count(const Control (&)[N]) {
  return N;
}

}  // namespace

// A const object at namespace scope is private to its file by default; the extern declaration in
// the header is what makes this one visible elsewhere. The height of 291 leaves 3 units below the
// Aquarium group, which ends at 200 + 88 = 288.
const Dialog PANEL = {IDD_PANEL,      "Aquarium Simulator", 240, 291, "MS Shell Dlg", 8,
                      PANEL_CONTROLS, Count(PANEL_CONTROLS)};
// Built from constants alone, so it is ready before any dynamic initialisation runs and other
// static objects may read it.
const Dialog ABOUT = {IDD_ABOUTBOX,   "About Vovororu Simulator", 170, 62, "MS Shell Dlg", 8,
                      ABOUT_CONTROLS, Count(ABOUT_CONTROLS)};
// The buttons end at y 240 and x 92, which leaves 6 units below them and 12 at the right, the same
// as to the left of OK. The dialog's id 129 is also the number of PIC_OFF; dialogs and pictures
// are counted separately.
const Dialog LOG_SELECT = {
    IDD_LOG_SELECT,      "Select Log Events",       104, 246, "MS Shell Dlg", 8,
    LOG_SELECT_CONTROLS, Count(LOG_SELECT_CONTROLS)};

// The ampersand marks the following letter as the menu item's access key and is not meant to be
// displayed.
const char *const ABOUT_MENU_TEXT = "&About RidivaruVov...";
// Kept equal to the first text row of ABOUT_CONTROLS, for code that needs the line without
// searching the table.
const char *const ABOUT_LINE_1 = "RidivaruVov, Version 1.0";
const char *const ABOUT_LINE_2 = "Aquarium controller simulator";

}  // namespace layout
