// screen.cpp - the screen state machine: one current screen, its time-out, and the
// dispatch of the main loop's navigation events to the screen handlers.
#include <new>

#include "runtime/fw_testing.h"
#include "runtime/runtime.h"
#include "ui/ui.h"

int UiScreenCurrent = SCR_NONE;
int UiScreenPrevious = SCR_NONE;
uint16_t UiTimeout = 0;

// Power-up: no screen yet, no time-out pending, the menu starts again at its first item.
void fw_UiInit() {
  UiScreenCurrent = SCR_NONE;
  UiScreenPrevious = SCR_NONE;
  UiTimeout = 0;
  Menu.pos = 0;
}

// Makes a screen current and lets it draw; a screen that names itself is not re-opened.
void fw_UiSwitch(int screen) {
  for (int round = 0; round < 2 && screen != SCR_NONE; ++round) {
    const int previous = UiScreenCurrent;
    UiScreenPrevious = previous;
    UiScreenCurrent = screen;
    if (screen != previous) screen = fw_UiDispatch(EVT_OPEN);
  }
}

// One main-loop pass: an expiring time-out replaces the key event of the same pass.
void fw_UiStep(int event) {
  if (UiTimeout != 0) {
    --UiTimeout;
    if (UiTimeout == 0) event = EVT_TIMEOUT;
  }
  if (event == EVT_NONE) return;
  fw_UiSwitch(fw_UiDispatch(event));
}

// Hands the event to the current screen's handler; no screen, no answer.
int fw_UiDispatch(int event) {
  switch (UiScreenCurrent) {
    case SCR_STATUS: return fw_UiStatusScreen(event);
    case SCR_MENU: return fw_UiMenuScreen(event);
    case SCR_VALUE_EDITOR: return fw_UiValueEditor(event);
    case SCR_TIME_EDITOR: return fw_UiTimeEditor(event);
    case SCR_DATE_EDITOR: return fw_UiDateEditor(event);
    case SCR_NOTICE: return fw_UiNoticeScreen(event);
    default: return SCR_NONE;
  }
}

// Every beep of the interface carries reason bit 1, so the "nEnU" item silences them all.
void fw_UiBeep(uint16_t duration) {
  if (duration != 0) fw_BeepStart(duration, UI_BEEP_REASON);
}

// Load-time values of every piece of the interface's state.
void fw_UiResetForTest() {
  UiScreenCurrent = SCR_NONE;
  UiScreenPrevious = SCR_NONE;
  UiTimeout = 0;
  Status.~StatusState();
  new (&Status) StatusState();
  Notice.~NoticeState();
  new (&Notice) NoticeState();
  Menu.~MenuState();
  new (&Menu) MenuState();
  Edit.~EditContext();
  new (&Edit) EditContext();
}
