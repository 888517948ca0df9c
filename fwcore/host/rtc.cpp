// rtc.cpp - the simulated real-time clock: a base time set by the host that runs on from
// the wall clock at a speed factor, read and set by the firmware in local time.
#include <errno.h>
#include <time.h>

#include "fwcore.h"
#include "host/host_state.h"
#include "runtime/hal.h"

namespace {

constexpr std::memory_order RELAXED = std::memory_order_relaxed;

// The wall clock in milliseconds; 0 is kept for "never set", so a clock set at exactly
// that moment counts from 1 ms.
int64_t WallMs() {
  const int64_t ms = host_NowMs();
  return ms != 0 ? ms : 1;
}

// base + speed * (now - start) in whole simulated seconds. The elapsed wall time is taken
// to the millisecond before it is scaled, so at speed 1000 the clock moves one second
// per wall millisecond instead of jumping 1000 seconds at every wall second (which would
// step over the firmware's ten-minute service window). A clock that would run past the
// last second a signed 64-bit count holds stops there, as the virtual clock does at its
// own end, instead of wrapping round to a time before 1970.
int64_t SimulatedNow() {
  const int64_t elapsedMs = WallMs() - Host.clock.startMs.load(RELAXED);
  const int64_t speed = Host.clock.speed.load(RELAXED);
  int64_t scaled = 0;
  if (__builtin_mul_overflow(speed, elapsedMs, &scaled))
    scaled = (speed < 0) != (elapsedMs < 0) ? INT64_MIN : INT64_MAX;
  // Floor division, so a clock set in the future of the wall clock still counts evenly.
  int64_t seconds = scaled / 1000;
  if (scaled % 1000 < 0) --seconds;
  int64_t now = 0;
  if (__builtin_add_overflow(Host.clock.base.load(RELAXED), seconds, &now))
    now = seconds > 0 ? INT64_MAX : INT64_MIN;
  return now;
}

// The latest conversion of the calling thread and the time-zone setting it was made
// under (tzset replaces the zone names and offset).
struct LocalCache {
  bool valid = false;
  time_t seconds = 0;
  long zoneOffset = 0;
  const char *zoneNames[2] = {};
  tm fields{};
};
// Read at every clock field, so in the static TLS block like the virtual run's flag.
__attribute__((tls_model("initial-exec"))) thread_local LocalCache Converted;

// The simulated time as local broken-down time (all zero if it cannot be converted). The
// clock step reads six fields in a row and, at high speeds, every pass reads the clock:
// a second already converted under the same zone is not converted again, and a read in
// the next second still converts anew, so a pair of reads can straddle a change as ever.
// The fields are the calling thread's cache, valid until its next call.
const tm &LocalNow() {
  const auto t = static_cast<time_t>(SimulatedNow());
  LocalCache &c = Converted;
  if (c.valid && c.seconds == t && c.zoneOffset == timezone && c.zoneNames[0] == tzname[0] &&
      c.zoneNames[1] == tzname[1]) {
    return c.fields;
  }
  tm out{};
  if (localtime_r(&t, &out) == nullptr) out = tm{};
  c.valid = true;
  c.seconds = t;
  c.zoneOffset = timezone;
  c.zoneNames[0] = tzname[0];
  c.zoneNames[1] = tzname[1];
  c.fields = out;
  return c.fields;
}

// Sets the clock to a changed local time; a time mktime cannot represent changes nothing.
void SetLocal(tm fields) {
  fields.tm_isdst = -1;
  errno = 0;
  const time_t t = mktime(&fields);
  if (t == static_cast<time_t>(-1) && errno != 0) return;
  Host.clock.startMs.store(WallMs(), RELAXED);
  Host.clock.base.store(static_cast<int64_t>(t), RELAXED);
}

}  // namespace

// The first init since load starts the clock at the wall-clock time; the speed returns to 1.
void host_ClockInit() {
  if (Host.clock.startMs.load(RELAXED) == 0) {
    const int64_t now = WallMs();
    Host.clock.startMs.store(now, RELAXED);
    const int64_t seconds = now >= 0 ? now / 1000 : -((-now + 999) / 1000);
    Host.clock.base.store(seconds, RELAXED);
  }
  Host.clock.speed.store(1, RELAXED);
}

// Each field is its own conversion of the simulated time, as the chip's registers are read.
int hal_RtcScale() { return Host.clock.speed.load(RELAXED); }
uint8_t hal_RtcYear() { return static_cast<uint8_t>(LocalNow().tm_year + 1900 - 2000); }
uint8_t hal_RtcMonth() { return static_cast<uint8_t>(LocalNow().tm_mon + 1); }
uint8_t hal_RtcDay() { return static_cast<uint8_t>(LocalNow().tm_mday); }
uint8_t hal_RtcHour() { return static_cast<uint8_t>(LocalNow().tm_hour); }
uint8_t hal_RtcMinute() { return static_cast<uint8_t>(LocalNow().tm_min); }
uint8_t hal_RtcSecond() { return static_cast<uint8_t>(LocalNow().tm_sec); }

// Out-of-range fields carry into the next larger one (29 February 2013 is 1 March).
void hal_RtcSetDate(uint8_t day, uint8_t month, uint8_t year) {
  tm fields = LocalNow();
  fields.tm_mday = day;
  fields.tm_mon = month - 1;
  fields.tm_year = 2000 + year - 1900;
  SetLocal(fields);
}

// The date stays; out-of-range fields carry as with the date.
void hal_RtcSetTime(uint8_t hour, uint8_t minute, uint8_t second) {
  tm fields = LocalNow();
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  SetLocal(fields);
}

extern "C" {

// A call with base 0 changes only the speed, which then applies to the whole time since
// the clock was last set.
void fwcore_RtcInit(uint32_t base_low, int32_t base_high, int speed) {
  if (speed > 0) Host.clock.speed.store(speed, RELAXED);
  const auto base = static_cast<int64_t>(
      static_cast<uint64_t>(static_cast<uint32_t>(base_high)) << 32 | base_low);
  if (base > 0) {
    Host.clock.startMs.store(WallMs(), RELAXED);
    Host.clock.base.store(base, RELAXED);
  }
}

// Seconds since 1970 UTC of the simulated clock.
int64_t fwcore_GetRtcTime() { return SimulatedNow(); }

}  // extern "C"
