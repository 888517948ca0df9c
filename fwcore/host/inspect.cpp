// inspect.cpp - the firmware's state as a debugger reads it from the device's memory, and
// the menus' table, for the tools that test the device (coverage of what a run reached).
#include "control/control.h"
#include "fwcore.h"
#include "runtime/runtime.h"
#include "ui/ui.h"

extern "C" {

// Plain reads of the firmware's variables, made where the firmware does not run meanwhile.
int fwcore_GetFirmwareState(int what) {
  switch (what) {
    case FWCORE_STATE_SCREEN: return UiScreenCurrent;
    case FWCORE_STATE_MENU_ITEM: return Menu.pos < MENU_ITEM_COUNT ? MenuTable[Menu.pos].id : 0;
    case FWCORE_STATE_DAY_PHASE: return Control.phase;
    case FWCORE_STATE_KEY: return Keys.pressed != 0 ? Keys.candidate : 0;
    default: return 0;
  }
}

int fwcore_GetMenuItem(int row, unsigned char *segments) {
  if (row < 0 || row >= MENU_ITEM_COUNT) return -1;
  const MenuItem &item = MenuTable[row];
  if (segments != nullptr)
    for (int i = 0; i < 4; ++i)
      segments[i] = item.label.glyph[i] < GLYPH_COUNT ? GlyphTable[item.label.glyph[i]] : 0;
  return item.id;
}

}  // extern "C"
