// host_fixture.cpp - helpers of the host layer's tests.
#include "host_fixture.h"

#include <stdlib.h>
#include <time.h>

#include "LocalTime.h"

namespace hosttest {

int64_t Local(int year, int month, int day, int hour, int minute, int second) {
  return SecondsOfLocal(LocalDateTime{year, month, day, hour, minute, second});
}

void SetZone(const char *tz) {
  setenv("TZ", tz, 1);
  tzset();
}

}  // namespace hosttest
