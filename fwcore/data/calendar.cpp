// calendar.cpp - the small date arithmetic of the schedules, the adaptation modes and the
// service reminders, on packed dates and times in the device's 16-bit wrap-around.
#include "data/data.h"

namespace {

constexpr uint16_t DAYS_PER_BLOCK = 30;
constexpr uint16_t MONTHS_PER_YEAR = 12;
constexpr uint16_t LAST_YEAR = 15;  // 2025, the last year a packed date holds

}  // namespace

// Month lengths without leap years; anything that is not a month counts 30 days.
uint8_t fw_DaysInMonth(uint8_t month) {
  switch (month) {
    case 2: return 28;
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12: return 31;
    default: return 30;
  }
}

// Whole 30-day blocks count as months, the rest is added to the day with one carry. Every
// step is unsigned 16-bit arithmetic, so the date 0 (no date) lands in 2010 or 2011, which
// the service reminders rely on before the clock has been read.
void fw_DateAddDays(PackedDate &date, uint16_t days) {
  uint16_t months = days / DAYS_PER_BLOCK;
  const uint16_t rest = days % DAYS_PER_BLOCK;
  uint16_t year = date >> 12;
  const uint16_t month = (date >> 8) & 0x0F;
  uint16_t day0 = static_cast<uint16_t>((date & 0xFF) - 1 + rest);

  const uint16_t length = fw_DaysInMonth(static_cast<uint8_t>(month));
  if (day0 >= length) {
    day0 = static_cast<uint16_t>(day0 % length);
    months = static_cast<uint16_t>(months + 1);
  }
  uint16_t years = months / MONTHS_PER_YEAR;
  months = months % MONTHS_PER_YEAR;

  uint16_t month0 = static_cast<uint16_t>(month - 1 + months);
  if (month0 >= MONTHS_PER_YEAR) {
    month0 = static_cast<uint16_t>(month0 % MONTHS_PER_YEAR);
    years = static_cast<uint16_t>(years + 1);
  }
  year = static_cast<uint16_t>(year + years);
  if (year > LAST_YEAR) year = LAST_YEAR;  // month and day are kept
  date = static_cast<PackedDate>(year * 4096 + (month0 + 1) * 256 + (day0 + 1));
}

// Adds hours and minutes to a date and time; whole days carried over move the date.
void fw_DateAddDuration(PackedDate &date, PackedTime &time, uint16_t duration) {
  uint16_t hour = time >> 8;
  uint16_t minute = static_cast<uint16_t>((time & 0xFF) + (duration & 0xFF));
  if (minute >= 60) {
    minute = static_cast<uint16_t>(minute - 60);
    hour = static_cast<uint16_t>(hour + 1);
  }
  hour = static_cast<uint16_t>(hour + (duration >> 8));
  uint16_t carry = 0;
  if (hour >= 24) {
    carry = hour / 24;
    hour = hour % 24;
  }
  time = static_cast<PackedTime>(hour * 256 + minute);
  if (carry != 0) fw_DateAddDays(date, carry);
}

// Adds a number of hours to a date and time; the date always passes through the day
// arithmetic, even for less than a day.
void fw_DateAddHours(PackedDate &date, PackedTime &time, uint16_t hours) {
  uint16_t days = hours / 24;
  uint16_t hour = static_cast<uint16_t>((time >> 8) + hours % 24);
  const uint16_t minute = time & 0xFF;
  if (hour > 23) {
    hour = static_cast<uint16_t>(hour - 24);
    days = static_cast<uint16_t>(days + 1);
  }
  time = static_cast<PackedTime>(hour * 256 + minute);
  fw_DateAddDays(date, days);
}
