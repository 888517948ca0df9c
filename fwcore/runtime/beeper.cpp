// beeper.cpp - the beeper: a pin that the timer tick toggles while a beep countdown runs,
// giving a 500 Hz tone at one tick per millisecond.
#include "data/data.h"
#include "runtime/hal.h"
#include "runtime/runtime.h"

BeeperState Beeper;

namespace {

constexpr uint8_t REASON_BITS = 8;  // EE_ID_BEEPER_OPT has one enable bit per reason

}  // namespace

// Starts (or restarts) a beep of duration ticks when the user has enabled beeps for this
// reason; a zero duration never cuts a running beep short.
void fw_BeepStart(uint16_t duration, uint8_t reason) {
  if (duration == 0 || reason >= REASON_BITS) return;
  if (!fw_ParamBit(EE_ID_BEEPER_OPT, reason)) return;
  Beeper.countdown.store(duration, std::memory_order_relaxed);
}

// True when no beep is sounding.
bool fw_BeepIdle() { return Beeper.countdown.load(std::memory_order_relaxed) == 0; }

// Every tick: toggles the pin while the beep lasts and leaves it low at the end; a beep
// started meanwhile by the main loop is never overwritten by a stale count.
void fw_BeepTick() {
  uint16_t left = Beeper.countdown.load(std::memory_order_relaxed);
  do {
    if (left == 0) return;
  } while (!Beeper.countdown.compare_exchange_weak(left, static_cast<uint16_t>(left - 1),
                                                   std::memory_order_relaxed));
  Beeper.pinLevel = left - 1 != 0 ? static_cast<uint8_t>(Beeper.pinLevel ^ 1u) : 0;
  hal_WritePin(PIN_BEEPER, Beeper.pinLevel);
}
