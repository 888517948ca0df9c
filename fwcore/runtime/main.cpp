// main.cpp - the firmware's main program: output initialisation, power-up, the start-up
// animation and the main loop that runs one pass per millisecond.
#include <new>

#include "control/control.h"
#include "data/data.h"
#include "runtime/fw_testing.h"
#include "runtime/hal.h"
#include "runtime/runtime.h"
#include "ui/ui.h"

uint8_t ResetCause = 0;

namespace {

// One step of the start-up animation: a byte written into a display position.
struct StartupStep {
  uint8_t position;
  uint8_t value;
};

// Each digit fills segment by segment: g, c, d, e, f, a, b, then the decimal point.
constexpr uint8_t DIGIT_FILL[8] = {0x80, 0xC0, 0xC2, 0xC3, 0xD3, 0xDB, 0xFB, 0xFF};
constexpr uint16_t DIGIT_STEP_MS = 30;

// Then the indicator LEDs light one by one from bit 0 upwards, group A and B interleaved.
constexpr StartupStep LAMP_STEPS[16] = {
    {POS_GROUP_A, 0x01}, {POS_GROUP_A, 0x03}, {POS_GROUP_A, 0x07}, {POS_GROUP_A, 0x0F},
    {POS_GROUP_A, 0x1F}, {POS_GROUP_A, 0x3F}, {POS_GROUP_B, 0x01}, {POS_GROUP_B, 0x03},
    {POS_GROUP_B, 0x07}, {POS_GROUP_B, 0x0F}, {POS_GROUP_B, 0x1F}, {POS_GROUP_B, 0x3F},
    {POS_GROUP_B, 0x7F}, {POS_GROUP_A, 0x7F}, {POS_GROUP_A, 0xFF}, {POS_GROUP_B, 0xFF},
};
constexpr uint16_t LAMP_STEP_MS = 90;
// The full panel stays lit for 20 x 30 ms before the display goes dark.
constexpr int FINAL_WAITS = 20;
constexpr uint16_t FINAL_WAIT_MS = 30;

constexpr uint16_t OPTIONS_CLOCK_SET_KEEP = 0xFFFB;  // clears EE_ID_OPTIONS bit 2

// Alarms 9 and 10 record the reset causes 7 and 0; the ordinary causes 11, 12 and 15
// clear both, in the latched code as well.
void ApplyResetCause(uint8_t cause) {
  switch (cause) {
    case 0:
      fw_AlarmSet(ALARM_RESET_CAUSE_7, ALARM_CLEAR);
      fw_AlarmSet(ALARM_RESET_CAUSE_0, ALARM_RAISE_LATCH);
      break;
    case 7:
      fw_AlarmSet(ALARM_RESET_CAUSE_7, ALARM_RAISE_LATCH);
      fw_AlarmSet(ALARM_RESET_CAUSE_0, ALARM_CLEAR);
      break;
    case 11:
    case 12:
    case 15:
      fw_AlarmReset(ALARM_RESET_CAUSE_7);
      fw_AlarmReset(ALARM_RESET_CAUSE_0);
      break;
    default:
      fw_AlarmSet(ALARM_RESET_CAUSE_7, ALARM_CLEAR);
      fw_AlarmSet(ALARM_RESET_CAUSE_0, ALARM_CLEAR);
      break;
  }
}

}  // namespace

// Start-up, then one pass per millisecond until the host asks for a stop or restart; a
// request is seen only at the end of a pass, so the start-up always completes.
int fw_Main() {
  fw_InitOutputs();
  fw_PowerUp();
  fw_ShowStartup();
  fw_DisplaySet(GlyphTable[GLYPH_U], GlyphTable[1], GlyphTable[2], GlyphTable[0], 0, 0x0F0F);
  for (;;) {
    fw_MainLoopPass();
    if (hal_ExitRequested() != 0) return 0;
    hal_DelayMs(1);
  }
}

// The key of the pass reaches the screens first, then the control pass.
void fw_MainLoopPass() {
  fw_KeypadSample();
  fw_KeypadDecode();
  fw_TempBusStep();
  fw_ClockStep();
  const int key = fw_TakeKeyEvent();
  fw_UiStep(fw_KeyToUiEvent(key));
  fw_ControlPass(key);
}

// Only the four navigation keys move the screens; the channel keys reach them as nothing.
int fw_KeyToUiEvent(int key) {
  switch (key) {
    case KEY_ENTER: return EVT_ENTER;
    case KEY_UP: return EVT_UP;
    case KEY_DOWN: return EVT_DOWN;
    case KEY_RETURN: return EVT_RETURN;
    default: return EVT_NONE;
  }
}

// The display bus, PWM and Vref start dark and the relay image starts all off; port 0 is
// left to the host's fwcore_Init.
void fw_InitOutputs() {
  hal_WriteSegmentPort(0);
  hal_WriteSelectPort(0);
  hal_SetPwm0(0);
  hal_SetPwm1(0);
  hal_NotifyVref(0);
  ResetCause = hal_ResetCause();
  fw_OutputSlotSend(0, 0);
}

// Brings every subsystem up in the device's order; holding Up at power-up restores the
// factory parameters.
void fw_PowerUp() {
  const bool clockStopped = fw_ClockInit();
  fw_KeypadInit();
  fw_KeyStateReset();
  bool paramsReset = fw_ParamLoadAll();
  if (fw_IsKeyHeld(KEY_UP)) {
    fw_ParamResetAll();
    paramsReset = true;
  }
  fw_BeepStart(500, 0);
  fw_UiInit();
  fw_TempBusInit();
  fw_InitIndicators();
  fw_ControlInit();
  fw_DisplayClear();
  fw_UiSwitch(SCR_STATUS);
  ApplyResetCause(ResetCause);
  fw_ClockStep();
  fw_AlarmSet(ALARM_CLOCK_INIT, clockStopped ? ALARM_RAISE_LATCH : ALARM_CLEAR);
  if (clockStopped) fw_ParamSet(EE_ID_OPTIONS, 0, OPTIONS_CLOCK_SET_KEEP);
  fw_AlarmSet(ALARM_DEFAULTS, paramsReset ? ALARM_RAISE_LATCH : ALARM_CLEAR);
}

// The 3-second lamp test: every segment and LED lights in turn, then all go dark.
void fw_ShowStartup() {
  fw_DisplaySet(0, 0, 0, 0, 0, 0);
  for (uint8_t position = 0; position < 4; ++position) {
    for (const uint8_t value : DIGIT_FILL) {
      fw_DisplaySetPos(position, value);
      hal_DelayMs(DIGIT_STEP_MS);
    }
  }
  for (const StartupStep &step : LAMP_STEPS) {
    fw_DisplaySetPos(step.position, step.value);
    hal_DelayMs(LAMP_STEP_MS);
  }
  for (int i = 0; i < FINAL_WAITS; ++i) hal_DelayMs(FINAL_WAIT_MS);
  fw_DisplayClear();
}

// Every variable of the runtime back to its load-time value, as if the library had just
// been loaded.
void fw_RuntimeResetForTest() {
  Tick.~TickState();
  new (&Tick) TickState();
  ResetCause = 0;
  Display.~DisplayState();
  new (&Display) DisplayState();
  Keys = KeyState{};
  Beeper.~BeeperState();
  new (&Beeper) BeeperState();
}
