// tempbus.cpp - the temperature sensor bus: a search, convert, read state machine paced in
// 100 ms steps that serves the two bus positions in turn, teaches unknown sensors to a
// free slot and keeps the last reading per slot. The host answers the bus requests.
#include "data/data.h"
#include "runtime/hal.h"

TempBusState TempBus;

namespace {

// Getter requests 0 and 1 address the bus positions; their arguments pick the action.
constexpr uint16_t BUS_ARG_CONVERT = 1;
constexpr uint16_t BUS_ARG_READ = 2;
constexpr uint16_t REQUEST_SENSOR_INPUTS = 10;

// Countdowns in 100 ms steps.
constexpr uint8_t DELAY_AFTER_RESET = 10;
constexpr uint8_t DELAY_BEFORE_CONVERT = 1;
constexpr uint8_t DELAY_CONVERSION = 8;
constexpr uint8_t DELAY_AFTER_READ = 2;

constexpr uint8_t ADDR_WORDS = 4;

// First of the four address parameters of a slot.
constexpr uint8_t SlotFirstParam(uint8_t slot) {
  return static_cast<uint8_t>(EE_ID_TEMP_SENSOR_1_ADDR + ADDR_WORDS * slot);
}

void SetDelay(uint8_t steps) { TempBus.delay.store(steps, std::memory_order_relaxed); }

}  // namespace

// Forgets which sensors were seen; the first request follows one second later.
void fw_TempBusInit() {
  SetDelay(0);
  TempBus.state = BUS_SEARCH;
  TempBus.reads = 0;
  TempBus.slot = 0;
  for (TempSlot &s : TempBus.slots) {
    s.present = false;
    s.seen = false;
    s.temp = 0;
  }
  SetDelay(DELAY_AFTER_RESET);
}

// At most one bus request per call and none while the countdown runs, so the main loop
// never waits for a conversion.
void fw_TempBusStep() {
  if (TempBus.delay.load(std::memory_order_relaxed) != 0) return;
  switch (TempBus.state) {
    case BUS_CONVERT:
      hal_Get(TempBus.position, BUS_ARG_CONVERT);
      TempBus.state = BUS_READ;
      SetDelay(DELAY_CONVERSION);
      break;
    case BUS_READ: {
      // The answer is a 16-bit register; anything above it is not part of the reading.
      const auto raw = static_cast<uint16_t>(hal_Get(TempBus.position, BUS_ARG_READ));
      fw_TempConvert(raw, TempBus.slot);
      TempBus.reads = static_cast<uint8_t>((TempBus.reads + 1) % TEMP_BUS_POSITIONS);
      TempBus.state = BUS_SEARCH;
      SetDelay(DELAY_AFTER_READ);
      break;
    }
    default:  // BUS_SEARCH
      if (TempBus.reads == 0) {
        for (TempSlot &s : TempBus.slots) s.seen = false;
        TempBus.position = 0;
      } else {
        TempBus.position = static_cast<uint8_t>(TempBus.position + 1);
      }
      TempBus.slot = fw_TempBusMatch();
      TempBus.slots[TempBus.slot].seen = true;
      TempBus.slots[TempBus.slot].present = true;
      TempBus.state = BUS_CONVERT;
      SetDelay(DELAY_BEFORE_CONVERT);
      break;
  }
}

// 100 ms step of the tick: counts a running countdown down, never below 0. The exchange
// keeps a value that the firmware thread stored meanwhile.
void fw_TempBusDelayTick() {
  uint8_t d = TempBus.delay.load(std::memory_order_relaxed);
  if (d != 0) {
    TempBus.delay.compare_exchange_strong(d, static_cast<uint8_t>(d - 1),
                                          std::memory_order_relaxed);
  }
}

// The slot whose stored address is the address of the current position; an unknown
// sensor takes the highest-numbered slot not matched in this scan and is remembered.
uint8_t fw_TempBusMatch() {
  const auto word = static_cast<uint16_t>(TempBus.position + 1);
  uint8_t free = 0;
  for (uint8_t slot = 0; slot < TEMP_SLOT_COUNT; ++slot) {
    bool same = true;
    for (uint8_t j = 0; j < ADDR_WORDS; ++j) {
      if (ParamMirror[SlotFirstParam(slot) + j] != word) same = false;
    }
    if (same) return slot;
    if (!TempBus.slots[slot].seen) free = slot;
  }
  for (uint8_t j = 0; j < ADDR_WORDS; ++j) {
    fw_ParamSet(static_cast<uint8_t>(SlotFirstParam(free) + j), word, 0);
  }
  return free;
}

// 1/256 degree to tenths, truncated toward zero on both sides of 0 degrees: the fraction
// is taken from the magnitude, since the low byte of a negative reading is not its
// fractional part.
void fw_TempConvert(uint16_t raw, uint8_t slot) {
  if (slot >= TEMP_SLOT_COUNT) return;
  const int value = static_cast<int16_t>(raw);
  const int magnitude = value < 0 ? -value : value;
  const int tenths = (magnitude >> 8) * 10 + (((magnitude & 0xFF) * 10) >> 8);
  TempBus.slots[slot].temp = static_cast<TempTenths>(value < 0 ? -tenths : tenths);
}

// 0 for a slot without a sensor since the last bus reset.
TempTenths fw_TempOfSlot(uint8_t slot) {
  if (slot >= TEMP_SLOT_COUNT || !TempBus.slots[slot].present) return 0;
  return TempBus.slots[slot].temp;
}

// The two digital sensor inputs as the host reports them: bit 0 input 1, bit 1 input 2.
int fw_SensorInputs() { return hal_Get(REQUEST_SENSOR_INPUTS, 0); }
