// status.cpp - the status screen: the eight status items, shown in rotation or fixed on
// the user's choice, with the service and alarm lists drawn one entry at a time.
#include "control/control.h"
#include "data/data.h"
#include "runtime/runtime.h"
#include "ui/ui.h"

StatusState Status;

namespace {

constexpr int STATUS_ITEMS = 8;
constexpr uint16_t STATUS_AUTO_BIT = 0x4000;  // EE_ID_OPTIONS bit 14
constexpr uint16_t CLOCK_SET_BIT = 0x0004;    // EE_ID_OPTIONS bit 2
constexpr uint16_t LIST_BITS = 0x7FFF;        // reminders and alarms 0..14
constexpr uint16_t STATUS_ITEM_TIMEOUT = 2000;
constexpr uint16_t STATUS_LIST_TIMEOUT = 500;

// Blank digits with all four points blinking: nothing enabled has anything to show.
void ShowNothing() { fw_DisplaySet(0, 0, 0, 0, 0, 0x0F0F); }

// Draws item p when it has something to show (items 5 and 6 are the lists, not drawn here).
bool DrawItem(int p) {
  switch (p) {
    case 0: fw_ShowTemp(fw_WaterTemp()); return true;
    case 1: {
      const int air = fw_AirTemp();
      if (air == 0) return false;
      // The air temperature shows with the opposite mark to the water temperature.
      fw_ShowTemp(static_cast<TempTenths>(-air));
      return true;
    }
    case 2:
      fw_ShowTime(ClockTime);
      if ((ParamMirror[EE_ID_OPTIONS] & CLOCK_SET_BIT) == 0) fw_DisplaySetBlink(0x0F);
      return true;
    case 3: fw_ShowDate(ClockDate); return true;
    case 4:
      fw_ShowNumber(static_cast<uint16_t>(2010 + (ClockDate >> 12)), GLYPH_BLANK, 1);
      return true;
    case 7: {
      const uint16_t mode = ParamMirror[EE_ID_ADAPTATION];
      if (mode == 0) return false;
      fw_ShowNumber(mode, GLYPH_A, 1);
      return true;
    }
    default: return false;
  }
}

// Lowest pending bit of a list mask; the mask is never 0 here.
int LowestBit(uint16_t mask) {
  int i = 0;
  while (((mask >> i) & 1u) == 0) ++i;
  return i;
}

// One entry of a list: its number behind a letter, then its label.
int ListEntry(uint16_t &mask, bool &phase, uint8_t letter, int labelBase) {
  const int i = LowestBit(mask);
  if (!phase) {
    fw_ShowNumber(static_cast<uint16_t>(i + 1), letter, 1);
    phase = true;
    return 2;
  }
  phase = false;
  mask = static_cast<uint16_t>(mask & ~(1u << i));
  fw_ShowGlyphs(NoticeLabels[labelBase + i].glyph);
  return mask != 0 ? 2 : 1;
}

}  // namespace

// The "Auto" item of the status menu: the items rotate on their own.
bool fw_UiStatusAuto() { return (ParamMirror[EE_ID_OPTIONS] & STATUS_AUTO_BIT) != 0; }

// Status screen: Up and Down move a fixed item, Enter opens the menu, Return the notices.
int fw_UiStatusScreen(int event) {
  const bool rotating = fw_UiStatusAuto();
  bool forward = true;
  switch (event) {
    case EVT_OPEN:
      Status.index = rotating ? 0 : static_cast<uint8_t>(ParamMirror[EE_ID_SHOW_STATUS_INDEX]);
      if (Status.index >= STATUS_ITEMS) Status.index = 0;
      break;
    case EVT_DOWN:
      fw_UiBeep(UI_BEEP_KEY);
      if (!rotating) Status.index = static_cast<uint8_t>((Status.index + 1) % STATUS_ITEMS);
      break;
    case EVT_UP:
      fw_UiBeep(UI_BEEP_KEY);
      if (!rotating) {
        Status.index = static_cast<uint8_t>((Status.index + STATUS_ITEMS - 1) % STATUS_ITEMS);
        forward = false;
      }
      break;
    case EVT_ENTER: fw_UiBeep(UI_BEEP_KEY); return SCR_MENU;
    case EVT_RETURN: return fw_UiOpenNotice();
    default: break;
  }
  const bool listEntry = fw_UiShowStatus(Status.index, forward);
  UiTimeout = listEntry ? STATUS_LIST_TIMEOUT : STATUS_ITEM_TIMEOUT;
  if (!rotating) fw_ParamSet(EE_ID_SHOW_STATUS_INDEX, Status.index, 0);
  return SCR_NONE;
}

// Draws the first enabled item from index on, in the key's direction, that has
// something to show; true when that was an entry of the service or alarm list.
bool fw_UiShowStatus(uint8_t &index, bool forward) {
  if (index >= STATUS_ITEMS) index = 0;
  const bool rotating = fw_UiStatusAuto();
  Status.mask = rotating ? ParamMirror[EE_ID_SHOW_STATUS] : 0x00FF;
  bool shown = false;
  if (Status.mask == 0) {
    ShowNothing();
  } else {
    int p = index;
    bool drawn = false;
    for (int tries = 0; tries < STATUS_ITEMS && !drawn; ++tries) {
      if ((Status.mask >> p) & 1u) {
        if (p == 5 || p == 6) {
          Status.mask = static_cast<uint16_t>(Status.mask & ~(1u << p));
          const int r = p == 5 ? fw_UiServiceList() : fw_UiAlarmList();
          if (r == 2) {
            index = static_cast<uint8_t>(p);
            return true;  // the list goes on at the next call
          }
          if (r == 1) shown = drawn = true;
        } else {
          drawn = DrawItem(p);
        }
      }
      if (!drawn) p = forward ? (p + 1) % STATUS_ITEMS : (p + STATUS_ITEMS - 1) % STATUS_ITEMS;
    }
    index = static_cast<uint8_t>(p);
    if (!drawn) ShowNothing();
  }
  if (rotating) {
    // The rightmost point, lit and blinking, marks rotation mode.
    fw_DisplaySetDots(static_cast<uint16_t>(fw_DisplayGetDots() | 0x0808));
    index = static_cast<uint8_t>((index + 1) % STATUS_ITEMS);
  }
  return shown;
}

// Pending reminders, each as "S  n" and then its label; reloaded after the last one.
int fw_UiServiceList() {
  if (Status.serviceListMask == 0) {
    Status.serviceListMask = ParamMirror[EE_ID_SERVICE_CODE] & LIST_BITS;
    Status.serviceListPhase = false;
  }
  if (Status.serviceListMask == 0) return 0;
  return ListEntry(Status.serviceListMask, Status.serviceListPhase, GLYPH_S, 0);
}

// Latched alarms, "E  n" while still active and "C  n" when only latched, then the label.
int fw_UiAlarmList() {
  if (Status.alarmListMask == 0) {
    Status.alarmListMask = ParamMirror[EE_ID_LATCH_ALARM_CODE] & LIST_BITS;
    Status.alarmListActive = ParamMirror[EE_ID_ALARM_CODE];
    Status.alarmListPhase = false;
  }
  if (Status.alarmListMask == 0) return 0;
  const int i = LowestBit(Status.alarmListMask);
  const uint8_t letter = ((Status.alarmListActive >> i) & 1u) ? GLYPH_E : GLYPH_C;
  return ListEntry(Status.alarmListMask, Status.alarmListPhase, letter, 15);
}
