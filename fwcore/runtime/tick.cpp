// tick.cpp - the timer interrupt: beeper, display multiplexing, indicator flashers and
// the dividers that make the 100 ms slow step and the device second.
#include "control/control.h"
#include "data/data.h"
#include "runtime/hal.h"
#include "runtime/runtime.h"

TickState Tick;

namespace {

constexpr int FLASHER_LIMIT = 100;
constexpr int SLOW_BASE = 100;   // ticks per slow step at speed 1
constexpr int SECOND_BASE = 10;  // slow steps per second at speed 1

// The clock's speed factor divides both the slow and the second divider.
int Speed() {
  const int speed = hal_RtcScale();
  return speed < 1 ? 1 : speed;
}

// Counts one event; true (and back to 0) once the count reaches limit, so a limit of 0
// or 1 fires every time.
bool Divide(std::atomic<uint8_t> &counter, int limit) {
  const uint8_t next = static_cast<uint8_t>(counter.load(std::memory_order_relaxed) + 1);
  if (next >= limit) {
    counter.store(0, std::memory_order_relaxed);
    return true;
  }
  counter.store(next, std::memory_order_relaxed);
  return false;
}

}  // namespace

// One timer interrupt; runs on the host's thread, concurrently with the main loop.
// The speed is read once per tick for both dividers: the host changes it only between
// ticks, and at high speeds the slow step runs in every tick.
void fw_TimerTick() {
  fw_BeepTick();
  if (Divide(Tick.muxDivider, 1)) fw_DisplayMux();
  if (Divide(Tick.flasherDivider, FLASHER_LIMIT)) fw_FlasherTick();
  const int speed = Speed();
  if (Divide(Tick.slowDivider, SLOW_BASE / speed)) fw_SlowTick(speed);
}

// Every 100 ms of device time: the sensor bus's delay runs down, and every tenth step
// (fewer when the clock runs fast) is a device second.
void fw_SlowTick(int speed) {
  fw_TempBusDelayTick();
  if (Divide(Tick.secondDivider, SECOND_BASE / speed)) fw_SecondTick();
}

// One device second: the clock re-reading comes closer and the control pass is told.
void fw_SecondTick() {
  // The main loop may set a new countdown at any moment; only a nonzero value it left is
  // decremented, never a fresh one overwritten with a stale result.
  uint16_t left = ClockReadCountdown.load(std::memory_order_relaxed);
  while (left != 0 && !ClockReadCountdown.compare_exchange_weak(
                          left, static_cast<uint16_t>(left - 1), std::memory_order_relaxed)) {
  }
  Control.secondElapsed.store(1, std::memory_order_relaxed);
}
