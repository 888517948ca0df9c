// PanelHelp.cpp - the tooltips' texts and the keys' shortcuts.
#include "PanelHelp.h"

#include "PanelLayout.h"

namespace qtwin {
namespace {

struct Help {
  int id;
  int shortcut;  // a key button's keyboard key; 0 for the rest
  const char *text;
};

// The function keys follow the keys' places: the six channels, the four menu keys, the
// two mode keys. Enter and Escape stay the power button's and "Close".
constexpr Help HELP[] = {
    {IDC_KEY_LIGHT, Qt::Key_F1,
     "Light key: the main light on or off by hand (in automatic mode for the pause time)"},
    {IDC_KEY_USER, Qt::Key_F2, "User key: the user channel on or off by hand"},
    {IDC_KEY_HEATER, Qt::Key_F3,
     "Heater key: the heater on or off by hand, for at least its minimum heater time"},
    {IDC_KEY_FAN, Qt::Key_F4, "Fan key: the fan on or off by hand, for its work time"},
    {IDC_KEY_FILTER, Qt::Key_F5, "Filter key: the filter off or on by hand, for its restart time"},
    {IDC_KEY_AIR, Qt::Key_F6, "Air key: the air pump on or off by hand, for its work time"},
    {IDC_KEY_UP, Qt::Key_F7,
     "Up key: the next screen or item, a larger value; held, it repeats; held at power-on, "
     "it restores the factory settings"},
    {IDC_KEY_DOWN, Qt::Key_F8,
     "Down key: the previous screen or item, a smaller value; held, it repeats"},
    {IDC_KEY_ENTER, Qt::Key_F9, "Enter key: opens the menus, enters an item, confirms a value"},
    {IDC_KEY_RETURN, Qt::Key_F10, "Return key: back one level, leaving a value unchanged"},
    {IDC_KEY_PAUSE, Qt::Key_F11,
     "Pause key: a pause (fan, filter and air pump off for the pause time); again: automatic"},
    {IDC_KEY_STOP, Qt::Key_F12,
     "Stop key: stop mode, every channel stands still and answers only its key; again: "
     "automatic"},
    {IDC_LAMP_LIGHT, 0, "Light lamp: the main light is on; blinking: switched by hand"},
    {IDC_LAMP_USER, 0, "User lamp: the user channel is on"},
    {IDC_LAMP_HEATER, 0, "Heater lamp: the heater is on; blinking: switched by hand"},
    {IDC_LAMP_FAN, 0, "Fan lamp: the fan is on; blinking: switched by hand"},
    {IDC_LAMP_FILTER, 0, "Filter lamp: the filter runs; blinking: switched by hand"},
    {IDC_LAMP_AIR, 0, "Air lamp: the air pump runs; blinking: switched by hand"},
    {IDC_LAMP_NIGHT, 0, "Night lamp: the day phase is night"},
    {IDC_LAMP_MORNING, 0, "Morning lamp: the day phase is morning"},
    {IDC_LAMP_DAY, 0, "Day lamp: the day phase is day"},
    {IDC_LAMP_EVENING, 0, "Evening lamp: the day phase is evening"},
    {IDC_LAMP_PAUSE, 0, "Pause lamp: the device pauses (channels held for a time)"},
    {IDC_LAMP_STOP, 0, "Stop lamp: stop mode; blinking: a reminder after an hour in stop mode"},
    {IDC_LAMP_ALARM, 0, "Alarm lamp: an alarm is raised; the display says which"},
    {IDC_LAMP_SENS1, 0, "Sens 1 lamp: digital sensor input 1 is active"},
    {IDC_LAMP_SENS2, 0, "Sens 2 lamp: digital sensor input 2 is active"},
    {IDC_LAMP_SERVICE, 0, "Service lamp: a service reminder is due"},
    {IDC_DISPLAY, 0,
     "The device's display: temperatures, the time and date, alarms and reminders; the "
     "menus and their values"},
    {IDOK, 0,
     "Powers the device on or off (Enter); off saves the panel's settings and ends the log"},
    {IDC_RESET, 0, "Restarts the device's firmware while it is on"},
    {IDCANCEL, 0, "Ends the simulator (Escape); the device's EEPROM is kept"},
    {IDC_DATE, 0, "The date the clock is set to at power-on and with \"Set\""},
    {IDC_TIME, 0, "The time the clock is set to at power-on and with \"Set\""},
    {IDC_SET_CLOCK, 0, "Sets the simulated clock to the date and time above"},
    {IDC_RTC_DATE, 0, "The simulated clock's date"},
    {IDC_RTC_TIME, 0, "The simulated clock's time"},
    {IDC_SPEED, 0,
     "Speed of the simulated clock: 1 to 200 times real time, up to 1000 above 200; type "
     "a value and press Enter, or hold an arrow to step faster"},
    {IDC_SENSOR1, 0, "The device's digital sensor input 1"},
    {IDC_SENSOR2, 0, "The device's digital sensor input 2"},
    {IDC_AQUA_TEMP, 0, "The water temperature the device's sensor measures, 15.0 to 45.0 °C"},
    {IDC_AIR_TEMP, 0, "The air temperature the device's sensor measures, 15.0 to 45.0 °C"},
    {IDC_AUTO_TEMP, 0,
     "The water follows the heater and the fan, a tenth of a degree per simulated minute"},
    {IDC_SET_LOG, 0, "Which events the log of each power-on records"},
    {IDC_PWM1, 0, "The moon light's PWM duty"},
    {IDC_PWM2, 0, "The second PWM output's duty"},
    {IDC_EE_READ, 0, "EEPROM bytes read"},
    {IDC_EE_WRITE, 0, "EEPROM bytes written"},
};

}  // namespace

const char *HelpOf(int id) {
  for (const Help &h : HELP)
    if (h.id == id) return h.text;
  return nullptr;
}

int ShortcutOf(int id) {
  for (const Help &h : HELP)
    if (h.id == id) return h.shortcut;
  return 0;
}

int KeyButtonOfShortcut(int key) {
  for (const Help &h : HELP)
    if (h.shortcut != 0 && h.shortcut == key) return h.id;
  return 0;
}

}  // namespace qtwin
