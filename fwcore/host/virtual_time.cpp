// virtual_time.cpp - the wall-clock seam and deterministic virtual time: a clock that
// moves only while the firmware sleeps inside fwcore_RunVirtual, one step per millisecond.
#include <stdint.h>
#include <time.h>

#include "fwcore.h"
#include "host/host_state.h"

namespace {

constexpr std::memory_order RELAXED = std::memory_order_relaxed;

// The latest virtual time, in seconds, whose milliseconds fit in 64 bits.
constexpr int64_t MAX_VIRTUAL_SECONDS = INT64_MAX / 1000;

// Set on the thread inside fwcore_RunVirtual: only its pauses pass in virtual time. Read
// at every pause, so it lives in the static TLS block: a plain load instead of a lookup
// call (the C library keeps room there for a library that a program loads later).
__attribute__((tls_model("initial-exec"))) thread_local bool InVirtualRun = false;

// A 64-bit value passed as an unsigned low and a signed high half.
int64_t JoinHalves(uint32_t low, int32_t high) {
  return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 | low);
}

}  // namespace

// Every wall-clock reading of the library goes through here.
int64_t host_NowMs() {
  if (Host.virt.clockOn.load(RELAXED) != 0) return Host.virt.nowMs.load(RELAXED);
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Each virtual millisecond moves the clock, then lets the host step (and tick); a nonzero
// step asks the main program to stop, while the rest of the pause still passes.
bool host_VirtualDelay(uint16_t ms) {
  if (!InVirtualRun) return false;
  HostVirtual &v = Host.virt;
  for (uint16_t i = 0; i < ms; ++i) {
    // The clock stops at the end of its range instead of wrapping into the past.
    int64_t now = v.nowMs.load(RELAXED);
    while (now < INT64_MAX && !v.nowMs.compare_exchange_weak(now, now + 1, RELAXED)) {
    }
    ++v.elapsedMs;
    if (v.step(v.ctx, v.elapsedMs) != 0) Host.life.stopRequest.store(1, RELAXED);
  }
  return true;
}

extern "C" {

// Switching the clock off inside a virtual run is refused: the run needs it. So is a time
// the millisecond clock cannot hold.
int fwcore_UseVirtualClock(uint32_t seconds_low, int32_t seconds_high) {
  if (Host.life.running.load(RELAXED) != 0) return 0;
  const int64_t t = JoinHalves(seconds_low, seconds_high);
  if (t > MAX_VIRTUAL_SECONDS) return 0;
  if (t <= 0) {
    if (Host.virt.active.load(RELAXED) != 0) return 0;
    Host.virt.clockOn.store(0, RELAXED);
    return 1;
  }
  Host.virt.nowMs.store(t * 1000, RELAXED);
  Host.virt.clockOn.store(1, RELAXED);
  return 1;
}

// The firmware thread's routine on the calling thread, with pauses in virtual time.
int fwcore_RunVirtual(VirtualStepCallback step, intptr_t ctx) {
  if (step == nullptr) return 0;
  if (Host.life.open.load(RELAXED) == 0 || Host.life.running.load(RELAXED) != 0 ||
      Host.virt.clockOn.load(RELAXED) == 0) {
    return 0;
  }
  if (Host.virt.active.exchange(1, RELAXED) != 0) return 0;
  Host.virt.step = step;
  Host.virt.ctx = ctx;
  Host.virt.elapsedMs = 0;
  Host.life.stopRequest.store(0, RELAXED);
  Host.life.restartRequest.store(0, RELAXED);
  InVirtualRun = true;
  host_RunFirmware();
  InVirtualRun = false;
  Host.life.stopRequest.store(0, RELAXED);
  Host.life.restartRequest.store(0, RELAXED);
  Host.virt.step = nullptr;
  Host.virt.ctx = 0;
  Host.virt.active.store(0, RELAXED);
  return 1;
}

}  // extern "C"
