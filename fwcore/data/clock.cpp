// clock.cpp - the firmware's view of the real-time clock: the current date and time read
// at most every two device seconds, the lost-clock handling and setting the clock.
#include "control/control.h"
#include "data/data.h"
#include "runtime/hal.h"

PackedDate ClockDate = 0;
PackedTime ClockTime = 0;
std::atomic<uint16_t> ClockReadCountdown{0};

namespace {

// Device seconds between two clock readings.
constexpr uint16_t CLOCK_READ_PERIOD = 2;
// The clock chip counts years from 2000; the packed date from 2010.
constexpr uint8_t CLOCK_YEAR_OFFSET = 10;

}  // namespace

// Day, month and years since 2000, read in that order as the chip's registers are.
void fw_RtcReadDate(uint8_t &day, uint8_t &month, uint8_t &year) {
  day = hal_RtcDay();
  month = hal_RtcMonth();
  year = hal_RtcYear();
}

// Hour, minute and second, read in that order.
void fw_RtcReadTime(uint8_t &hour, uint8_t &minute, uint8_t &second) {
  hour = hal_RtcHour();
  minute = hal_RtcMinute();
  second = hal_RtcSecond();
}

// Passes the fields to the chip unchanged.
void fw_RtcWriteDate(uint8_t day, uint8_t month, uint8_t year) { hal_RtcSetDate(day, month, year); }

// Passes the fields to the chip unchanged.
void fw_RtcWriteTime(uint8_t hour, uint8_t minute, uint8_t second) {
  hal_RtcSetTime(hour, minute, second);
}

// Power-up: no date known yet, the first step reads at once. The simulated clock
// always starts, so there is never a start failure to report.
bool fw_ClockInit() {
  ClockDate = 0;
  ClockTime = 0;
  ClockReadCountdown.store(0, std::memory_order_relaxed);
  return false;
}

// Refreshes ClockDate and ClockTime every two device seconds. A clock at 2010 or before
// has lost its time (battery gone): it is counted, alarmed, and put back to the last good
// date when one was seen.
void fw_ClockStep() {
  if (ClockReadCountdown.load(std::memory_order_relaxed) != 0) return;
  ClockReadCountdown.store(CLOCK_READ_PERIOD, std::memory_order_relaxed);

  uint8_t hour = 0, minute = 0, second = 0;
  fw_RtcReadTime(hour, minute, second);
  const auto time = static_cast<PackedTime>(hour * 256 + minute);

  uint8_t day = 0, month = 0, year = 0;
  fw_RtcReadDate(day, month, year);
  const uint16_t years = year >= CLOCK_YEAR_OFFSET ? year - CLOCK_YEAR_OFFSET : 0;
  // Only the low four bits of the year fit; 2026 packs as 2010.
  const auto date = static_cast<PackedDate>((years * 16 + month) * 256 + day);

  fw_AlarmSet(ALARM_CLOCK_RESET, ALARM_CLEAR);
  const bool stopped = years == 0;
  if (stopped) {
    if (ParamMirror[EE_ID_CLOCK_STOP_COUNTER] < ParamTable[EE_ID_CLOCK_STOP_COUNTER].max) {
      fw_ParamSet(EE_ID_CLOCK_STOP_COUNTER,
                  static_cast<uint16_t>(ParamMirror[EE_ID_CLOCK_STOP_COUNTER] + 1), 0);
    }
    fw_AlarmSet(ALARM_CLOCK_STOPPED, ALARM_RAISE_LATCH);
  } else {
    fw_AlarmSet(ALARM_CLOCK_STOPPED, ALARM_CLEAR);
  }

  if (stopped) {
    if (ClockDate != 0) fw_ClockSet(ClockDate, ClockTime, second);
    return;
  }
  ClockDate = date;
  ClockTime = time;
}

// Takes effect at once in ClockDate and ClockTime and holds off the next reading.
void fw_ClockSet(PackedDate date, PackedTime time, uint8_t seconds) {
  ClockReadCountdown.store(CLOCK_READ_PERIOD, std::memory_order_relaxed);
  ClockDate = date;
  ClockTime = time;
  fw_RtcWriteDate(static_cast<uint8_t>(date & 0xFF), static_cast<uint8_t>((date >> 8) & 0x0F),
                  static_cast<uint8_t>((date >> 12) + CLOCK_YEAR_OFFSET));
  fw_RtcWriteTime(static_cast<uint8_t>(time >> 8), static_cast<uint8_t>(time & 0xFF), seconds);
}
