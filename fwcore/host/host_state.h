// host_state.h - the host layer's process-wide state, shared by its source files.
#pragma once

#include <limits.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "fwcore.h"
#include "runtime/record_atomic.h"

constexpr int HOST_PORTS = 3;
constexpr int HOST_ADC_CHANNELS = 19;
constexpr int HOST_PWM_CHANNELS = 2;
constexpr int HOST_EE_SIZE = 256;
constexpr int HOST_EE_NAME_MAX = 40;
constexpr int HOST_STOP_TIMEOUT_MS = 15000;

// One host callback: the function and the host's context, each read once per call.
template <typename Fn>
struct CallbackSlot {
  RecordAtomic<Fn> fn{nullptr};
  RecordAtomic<intptr_t> ctx{0};
};

struct HostLifecycle {
  RecordAtomic<uint8_t> open{0};
  char configPath[PATH_MAX] = {};    // empty = no configuration file
  RecordAtomic<uint8_t> running{0};  // a firmware thread handle is held
  pthread_t thread{};
  RecordAtomic<uint8_t> stopRequest{0};
  RecordAtomic<uint8_t> restartRequest{0};
  RecordAtomic<int32_t> stopTimeoutMs{HOST_STOP_TIMEOUT_MS};
  RecordAtomic<int32_t> delayDivisor{1};         // tests only: real pauses shortened
  RecordAtomic<int (*)()> mainProgram{nullptr};  // null = fw_Main
  RecordAtomic<uint8_t> configFlush{1};          // replacements reach the disk
  RecordAtomic<uint32_t> powerUps{0};            // starts of the main program since load
};

// Ports, analog converter and PWM; the plain fields are guarded by HostLock. Each port
// byte is an atomic of its own: a pin write is one atomic operation, without the lock.
// (The reserved name the static checks see here, __i0, is the compiler's own: the loop
// index of the record's implicit copy of the ports' array.)
struct HostIo {  // NOLINT(bugprone-reserved-identifier)
  RecordAtomic<uint8_t> ports[HOST_PORTS] = {};
  uint8_t adcSelect = 0;
  int16_t adc[HOST_ADC_CHANNELS] = {};
  uint16_t pwm[HOST_PWM_CHANNELS] = {};
  CallbackSlot<IoPortCallback> port;
  CallbackSlot<PwmCallback> pwmNotify;
  CallbackSlot<InformerCallback> informer;
  CallbackSlot<GetterCallback> getter;
  CallbackSlot<VrefCallback> vref;
  CallbackSlot<EeAccessCallback> eeRead;
  CallbackSlot<EeAccessCallback> eeWrite;
};

// The EEPROM image and its dirty flag are guarded by HostLock; names and counters are not.
struct HostEeprom {
  uint8_t image[HOST_EE_SIZE] = {};
  uint8_t dirty = 0;
  uint8_t unsaved = 0;  // the last save failed: the image holds what the file lacks
  char names[HOST_EE_SIZE][HOST_EE_NAME_MAX + 1] = {};
  RecordAtomic<int32_t> reads{0};
  RecordAtomic<int32_t> writes{0};
};

// The simulated clock: the wall-clock moment it was last set (milliseconds since 1970 UTC,
// 0 = never) and the simulated time it was set to (seconds since 1970 UTC).
struct HostClock {
  RecordAtomic<int64_t> startMs{0};
  RecordAtomic<int64_t> base{0};
  RecordAtomic<int32_t> speed{1};
};

// The virtual clock and the fwcore_RunVirtual call in progress.
struct HostVirtual {
  RecordAtomic<uint8_t> clockOn{0};
  RecordAtomic<int64_t> nowMs{0};
  RecordAtomic<uint8_t> active{0};  // a fwcore_RunVirtual call is running
  VirtualStepCallback step = nullptr;
  intptr_t ctx = 0;
  int64_t elapsedMs = 0;
};

// Every field's initializer above is its load-time value, the only place it is written:
// fwtest_ResetAll returns the state to it by assigning a fresh HostState.
struct HostState {
  HostLifecycle life;
  HostIo io;
  HostEeprom ee;
  HostClock clock;
  HostVirtual virt;
};

// The library lock: held only while single values are copied, never across a callback.
// A holder lets go within a few instructions, so a waiter spins instead of sleeping in
// the kernel, and gives up the processor should the holder have been preempted. Used
// through std::lock_guard.
class SpinLock {
 public:
  void lock() {
    while (held_.exchange(true, std::memory_order_acquire)) {
      for (int spins = 0; held_.load(std::memory_order_relaxed); ++spins) {
        if (spins < SPINS_BEFORE_YIELD) {
          Pause();
        } else {
          sched_yield();
          spins = 0;
        }
      }
    }
  }
  void unlock() { held_.store(false, std::memory_order_release); }

 private:
  static constexpr int SPINS_BEFORE_YIELD = 64;
  static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  std::atomic<bool> held_{false};
};

extern HostState Host;
extern SpinLock HostLock;

// Runs the firmware's main program, again after each restart request, until it returns
// without one.
void host_RunFirmware();
// Now in milliseconds since 1970 UTC: the system clock, or the virtual clock when it is on.
int64_t host_NowMs();
// Passes ms virtual milliseconds when a virtual run is active; false otherwise.
bool host_VirtualDelay(uint16_t ms);
// Loads the EEPROM image from the configuration file and names every byte "Addr<n>".
void host_EepromLoad();
// Writes the image to the configuration file when it is dirty.
void host_EepromSave();
// No configuration save on, no write problem kept: as at load.
void host_ConfigSaveReset();
// Sets the clock on the first call since load; the speed back to 1 on every call.
void host_ClockInit();
