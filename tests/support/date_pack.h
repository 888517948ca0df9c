// date_pack.h - dates and times in the firmware's packed form: a date is
// (year - 2010) << 12 | month << 8 | day, a time hour << 8 | minute.
#pragma once

#include <cstdint>

namespace fwtest {

constexpr uint16_t PackDate(int year, int month, int day) {
  return static_cast<uint16_t>(((year - 2010) << 12) | (month << 8) | day);
}
constexpr uint16_t PackTime(int hour, int minute) {
  return static_cast<uint16_t>((hour << 8) | minute);
}

}  // namespace fwtest
