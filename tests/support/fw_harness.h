// fw_harness.h - a host for end-to-end tests that runs the firmware through the exported
// interface in virtual time, as a front end would, but step by step under the test's
// control.
//
// The firmware runs inside fwcore_RunVirtual on a worker thread; the test thread and the
// worker hand control to each other, so exactly one of them runs at any moment and every
// run is repeatable to the millisecond. While the test thread runs (between Advance()
// calls) the firmware stands inside its step callback, where a host may call every
// export except Start, Stop, Close and RunVirtual.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DeviceFace.h"
#include "fwcore.h"
#include "temp_dir.h"

namespace fwtest {

struct InformEvent {
  int64_t ms;
  int code;
  int value;
};
struct EeEvent {
  int64_t ms;
  int address;
  int value;
};
struct PwmEvent {
  int64_t ms;
  int channel;
  int duty;
};
struct GetterEvent {
  int64_t ms;
  int request;
  int argument;
};
struct PortEvent {
  int64_t ms;
  int port;
  int value;
  int mask;
};

// Seconds since 1970 UTC of a local date and time in the current time zone (UTC unless a
// test sets another).
int64_t LocalSeconds(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// Sets the process's time zone (POSIX TZ text).
void SetZone(const char *tz);

// Key levels on analog channel 0 for key codes 1..12, as the front panel produces them.
int KeyLevel(int key);

class FwHarness {
 public:
  // A library opened on a fresh configuration file in a temporary folder. config holds
  // the file's initial text ("" = no file at all).
  explicit FwHarness(const std::string &config = "");
  ~FwHarness();  // stops the firmware, closes the library and resets all its state

  FwHarness(const FwHarness &) = delete;
  FwHarness &operator=(const FwHarness &) = delete;

  const std::string &ConfigPath() const { return configPath_; }
  std::string ReadConfig() const;

  // ---- Before PowerOn ----
  // The virtual clock's start (default 2013-02-25 12:00:00). Also callable while running,
  // between Advance() calls, to move the wall clock.
  void SetClock(int64_t seconds);
  // Speed factor given to fwcore_RtcInit right after fwcore_Init (default 1).
  int speed = 1;
  // Timer ticks per virtual millisecond: 1 (default) or 0 for none.
  int ticksPerMs = 1;
  // Raw answer to getter requests 0 and 1 (positions of the sensor bus) in 1/256 degree,
  // and to request 10 (bit 0 input 1, bit 1 input 2). Defaults: 26.0, 23.0 degrees, 0.
  int raw[2] = {26 * 256, 23 * 256};
  int sensorInputs = 0;
  // Replaces the default getter when set.
  std::function<int(int request, int argument)> getter;
  // Called once per virtual millisecond after the ticks, with the elapsed ms.
  std::function<void(int64_t)> everyMs;
  // Record every port notification (large over long runs).
  bool recordPorts = false;
  // Record informer, EEPROM, PWM and getter traffic (switch off for long runs).
  bool recordEvents = true;

  // fwcore_Init(1), callbacks, clock, then runs the firmware in virtual time: returns once
  // `ms` virtual milliseconds have elapsed (power-up and the 3 s animation included).
  void PowerOn(int64_t ms = 0);
  // Runs the firmware on for ms virtual milliseconds.
  void Advance(int64_t ms);
  // Runs until pred() holds or limitMs elapse; true when it held.
  bool AdvanceUntil(const std::function<bool()> &pred, int64_t limitMs, int64_t stepMs = 1);
  // Ends the firmware at the end of its current pass, then fwcore_Stop (saves the EEPROM
  // image when dirty). Safe to call when not running.
  void PowerOff();
  bool Running() const { return running_; }

  // Presses a key the way the panel does: its level for holdMs, then 0. Advances time.
  void Press(int key, int64_t holdMs = 200);
  // Puts a key level on channel 0 without advancing time (0 = release).
  void SetKey(int key);

  // Virtual milliseconds since PowerOn.
  int64_t Now() const { return now_; }

  // ---- What the device showed ----
  face::DeviceFace face;
  std::vector<InformEvent> informs;
  std::vector<EeEvent> eeWrites;
  std::vector<EeEvent> eeReads;
  std::vector<PwmEvent> pwm;
  std::vector<GetterEvent> getterCalls;
  std::vector<PortEvent> ports;
  void ClearRecords();

  // The display text, the lit picture over the last `ms` (blink-proof) and lamps.
  std::string Text() const { return face.Text(); }
  std::string LitText(int64_t ms = 700);
  bool Lamp(const std::string &name) const { return face.Lamp(face::LampIndex(name)); }
  int EeByte(int address) const { return fwcore_GetEeByte(address); }
  // A parameter's value as stored in the EEPROM image (low byte at 2i, high at 2i + 1).
  int EeParam(int index) const;

 private:
  static int StepCb(intptr_t ctx, int64_t elapsed);
  static void PortCb(intptr_t ctx, int port, int value, int mask);
  static void PwmCb(intptr_t ctx, int channel, int duty);
  static void InformCb(intptr_t ctx, int code, int value);
  static int GetterCb(intptr_t ctx, int request, int argument);
  static void EeReadCb(intptr_t ctx, int address, int value);
  static void EeWriteCb(intptr_t ctx, int address, int value);
  int Step(int64_t elapsed);
  void WaitForWorker();

  TempDir dir_;
  std::string configPath_;
  int64_t clock_;
  std::thread worker_;
  std::mutex m_;
  std::condition_variable cv_;
  bool workerTurn_ = false;  // true while the worker (firmware) may run
  bool stopRequested_ = false;
  bool workerDone_ = false;
  bool running_ = false;
  int64_t target_ = 0;
  int64_t now_ = 0;
  int64_t releaseAt_ = -1;
};

}  // namespace fwtest
