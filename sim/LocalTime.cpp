// LocalTime.cpp - local calendar time to seconds through the standard conversion.
#include "LocalTime.h"

#include <ctime>

namespace {

// The broken-down form of t, and its conversion, which normalises the fields in place.
time_t Convert(const LocalDateTime &t, std::tm &tm) {
  tm = std::tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

}  // namespace

int64_t SecondsOfLocal(const LocalDateTime &t) {
  std::tm tm;
  return static_cast<int64_t>(Convert(t, tm));
}

bool NormaliseLocal(LocalDateTime &t) {
  std::tm tm;
  if (Convert(t, tm) == static_cast<time_t>(-1)) return false;
  t = LocalDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
  return true;
}
