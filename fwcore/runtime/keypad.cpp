// keypad.cpp - the twelve keys on one analog input: sampling, the table of key levels,
// debouncing, one event per press and auto-repeat for Up and Down.
#include "runtime/hal.h"
#include "runtime/runtime.h"

KeyState Keys;

// Row = key code; the search runs upwards and the first match wins, so 100 is Return.
const KeyRange KeyRangeTable[KEY_RANGE_COUNT] = {
    {0, 0, 15},    {0, 445, 475}, {0, 405, 435}, {0, 365, 395}, {0, 325, 355},
    {0, 285, 315}, {0, 250, 280}, {0, 210, 240}, {1, 175, 205}, {1, 135, 165},
    {0, 100, 130}, {0, 70, 100},  {0, 25, 55},
};

namespace {

constexpr uint8_t KEYPAD_CHANNEL = 0;
constexpr int ADC_FULL_SCALE = 1023;
constexpr int KEYPAD_SCALE = 500;
constexpr uint8_t PRESS_PASSES = 5;     // further passes a new reading must persist
constexpr uint8_t RELEASE_PASSES = 20;  // passes without a key before a release counts
constexpr uint16_t FIRST_REPEAT = 500;  // passes from the press to the first repeat
constexpr uint16_t NEXT_REPEAT = 200;   // passes between repeats

}  // namespace

// Key code of a scaled reading; the gaps between the ranges read as no key.
int fw_KeyLookup(uint16_t scaled) {
  for (int code = 0; code < KEY_RANGE_COUNT; ++code) {
    if (scaled >= KeyRangeTable[code].low && scaled <= KeyRangeTable[code].high) return code;
  }
  return KEY_NONE;
}

// Forgets the last reading.
void fw_KeypadInit() { Keys.scaled = 0; }

// No key down, no event waiting, auto-repeat allowed.
void fw_KeyStateReset() {
  Keys.pendingEvent = 0;
  Keys.candidate = 0;
  Keys.pressed = 0;
  Keys.holdCountdown = 0;
  fw_SetKeyRepeat(1);
}

// Allows or forbids auto-repeat; a repeat already counting is cancelled.
void fw_SetKeyRepeat(uint8_t enabled) {
  Keys.repeatEnabled = enabled;
  Keys.repeatCountdown = 0;
}

// Reads the keypad input scaled to 0..499; an input at full scale counts as no key.
void fw_KeypadSample() {
  hal_SelectAdcChannel(KEYPAD_CHANNEL);
  const int raw = hal_ReadAdc();
  if (raw <= 0 || raw >= ADC_FULL_SCALE) {
    Keys.scaled = 0;
  } else {
    Keys.scaled = static_cast<uint16_t>(static_cast<unsigned>(raw) * KEYPAD_SCALE / ADC_FULL_SCALE);
  }
}

// Once per pass: a key counts on its sixth consecutive reading and is released after 20
// readings of no key; while it is down, other keys are ignored and repeats carry it.
void fw_KeypadDecode() {
  KeyState &k = Keys;
  const int key = fw_KeyLookup(k.scaled);
  if (k.holdCountdown != 0) --k.holdCountdown;
  if (k.pressed != 0) {
    if (key == KEY_NONE) {
      if (k.holdCountdown == 0) {
        k.pressed = 0;
        k.candidate = KEY_NONE;
      }
      return;
    }
    if (k.repeatCountdown != 0 && --k.repeatCountdown == 0) {
      k.repeatCountdown = NEXT_REPEAT;
      k.pendingEvent = k.candidate;
    }
    k.holdCountdown = RELEASE_PASSES;
    return;
  }
  if (key != k.candidate) {
    k.holdCountdown = PRESS_PASSES;
    k.candidate = key;
    k.repeatCountdown = 0;
  } else if (key != KEY_NONE && k.holdCountdown == 0) {
    k.pressed = 1;
    k.pendingEvent = key;
    k.holdCountdown = RELEASE_PASSES;
    const bool repeats = k.repeatEnabled != 0 && KeyRangeTable[key].repeat != 0;
    k.repeatCountdown = repeats ? FIRST_REPEAT : 0;
  }
}

// Hands the waiting key event to the main loop exactly once.
int fw_TakeKeyEvent() {
  const int event = Keys.pendingEvent;
  Keys.pendingEvent = 0;
  return event;
}

// Whether key is down at this very moment, without debouncing; used once at power-up.
bool fw_IsKeyHeld(int key) {
  fw_KeypadSample();
  const int found = fw_KeyLookup(Keys.scaled);
  Keys.pendingEvent = 0;
  return found == key;
}
