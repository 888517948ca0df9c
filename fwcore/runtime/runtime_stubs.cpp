// Placeholders for routines not written yet; each moves to its own file when built.
#include "runtime/runtime.h"

TickState Tick;
uint8_t ResetCause = 0;
DisplayState Display;
const uint8_t GlyphTable[GLYPH_COUNT] = {};
const KeyRange KeyRangeTable[KEY_RANGE_COUNT] = {};
KeyState Keys;
BeeperState Beeper;

int fw_Main() { return {}; }
void fw_InitOutputs() {}
void fw_PowerUp() {}
void fw_ShowStartup() {}
void fw_TimerTick() {}
void fw_SlowTick() {}
void fw_SecondTick() {}
int fw_KeyToUiEvent(int /*key*/) { return {}; }
void fw_DisplaySet(uint8_t /*d0*/, uint8_t /*d1*/, uint8_t /*d2*/, uint8_t /*d3*/, uint8_t /*blink*/, uint16_t /*dots*/) {}
void fw_DisplayClear() {}
void fw_DisplaySetPos(uint8_t /*position*/, uint8_t /*value*/) {}
void fw_DisplaySetBlink(uint8_t /*mask*/) {}
uint16_t fw_DisplayGetDots() { return {}; }
void fw_DisplaySetDots(uint16_t /*dots*/) {}
void fw_ShowTemp(TempTenths /*value*/) {}
void fw_ShowTime(PackedTime /*value*/) {}
void fw_ShowDate(PackedDate /*value*/) {}
void fw_ShowNumber(uint16_t /*value*/, uint8_t /*glyph*/, uint8_t /*glyphFirst*/) {}
void fw_ShowGlyphs(const uint8_t /*glyphs*/[4]) {}
void fw_DisplayMux() {}
void fw_SetIndicatorsA(uint8_t /*value*/, uint8_t /*blink*/) {}
void fw_SetIndicatorsB(uint8_t /*value*/, uint8_t /*blink*/) {}
void fw_InitIndicators() {}
void fw_FlasherTick() {}
int fw_KeyLookup(uint16_t /*scaled*/) { return {}; }
void fw_KeypadInit() {}
void fw_KeyStateReset() {}
void fw_SetKeyRepeat(uint8_t /*enabled*/) {}
void fw_KeypadSample() {}
void fw_KeypadDecode() {}
int fw_TakeKeyEvent() { return {}; }
bool fw_IsKeyHeld(int /*key*/) { return {}; }
void fw_BeepStart(uint16_t /*duration*/, uint8_t /*reason*/) {}
bool fw_BeepIdle() { return {}; }
void fw_BeepTick() {}
void fw_RuntimeResetForTest() {}
