// Placeholders for routines not written yet; each moves to its own file when built.
#include "ui/ui.h"

int UiScreenCurrent = SCR_NONE;
int UiScreenPrevious = SCR_NONE;
uint16_t UiTimeout = 0;
StatusState Status;
NoticeState Notice;
const Label NoticeLabels[NOTICE_LABEL_COUNT] = {};
const MenuItem MenuTable[MENU_ITEM_COUNT + 1] = {};
MenuState Menu;
EditContext Edit;

void fw_UiInit() {}
void fw_UiSwitch(int /*screen*/) {}
void fw_UiStep(int /*event*/) {}
int fw_UiDispatch(int /*event*/) { return {}; }
void fw_UiBeep(uint16_t /*duration*/) {}
bool fw_UiStatusAuto() { return {}; }
int fw_UiStatusScreen(int /*event*/) { return {}; }
bool fw_UiShowStatus(uint8_t & /*index*/, bool /*forward*/) { return {}; }
int fw_UiServiceList() { return {}; }
int fw_UiAlarmList() { return {}; }
int fw_UiOpenNotice() { return {}; }
int fw_UiNoticeScreen(int /*event*/) { return {}; }
uint8_t fw_UiMenuFind(uint16_t /*id*/) { return {}; }
int fw_UiMenuScreen(int /*event*/) { return {}; }
int fw_UiItemOpen() { return {}; }
int fw_UiItemConfirm() { return {}; }
void fw_UiStepValue(int16_t & /*value*/, int16_t /*min*/, int16_t /*max*/, int16_t /*step*/, bool /*up*/) {}
int fw_UiValueEditor(int /*event*/) { return {}; }
int fw_UiTimeEditor(int /*event*/) { return {}; }
int fw_UiDateEditor(int /*event*/) { return {}; }
void fw_UiShowEditValue() {}
void fw_UiResetForTest() {}
