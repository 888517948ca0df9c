// fw_harness.cpp - the virtual-time test host.
#include "fw_harness.h"

#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "LocalTime.h"
#include "eeprom_image.h"
#include "host/testing.h"
#include "time_split.h"

namespace fwtest {
namespace {

// Every test program runs in UTC unless a test chooses otherwise.
struct UtcZone {
  UtcZone() { SetZone("UTC"); }
} const UtcZoneAtStart;

}  // namespace

int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
  return SecondsOfLocal(LocalDateTime{year, month, day, hour, minute, second});
}

void SetZone(const char *tz) {
  setenv("TZ", tz, 1);
  tzset();
}

int KeyLevel(int key) {
  static const int centivolts[13] = {0, 460, 420, 380, 340, 300, 265, 225, 190, 150, 115, 85, 40};
  if (key < 1 || key > 12) return 0;
  // Scales 0..500 to 0..1023, rounding down: key 1 gives 460 * 1023 / 500 = 941, key 12 gives 81.
  return centivolts[key] * 1023 / 500;
}

FwHarness::FwHarness(const std::string &config)
    : configPath_(dir_.Config()), clock_(LocalSeconds(2013, 2, 25, 12, 0, 0)) {
  // The text has to be in the file before the library is opened on its path.
  if (!config.empty()) WriteText(configPath_, config);
  fwtest_ResetAll();
  fwcore_Open(configPath_.c_str());
}

FwHarness::~FwHarness() {
  // Joins the worker first, so that the library is not closed under running firmware.
  PowerOff();
  fwcore_Close();
  fwtest_ResetAll();
}

std::string FwHarness::ReadConfig() const { return ReadText(configPath_); }

void FwHarness::SetClock(int64_t seconds) {
  // Kept for the next PowerOn, which starts again from the last value set, not from where the
  // clock had run to.
  clock_ = seconds;
  UseVirtualClock(seconds);
}

void FwHarness::ClearRecords() {
  informs.clear();
  eeWrites.clear();
  eeReads.clear();
  pwm.clear();
  getterCalls.clear();
  ports.clear();
}

int FwHarness::EeParam(int index) const {
  return fwcore_GetEeByte(2 * index) | (fwcore_GetEeByte(2 * index + 1) << 8);
}

void FwHarness::PowerOn(int64_t ms) {
  if (running_) throw std::logic_error("PowerOn while running");
  SetClock(clock_);
  fwcore_Init(1);
  const auto ctx = reinterpret_cast<intptr_t>(this);
  fwcore_SetupIoPortNotify(&PortCb, ctx);
  fwcore_SetupPwmNotify(&PwmCb, ctx);
  fwcore_SetupGetter(&GetterCb, ctx);
  fwcore_SetupEeWriteNotify(&EeWriteCb, ctx);
  fwcore_SetupEeReadNotify(&EeReadCb, ctx);
  fwcore_SetupInformerNotify(&InformCb, ctx);
  RtcInit(clock_, speed);
  // The hand-over state is set before the thread exists, so it needs no lock here; workerTurn_
  // must already be true or WaitForWorker would return at once.
  now_ = 0;
  target_ = ms;
  stopRequested_ = false;
  workerDone_ = false;
  workerTurn_ = true;
  running_ = true;
  worker_ = std::thread([this] {
    const int rc = fwcore_RunVirtual(&StepCb, reinterpret_cast<intptr_t>(this));
    std::lock_guard<std::mutex> lock(m_);
    // Gives the turn back even when the firmware ends before the target; otherwise the test thread
    // would wait for good.
    workerDone_ = true;
    workerTurn_ = false;
    if (rc != 1) stopRequested_ = true;
    cv_.notify_all();
  });
  WaitForWorker();
}

void FwHarness::WaitForWorker() {
  std::unique_lock<std::mutex> lock(m_);
  cv_.wait(lock, [this] { return !workerTurn_; });
}

void FwHarness::Advance(int64_t ms) {
  // With no worker left, nobody would clear workerTurn_ and the wait below would never end.
  if (!running_ || workerDone_) return;
  {
    std::lock_guard<std::mutex> lock(m_);
    // Counts from the time reached, so 50 ms at now_ = 100 gives 150. Even with 0 the firmware
    // runs on to its next step callback.
    target_ = now_ + ms;
    workerTurn_ = true;
  }
  cv_.notify_all();
  WaitForWorker();
}

