// lifecycle.cpp - opening, initialising, starting, stopping and closing the library; the
// firmware thread, the restart and exit requests, the sleep and the timer interrupt.
#include <errno.h>
#include <pthread.h>
#include <string.h>
#include <time.h>

#include <mutex>

#include "fwcore.h"
#include "host/host_state.h"
#include "host/testing.h"
#include "runtime/fw_testing.h"
#include "runtime/hal.h"
#include "runtime/runtime.h"

HostState Host;
SpinLock HostLock;

namespace {

// How long a cancelled thread may take to reach its next cancellation point.
constexpr int CANCEL_GRACE_MS = 500;

// Set on the library's firmware thread from its first instruction on.
thread_local bool OnFirmwareThread = false;

// Start, Stop and Close one at a time: each sees the thread handle as the last one left
// it, so a second Stop or Close finds the firmware stopped and a second Start finds it
// running. Never taken on the firmware thread or inside a virtual run, where these calls
// are refused first; held across the wait for the thread, which takes no lifecycle call.
std::mutex LifecycleLock;

// The firmware thread: the main program with restarts, then exit code 0.
void *FirmwareThread(void *) {
  OnFirmwareThread = true;
  host_RunFirmware();
  return nullptr;
}

// The deadline ms from now on the clock that pthread_timedjoin_np measures.
timespec RealtimeAfter(int ms) {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  t.tv_sec += ms / 1000;
  t.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  if (t.tv_nsec >= 1000000000L) {
    t.tv_sec += 1;
    t.tv_nsec -= 1000000000L;
  }
  return t;
}

// Ends the firmware thread: a stop request and a bounded wait, then cancellation.
void EndFirmwareThread() {
  if (Host.life.running.load(std::memory_order_relaxed) == 0) return;
  Host.life.stopRequest.store(1, std::memory_order_relaxed);
  const pthread_t thread = Host.life.thread;
  timespec deadline = RealtimeAfter(Host.life.stopTimeoutMs.load(std::memory_order_relaxed));
  if (pthread_timedjoin_np(thread, nullptr, &deadline) != 0) {
    // The thread is stuck (usually in a host callback): cancel it. The 1 ms sleep and any
    // blocking call in the callback are cancellation points, and nothing on that path
    // holds the library lock, so unwinding leaves the library usable.
    pthread_cancel(thread);
    deadline = RealtimeAfter(CANCEL_GRACE_MS);
    if (pthread_timedjoin_np(thread, nullptr, &deadline) != 0) {
      // Still running: a callback spins without reaching a cancellation point. The host
      // is not made to hang on it; the thread is detached and its handle released. The
      // pending cancellation ends it at its next sleep.
      pthread_detach(thread);
    }
  }
  Host.life.thread = pthread_t{};
  Host.life.running.store(0, std::memory_order_relaxed);
  Host.life.stopRequest.store(0, std::memory_order_relaxed);
  Host.life.restartRequest.store(0, std::memory_order_relaxed);
}

// Stop, Close and Start cannot run inside a virtual run or on the firmware thread, which
// would wait for its own end.
bool LifecycleRefused() {
  return Host.virt.active.load(std::memory_order_relaxed) != 0 || OnFirmwareThread;
}

// Every field back to its load-time value. The atomics are stored rather than constructed
// anew (RecordAtomic), so that a thread abandoned by a forcible stop never races with the
// reset.
void ResetHostState() {
  std::lock_guard<SpinLock> lock(HostLock);
  Host = HostState{};
}

}  // namespace

// A restart runs the whole start-up again on the same thread, with the firmware's other
// variables as they were.
void host_RunFirmware() {
  for (;;) {
    int (*entry)() = Host.life.mainProgram.load(std::memory_order_relaxed);
    Host.life.powerUps.fetch_add(1, std::memory_order_relaxed);
    if (entry != nullptr) {
      entry();
    } else {
      fw_Main();
    }
    if (Host.life.restartRequest.exchange(0, std::memory_order_relaxed) == 0) return;
  }
}

// Sleeps for real outside virtual time; the sleep is the firmware's cancellation point.
void hal_DelayMs(uint16_t ms) {
  if (host_VirtualDelay(ms)) return;
  timespec t{};
  const int32_t divisor = Host.life.delayDivisor.load(std::memory_order_relaxed);
  if (divisor > 1) {
    long ns = static_cast<long>(ms) * 1000000L / divisor;
    if (ns < 1000) ns = 1000;
    t.tv_sec = ns / 1000000000L;
    t.tv_nsec = ns % 1000000000L;
  } else {
    t.tv_sec = ms / 1000;
    t.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &t, &t) == EINTR) {
  }
}

// The main program polls this once per pass.
uint8_t hal_ExitRequested() {
  return Host.life.stopRequest.load(std::memory_order_relaxed) |
         Host.life.restartRequest.load(std::memory_order_relaxed);
}

