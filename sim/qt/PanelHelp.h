// PanelHelp.h - what each key, lamp, display and control of the panel does on the device,
// as tooltips, and the keyboard's keys for the device's twelve keys.
#pragma once

#include <Qt>

namespace qtwin {

// The tooltip of control `id`; null for a control without one.
const char *HelpOf(int id);

// The keyboard key that holds device key button `id` (F1 to F12); 0 for other ids.
int ShortcutOf(int id);
// The device key button that keyboard key `key` holds; 0 when it holds none.
int KeyButtonOfShortcut(int key);

}  // namespace qtwin
