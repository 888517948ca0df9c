// Placeholders for routines not written yet; each moves to its own file when built.
#include "control/control.h"

ControlState Control;
OutputSlot OutputSlots[OUTPUT_SLOTS];

void fw_ControlInit() {}
void fw_ControlPass(int /*key*/) {}
ControlAction fw_ControlSecond() { return {}; }
ControlAction fw_KeyToAction(int /*key*/) { return {}; }
void fw_SetOutputs(ChannelSet /*channels*/, bool /*save*/) {}
void fw_ToggleOutputs(ChannelSet /*mask*/) {}
void fw_ComposeOutputs() {}
void fw_SetMode(uint8_t /*mode*/) {}
void fw_OutputSlotStore(uint8_t /*index*/, uint8_t /*value*/) {}
void fw_OutputSlotSend(uint8_t /*index*/, uint8_t /*value*/) {}
bool fw_OutputSlotConfirmed(uint8_t /*index*/) { return {}; }
uint8_t fw_RelayImage() { return {}; }
bool fw_IsDue(uint8_t /*dateParam*/, uint8_t /*timeParam*/) { return {}; }
void fw_ScheduleNext(uint8_t /*dateParam*/, uint8_t /*timeParam*/, uint16_t /*period*/, uint16_t /*extraMinutes*/) {}
void fw_ModeAction(ControlAction /*action*/) {}
void fw_StartupAction(ControlAction /*action*/) {}
void fw_AutoAction(ControlAction /*action*/) {}
void fw_StopAction(ControlAction /*action*/) {}
void fw_PauseAction(ControlAction /*action*/) {}
void fw_EnterAuto() {}
void fw_EnterStop(bool /*restore*/) {}
void fw_EnterPause(ChannelSet /*mask*/, uint16_t /*seconds*/) {}
void fw_UserKeyAuto() {}
bool fw_FanKeyAuto() { return {}; }
bool fw_AirKeyAuto() { return {}; }
void fw_DayPhaseStep() {}
void fw_MoonRampStep() {}
void fw_UpdateSummer() {}
TempTenths fw_WaterTemp() { return {}; }
TempTenths fw_AirTemp() { return {}; }
void fw_HeaterStep() {}
void fw_AdaptationStep() {}
void fw_SetAdaptationEnd(uint16_t /*hours*/) {}
void fw_FanStep() {}
void fw_AirStep() {}
void fw_FilterStep() {}
void fw_UserChannelStep() {}
void fw_ServiceStep() {}
void fw_ServiceMark(uint8_t /*item*/, bool /*raise*/) {}
void fw_AlarmSet(uint8_t /*bit*/, uint8_t /*how*/) {}
void fw_AlarmReset(uint8_t /*bit*/) {}
void fw_AlarmIndicatorStep() {}
void fw_SensorInputStep() {}
void fw_BeepStep() {}
void fw_OutputLinkStep() {}
void fw_ControlResetForTest() {}