// Seen by the main program at the end of its current pass.
void hal_RequestReset() { Host.life.restartRequest.store(1, std::memory_order_relaxed); }

// The simulated controller always reports the same reset cause.
uint8_t hal_ResetCause() { return HAL_RESET_CAUSE; }

extern "C" {

// A second open changes nothing; an over-long path leaves the library closed.
int fwcore_Open(const char *path) {
  if (Host.life.open.load(std::memory_order_relaxed) != 0) return 0;
  if (path != nullptr) {
    const size_t len = strnlen(path, PATH_MAX);
    if (len >= PATH_MAX) return 0;
    memcpy(Host.life.configPath, path, len + 1);
    // An image that could not be saved belongs to the file it was loaded from.
    std::lock_guard<SpinLock> lock(HostLock);
    Host.ee.unsaved = 0;
  }
  Host.life.open.store(1, std::memory_order_relaxed);
  return 1;
}

// The counters are zeroed even when closed; callbacks are not invoked.
int fwcore_Init(int clear_io) {
  Host.ee.reads.store(0, std::memory_order_relaxed);
  Host.ee.writes.store(0, std::memory_order_relaxed);
  if (Host.life.open.load(std::memory_order_relaxed) == 0) return 0;
  host_EepromLoad();
  {
    std::lock_guard<SpinLock> lock(HostLock);
    if (clear_io != 0) {
      for (auto &port : Host.io.ports) port.store(0, std::memory_order_relaxed);
      memset(Host.io.adc, 0, sizeof Host.io.adc);
    }
    Host.io.adcSelect = 0;
    memset(Host.io.pwm, 0, sizeof Host.io.pwm);
  }
  host_ClockInit();
  return 1;
}

// A failed thread creation is not reported: no handle is held and a later start may retry.
int fwcore_Start() {
  if (LifecycleRefused()) return 0;
  std::lock_guard<std::mutex> serial(LifecycleLock);
  if (Host.virt.clockOn.load(std::memory_order_relaxed) != 0) return 0;
  if (Host.life.running.load(std::memory_order_relaxed) != 0) return 0;
  if (Host.life.open.load(std::memory_order_relaxed) == 0) return 0;
  Host.life.stopRequest.store(0, std::memory_order_relaxed);
  Host.life.restartRequest.store(0, std::memory_order_relaxed);
  pthread_t thread{};
  if (pthread_create(&thread, nullptr, &FirmwareThread, nullptr) == 0) {
    Host.life.thread = thread;
    Host.life.running.store(1, std::memory_order_relaxed);
  }
  return 1;
}

// Ends the thread, then saves a dirty EEPROM image when the library is open.
int fwcore_Stop() {
  if (LifecycleRefused()) return 0;
  std::lock_guard<std::mutex> serial(LifecycleLock);
  EndFirmwareThread();
  if (Host.life.open.load(std::memory_order_relaxed) == 0) return 0;
  host_EepromSave();
  return 1;
}

// Never saves: a host that wants the image kept stops first.
void fwcore_Close() {
  if (LifecycleRefused()) return;
  std::lock_guard<std::mutex> serial(LifecycleLock);
  if (Host.life.open.exchange(0, std::memory_order_relaxed) == 0) return;
  EndFirmwareThread();
}

// The host's reset button: the same request as the firmware's own.
void fwcore_ResetCPU() { hal_RequestReset(); }

// One firmware tick on the calling thread.
void fwcore_Timer1_ISR() { fw_TimerTick(); }

// The firmware calls this no-op routine at many points; it has no effect.
void fwcore_Timer2_ISR() {}

// The device has no LCD buffer.
void *fwcore_GetLCDBuffer() { return nullptr; }

}  // extern "C"

// Back to the state of a freshly loaded library, firmware included.
void fwtest_ResetAll() {
  if (Host.virt.active.load(std::memory_order_relaxed) == 0) {
    std::lock_guard<std::mutex> serial(LifecycleLock);
    Host.life.open.store(0, std::memory_order_relaxed);
    EndFirmwareThread();
  }
  ResetHostState();
  host_ConfigSaveReset();
  fw_RuntimeResetForTest();
  fw_DataResetForTest();
  fw_ControlResetForTest();
  fw_UiResetForTest();
}

// Tests shorten the wait before the forcible end; the shipped value is 15000 ms.
void fwtest_SetStopTimeoutMs(int ms) {
  Host.life.stopTimeoutMs.store(ms < 0 ? 0 : ms, std::memory_order_relaxed);
}

// Tests shorten the firmware's real pauses; the shipped divisor is 1.
void fwtest_SetDelayDivisor(int divisor) {
  Host.life.delayDivisor.store(divisor < 1 ? 1 : divisor, std::memory_order_relaxed);
}

// Tests run a scripted main program in place of fw_Main.
void fwtest_SetMainProgram(int (*entry)()) {
  Host.life.mainProgram.store(entry, std::memory_order_relaxed);
}
