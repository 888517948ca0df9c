// state_readout.cpp - the firmware's state as a debugger reads it from the device's memory, and
// the menus' table, for the tools that test the device (coverage of what a run reached).
#include "control/control.h"
#include "fwcore.h"
#include "host/host_state.h"
#include "runtime/runtime.h"
#include "ui/ui.h"

namespace {

// The character a label's glyph code stands for, as the menus' table is written.
char LabelChar(uint8_t glyph) {
  constexpr const char LOWER[] = "bcdhnoqrtu";
  constexpr const char UPPER[] = "ACEFGHIJLOPSUVXYZ";
  if (glyph <= 9) return static_cast<char>('0' + glyph);
  if (glyph >= 10 && glyph < 20) return LOWER[glyph - 10];
  if (glyph >= 20 && glyph < 37) return UPPER[glyph - 20];
  switch (glyph) {
    case 37: return '-';
    case 38: return '_';
    case 40: return '?';
    case 42: return '[';
    case 43: return ']';
    default: return ' ';
  }
}

}  // namespace

extern "C" {

// Plain reads of the firmware's variables, made where the firmware does not run meanwhile.
int fwcore_GetFirmwareState(int what) {
  switch (what) {
    case FWCORE_STATE_SCREEN: return UiScreenCurrent;
    case FWCORE_STATE_MENU_ITEM: return Menu.pos < MENU_ITEM_COUNT ? MenuTable[Menu.pos].id : 0;
    case FWCORE_STATE_DAY_PHASE: return Control.phase;
    case FWCORE_STATE_KEY: return Keys.pressed != 0 ? Keys.candidate : 0;
    case FWCORE_STATE_MODE: return Control.mode;
    case FWCORE_STATE_POWER_UPS:
      return static_cast<int>(Host.life.powerUps.load(std::memory_order_relaxed));
    default: return 0;
  }
}

int fwcore_GetMenuItem(int row, char *label, int *edits) {
  if (row < 0 || row >= MENU_ITEM_COUNT) return -1;
  const MenuItem &item = MenuTable[row];
  if (edits != nullptr)
    *edits = item.target != TARGET_HEADING && item.target != TARGET_CLOCK_HEADING ? 1 : 0;
  if (label != nullptr) {
    for (int i = 0; i < 4; ++i) label[i] = LabelChar(item.label.glyph[i]);
    label[4] = '\0';
  }
  return item.id;
}

}  // extern "C"