bool FwHarness::AdvanceUntil(const std::function<bool()> &pred, int64_t limitMs, int64_t stepMs) {
  const int64_t end = now_ + limitMs;
  while (!pred()) {
    // The limit is only looked at between steps: limit 10 with step 4 stops at 12, and pred is
    // still asked there before giving up.
    if (now_ >= end || !running_ || workerDone_) return false;
    Advance(stepMs);
  }
  return true;
}

void FwHarness::PowerOff() {
  if (!running_) return;
  {
    std::lock_guard<std::mutex> lock(m_);
    stopRequested_ = true;
    // A worker parked in Step waits for workerTurn_ alone, so the stop request needs the turn as
    // well to wake it. The lock is released before the join, because the worker takes it.
    workerTurn_ = true;
  }
  cv_.notify_all();
  if (worker_.joinable()) worker_.join();
  running_ = false;
  fwcore_Stop();
}

void FwHarness::SetKey(int key) { fwcore_SetADCValue(0, KeyLevel(key)); }

void FwHarness::Press(int key, int64_t holdMs) {
  SetKey(key);
  Advance(holdMs);
  // The release takes no time of its own; the firmware can notice it only in the next Advance.
  SetKey(0);
}

std::string FwHarness::LitText(int64_t ms) {
  face.ResetSeen();
  Advance(ms);
  return face.SeenText();
}

int FwHarness::Step(int64_t elapsed) {
  // Set before the ticks, so that events recorded from callbacks during them carry this
  // millisecond.
  now_ = elapsed;
  for (int i = 0; i < ticksPerMs; ++i) fwcore_Timer1_ISR();
  if (everyMs) everyMs(elapsed);
  std::unique_lock<std::mutex> lock(m_);
  // Keeps a step that follows a stop request from parking again, since PowerOff would then hang in
  // join.
  if (stopRequested_) return 1;
  if (now_ >= target_) {
    workerTurn_ = false;
    cv_.notify_all();
    // The firmware stands here while the test thread runs, until Advance or PowerOff hands the
    // turn over.
    cv_.wait(lock, [this] { return workerTurn_; });
  }
  return stopRequested_ ? 1 : 0;
}

int FwHarness::StepCb(intptr_t ctx, int64_t elapsed) {
  return reinterpret_cast<FwHarness *>(ctx)->Step(elapsed);
}

void FwHarness::PortCb(intptr_t ctx, int port, int value, int mask) {
  auto *h = reinterpret_cast<FwHarness *>(ctx);
  h->face.OnPortWrite(port, value, mask, fwcore_GetPortByte(1));
  if (h->recordPorts) h->ports.push_back({h->now_, port, value, mask});
}

void FwHarness::PwmCb(intptr_t ctx, int channel, int duty) {
  auto *h = reinterpret_cast<FwHarness *>(ctx);
  if (h->recordEvents) h->pwm.push_back({h->now_, channel, duty});
}

void FwHarness::InformCb(intptr_t ctx, int code, int value) {
  auto *h = reinterpret_cast<FwHarness *>(ctx);
  if (h->recordEvents) h->informs.push_back({h->now_, code, value});
}

int FwHarness::GetterCb(intptr_t ctx, int request, int argument) {
  auto *h = reinterpret_cast<FwHarness *>(ctx);
  if (h->recordEvents) h->getterCalls.push_back({h->now_, request, argument});
  // A test's getter answers every request, including those that raw and sensorInputs would serve.
  if (h->getter) return h->getter(request, argument);
  if (request == 0 || request == 1) return h->raw[request];
  if (request == 10) return h->sensorInputs;
  return 0;
}

void FwHarness::EeReadCb(intptr_t ctx, int address, int value) {
  auto *h = reinterpret_cast<FwHarness *>(ctx);
  if (h->recordEvents) h->eeReads.push_back({h->now_, address, value});
}

void FwHarness::EeWriteCb(intptr_t ctx, int address, int value) {
  auto *h = reinterpret_cast<FwHarness *>(ctx);
  if (h->recordEvents) h->eeWrites.push_back({h->now_, address, value});
}

}  // namespace fwtest
