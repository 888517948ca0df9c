// display.cpp - the multiplexed display and indicator bus: the buffer the firmware
// writes, the one-position-per-tick multiplexer with digit and dot blinking, and the two
// LED groups with their three flashers.
#include "runtime/hal.h"
#include "runtime/runtime.h"

DisplayState Display;

namespace {

constexpr std::memory_order RELAXED = std::memory_order_relaxed;

// Select pin of each position: digits 0..3 on port 2 bits 4..7, group A bit 3, group B
// bit 0.
constexpr PinAddress SELECT_PIN[DISPLAY_POSITIONS] = {0x7C14, 0x7C15, 0x7C16,
                                                      0x7C17, 0x7C13, 0x7C10};
constexpr uint8_t SEGMENT_POINT = 0x04;
constexpr uint16_t DOT_BLINK_TICKS = 200;
constexpr uint16_t DIGIT_BLINK_TICKS = 300;

// Flasher timings in flasher steps of 100 ticks.
constexpr uint8_t FLASH_LONG = 30;
constexpr uint8_t FLASH_SHORT = 1;
constexpr uint8_t FLASH_GROUP_B = 5;

// A blinking LED follows the group's phases: lit ones go dark while keep-on is 0, dark
// ones light while flash-on is 1.
uint8_t Compose(uint8_t value, uint8_t blink, uint8_t keepOn, uint8_t flashOn) {
  uint8_t result = value;
  for (int b = 0; b < 8; ++b) {
    const uint8_t bit = static_cast<uint8_t>(1u << b);
    if ((blink & bit) == 0) continue;
    if ((result & bit) != 0) {
      if (keepOn == 0) result = static_cast<uint8_t>(result & ~bit);
    } else if (flashOn == 1) {
      result = static_cast<uint8_t>(result | bit);
    }
  }
  return result;
}

}  // namespace

// The four digits, their blinking and their points change together; the lamps stay.
void fw_DisplaySet(uint8_t d0, uint8_t d1, uint8_t d2, uint8_t d3, uint8_t blink, uint16_t dots) {
  Display.buffer[0].store(d0, RELAXED);
  Display.buffer[1].store(d1, RELAXED);
  Display.buffer[2].store(d2, RELAXED);
  Display.buffer[3].store(d3, RELAXED);
  Display.blinkMask.store(blink, RELAXED);
  Display.dots.store(dots, RELAXED);
}

// Everything dark, lamps included, nothing blinking.
void fw_DisplayClear() {
  for (std::atomic<uint8_t> &position : Display.buffer) position.store(0, RELAXED);
  Display.blinkMask.store(0, RELAXED);
  Display.dots.store(0, RELAXED);
}

// One raw byte into one position; positions beyond the six do not exist and are ignored.
void fw_DisplaySetPos(uint8_t position, uint8_t value) {
  if (position < DISPLAY_POSITIONS) Display.buffer[position].store(value, RELAXED);
}

// Which positions blink from now on.
void fw_DisplaySetBlink(uint8_t mask) { Display.blinkMask.store(mask, RELAXED); }

// Lit points in the low byte, blinking points in the high byte.
uint16_t fw_DisplayGetDots() { return Display.dots.load(RELAXED); }

// Replaces the points without touching the digits.
void fw_DisplaySetDots(uint16_t dots) { Display.dots.store(dots, RELAXED); }

// One position per tick: port 1 already holds the position's byte when its select pin
// rises, and at most one select pin is ever high.
void fw_DisplayMux() {
  DisplayState &d = Display;
  if (++d.dotBlinkCounter >= DOT_BLINK_TICKS) {
    d.dotBlinkCounter = 0;
    d.dotBlinkPhase = d.dotBlinkPhase == 0 ? 1 : 0;
  }
  if (++d.digitBlinkCounter >= DIGIT_BLINK_TICKS) {
    d.digitBlinkCounter = 0;
    d.digitBlinkPhase = d.digitBlinkPhase == 0 ? 1 : 0;
  }
  const uint8_t p = d.muxPosition < DISPLAY_POSITIONS ? d.muxPosition : 0;
  uint8_t value = d.buffer[p].load(RELAXED);
  if (((d.blinkMask.load(RELAXED) >> p) & 1u) != 0 && d.digitBlinkPhase == 0) value = 0;
  // The point is applied after the digit's blinking: a darkened digit keeps its point.
  const uint16_t dots = d.dots.load(RELAXED);
  const bool pointBlinks = ((dots >> (8 + p)) & 1u) != 0;
  if (((dots >> p) & 1u) != 0 || pointBlinks) value |= SEGMENT_POINT;
  if (pointBlinks && d.dotBlinkPhase == 0) value = static_cast<uint8_t>(value & ~SEGMENT_POINT);
  hal_ClearPin(d.previousSelect);
  hal_WriteSegmentPort(value);
  d.previousSelect = SELECT_PIN[p];
  hal_SetPin(d.previousSelect);
  d.muxPosition = static_cast<uint8_t>(p + 1 < DISPLAY_POSITIONS ? p + 1 : 0);
}

// Group A (the channels): a blinking lit LED blinks off briefly, a blinking dark one
// flashes briefly, every 3.1 s.
void fw_SetIndicatorsA(uint8_t value, uint8_t blink) {
  fw_DisplaySetPos(POS_GROUP_A, Compose(value, blink, Display.keepOnA.load(RELAXED),
                                        Display.flashOnA.load(RELAXED)));
}

// Group B (phases, modes, alarm, service): blinking LEDs that are on and off alternate
// every 500 ms.
void fw_SetIndicatorsB(uint8_t value, uint8_t blink) {
  fw_DisplaySetPos(POS_GROUP_B, Compose(value, blink, Display.keepOnB.load(RELAXED),
                                        Display.flashOnB.load(RELAXED)));
}

// Flasher phases to their start and both LED groups dark; the countdowns run on.
void fw_InitIndicators() {
  Display.keepOnA.store(1, RELAXED);
  Display.flashOnA.store(0, RELAXED);
  Display.keepOnB.store(1, RELAXED);
  Display.flashOnB.store(0, RELAXED);
  fw_SetIndicatorsA(0, 0);
  fw_SetIndicatorsB(0, 0);
}

// One step of the three flashers, every 100 ticks.
void fw_FlasherTick() {
  DisplayState &d = Display;
  if (--d.flasher1Countdown == 0) {
    const bool wasOn = d.keepOnA.load(RELAXED) == 1;
    d.keepOnA.store(wasOn ? 0 : 1, RELAXED);
    d.flasher1Countdown = wasOn ? FLASH_SHORT : FLASH_LONG;
  }
  if (--d.flasher2Countdown == 0) {
    const bool wasOn = d.flashOnA.load(RELAXED) == 1;
    d.flashOnA.store(wasOn ? 0 : 1, RELAXED);
    d.flasher2Countdown = wasOn ? FLASH_LONG : FLASH_SHORT;
  }
  if (--d.flasher3Countdown == 0) {
    d.flasher3Countdown = FLASH_GROUP_B;
    const uint8_t keepOn = d.keepOnB.load(RELAXED);
    d.keepOnB.store(keepOn == 0 ? 1 : 0, RELAXED);
    d.flashOnB.store(keepOn, RELAXED);
  }
}
