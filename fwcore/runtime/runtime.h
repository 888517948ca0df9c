// runtime.h - the firmware's main program and tick, the multiplexed display and
// indicator driver, the keypad and the beeper.
#pragma once

#include <atomic>
#include <cstdint>

#include "runtime/fw_types.h"
#include "runtime/hal.h"

// ======================= Main program and tick scheduler =======================

int fw_Main();           // start-up, then the main loop until a stop or restart request
void fw_MainLoopPass();  // one pass of it: keypad, sensor bus, clock, screens, control pass
void fw_InitOutputs();   // ports, PWM and Vref to their start values; reads the reset cause
void fw_PowerUp();       // clock, keypad, parameters, screens, bus, indicators, control, alarms
void fw_ShowStartup();   // the 3-second segment-by-segment start-up animation
void fw_TimerTick();     // one timer interrupt: beeper, multiplexer, flasher, slow and second steps
// The 100 ms step, at the clock's speed factor (1 or more).
void fw_SlowTick(int speed);
void fw_SecondTick();  // the device-second step

// UiEvent of a key code: Enter, Up, Down and Return become screen events, others 0.
int fw_KeyToUiEvent(int key);

// Tick dividers and reset cause; the dividers survive restarts and fwcore_Init.
struct TickState {
  std::atomic<uint8_t> muxDivider{0};
  std::atomic<uint8_t> flasherDivider{0};
  std::atomic<uint8_t> slowDivider{0};
  std::atomic<uint8_t> secondDivider{0};
};
extern TickState Tick;
extern uint8_t ResetCause;

// ======================= Display and indicator driver =======================

constexpr int GLYPH_COUNT = 44;
// Segment bits: 0 e, 1 d, 2 point, 3 a, 4 f, 5 b, 6 c, 7 g.
extern const uint8_t GlyphTable[GLYPH_COUNT];

enum Glyph : uint8_t {
  GLYPH_b = 10,
  GLYPH_c = 11,
  GLYPH_d = 12,
  GLYPH_h = 13,
  GLYPH_n = 14,
  GLYPH_o = 15,
  GLYPH_A = 20,
  GLYPH_C = 21,
  GLYPH_E = 22,
  GLYPH_H = 25,
  GLYPH_S = 31,
  GLYPH_U = 32,
  GLYPH_Y = 35,
  GLYPH_MINUS = 37,
  GLYPH_UNDERSCORE = 38,
  GLYPH_BLANK = 39,
  GLYPH_QUESTION = 40,
  GLYPH_UPPER_MARK = 41,
  GLYPH_LEFT_BRACKET = 42,
  GLYPH_RIGHT_BRACKET = 43,
};

constexpr int DISPLAY_POSITIONS = 6;
constexpr int POS_GROUP_A = 4;
constexpr int POS_GROUP_B = 5;

// Everything the multiplexer shares with the firmware thread is atomic; the rest is
// used by the tick only. None of it is reset by a restart.
struct DisplayState {
  std::atomic<uint8_t> buffer[DISPLAY_POSITIONS]{};
  std::atomic<uint8_t> blinkMask{0};
  std::atomic<uint16_t> dots{0};
  uint8_t muxPosition = 0;
  PinAddress previousSelect = 0x7C14;
  uint16_t digitBlinkCounter = 0;
  uint8_t digitBlinkPhase = 1;
  uint16_t dotBlinkCounter = 0;
  uint8_t dotBlinkPhase = 1;
  // Flashers: countdowns used by the tick; phases read by the firmware thread.
  uint8_t flasher1Countdown = 1;
  uint8_t flasher2Countdown = 10;
  uint8_t flasher3Countdown = 1;
  std::atomic<uint8_t> keepOnA{0};
  std::atomic<uint8_t> flashOnA{0};
  std::atomic<uint8_t> keepOnB{0};
  std::atomic<uint8_t> flashOnB{0};
};
extern DisplayState Display;

void fw_DisplaySet(uint8_t d0, uint8_t d1, uint8_t d2, uint8_t d3, uint8_t blink, uint16_t dots);
void fw_DisplayClear();
void fw_DisplaySetPos(uint8_t position, uint8_t value);
void fw_DisplaySetBlink(uint8_t mask);
uint16_t fw_DisplayGetDots();
void fw_DisplaySetDots(uint16_t dots);
void fw_ShowTemp(TempTenths value);
void fw_ShowTime(PackedTime value);
void fw_ShowDate(PackedDate value);
void fw_ShowNumber(uint16_t value, uint8_t glyph, uint8_t glyphFirst);
// Shows four glyph codes (a label) without blinking or points.
void fw_ShowGlyphs(const uint8_t glyphs[4]);
void fw_DisplayMux();
void fw_SetIndicatorsA(uint8_t value, uint8_t blink);
void fw_SetIndicatorsB(uint8_t value, uint8_t blink);
void fw_InitIndicators();
void fw_FlasherTick();

// ======================= Keypad and beeper =======================

struct KeyRange {
  uint8_t repeat;
  uint16_t low;
  uint16_t high;
};
constexpr int KEY_RANGE_COUNT = 13;
extern const KeyRange KeyRangeTable[KEY_RANGE_COUNT];

struct KeyState {
  uint16_t scaled = 0;
  int candidate = 0;
  uint8_t pressed = 0;
  uint8_t holdCountdown = 0;
  uint16_t repeatCountdown = 0;
  int pendingEvent = 0;
  uint8_t repeatEnabled = 0;
};
extern KeyState Keys;

struct BeeperState {
  std::atomic<uint16_t> countdown{0};  // set by the firmware thread, counted by the tick
  uint8_t pinLevel = 0;                // tick only
};
extern BeeperState Beeper;

int fw_KeyLookup(uint16_t scaled);  // first row of KeyRangeTable containing scaled, else 0
void fw_KeypadInit();
void fw_KeyStateReset();
void fw_SetKeyRepeat(uint8_t enabled);
void fw_KeypadSample();
void fw_KeypadDecode();
int fw_TakeKeyEvent();
bool fw_IsKeyHeld(int key);
void fw_BeepStart(uint16_t duration, uint8_t reason);
bool fw_BeepIdle();
void fw_BeepTick();
