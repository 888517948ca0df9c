// ScenarioRun.h - the state of one scenario run: the panel on the virtual panel host,
// the step in progress, the log and the dump.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BeepLog.h"
#include "CBFSimDlg.h"
#include "Coverage.h"
#include "Runner.h"
#include "Scenario.h"
#include "ScenarioStart.h"
#include "StepEngine.h"
#include "Vcd.h"
#include "VirtualHost.h"
#include "steps/StepRun.h"

namespace vovsim {

using vhost::LAMP_CONTROLS;
using vhost::LAMP_COUNT;

class ScenarioRun : private vhost::Driver, private StepRun, private vhost::WidgetObserver {
 public:
  ScenarioRun(const Scenario &scenario, const RunOptions &options);
  ~ScenarioRun();
  ScenarioRun(const ScenarioRun &) = delete;
  ScenarioRun &operator=(const ScenarioRun &) = delete;

  RunResult Run();

 private:
  // ---- Engine (Runner.cpp) ----
  bool Prepare(std::string *error);
  void Loop();
  void Conclude();
  // ---- A millisecond of a running device (vhost::Driver) ----
  bool BeforeTimers(int64_t now) override;
  bool AfterTimers(int64_t now) override;
  int64_t NextWake(int64_t now) const override;
  int64_t Now() const override { return host_.Now(); }
  void Trace();
  void PowerCommand();
  void CompletePendingPower();
  void Advance();
  void Finished();
  void Fail(const std::string &what) override;
  void TimeOut();
  std::string WhenAndClock() const;
  // The dump: the panel's port and PWM callbacks pass through here first.
  static void PortCallback(intptr_t ctx, int port, int value, int mask);
  [[gnu::noinline]] void PortHeard(int port, int value, int mask);
  static void PwmCallback(intptr_t ctx, int channel, int duty);
  void SampleSignals();
  bool Unsampled() const;
  // Virtual microseconds: the millisecond, and the ticks of its timer-1 expiry dumped so
  // far (after the ticks of the last expiry, until a millisecond passes without a look).
  int64_t DumpTime() const {
    const int64_t now = host_.Now();
    return now * 1000 + (now > tickMs_ && now >= firstQuietMs_ ? 0 : dumpTick_);
  }
  // The log files of the run, one per power on.
  void NoteLogFile();
  void MarkLog();
  // Hands the lines written since `since` to `take` until it returns false.
  void ForEachLogLine(const Since &since,
                      const std::function<bool(const LogLine &)> &take) const override;
  void PlaceLog(int line) override;
  int64_t SinceTime(const Since &since) const override { return engine_.SinceTime(since); }
  const BeepLog &Beeps() const override { return beeps_; }

  // ---- What the steps see (StepRun) ----
  int64_t StepStart() const override { return engine_.StepStart(); }
  vhost::VirtualWidgets &Widgets() override { return w_; }
  const vhost::VirtualWidgets &Widgets() const override { return w_; }
  CBFSimDlg &Panel() override { return *panel_; }
  void PowerOn(int heldKey) override;
  void PowerOffBetweenRuns() override;
  int MarkLine() const override { return markLine_; }
  void Note(const std::string &text) override { result_.notes += text; }
  void Unavailable() override { ++result_.unavailable; }
  std::string Where() const override;
  const std::string &ShotsDir() const override { return opt_.shotsDir; }
  FaceCamera *Camera() override;
  std::string CameraMissing() const override;
  bool KeepsPictures() const override { return listener_ != nullptr; }
  void KeepPictures(const ShotPictures &shot) override {
    if (listener_ != nullptr) listener_->ShotTaken(Now(), shot);
  }
  // When the step in progress next needs a look: while the device is off, and on.
  int64_t Wake() const;
  int64_t WakeRunning() const;

  // ---- What the window shows, for the listener (vhost::WidgetObserver) ----
  void LampChanged(int lamp, bool lit) override;
  void DisplayChanged(const uint8_t digits[4]) override;
  void TrackbarMoved(int id, int pos) override;
  // ---- The operating mode, from the firmware's informer on its way to the panel ----
  static void InformerCallback(intptr_t ctx, int code, int value);
  [[gnu::noinline]] void Informed(int code, int value);
  void ModeChanged(int mode);
  // ---- Coverage: the pass (the getter's sensor-input question) and EEPROM writes ----
  static int GetterCallback(intptr_t ctx, int request, int argument);
  static void EeWriteCallback(intptr_t ctx, int address, int value);

  const Scenario &sc_;
  const RunOptions &opt_;
  RunPlace place_;           // the run's folder: configuration file and logs
  vhost::VirtualHost host_;  // its clock: virtual milliseconds since the scenario began
  vhost::VirtualWidgets &w_ = host_.Widgets();
  std::unique_ptr<CBFSimDlg> panel_;

  bool done_ = false;          // the scenario ended (passed, failed or timed out)
  bool leaveRun_ = false;      // the virtual run is to end
  bool pendingPower_ = false;  // a power off waits for the run to end
  bool yield_ = false;         // the device was just powered on: the firmware goes first

  RunLog log_;
  int markLine_ = 0;
  BeepLog beeps_;  // heard from the port callback while a step may ask for them
  bool hearBeeps_ = false;
  std::unique_ptr<CoverageCounter> coverage_;  // with --coverage

  VcdWriter vcd_;
  int dumpTick_ = 0;    // ticks of the current timer-1 expiry already dumped
  int64_t tickMs_ = 0;  // the millisecond of the latest look (BeforeTimers)
  // The first millisecond after the latest look that passes without one, INT64_MAX for none.
  mutable int64_t firstQuietMs_ = INT64_MAX;
  bool inTick_ = false;
  std::string traced_;  // the display and lamps as last traced
  RunListener *listener_ = nullptr;
  int mode_ = RunListener::MODE_OFF;

  RunResult result_;
  // The steps in order: the step in progress, with what it keeps while it runs.
  StepEngine engine_;
};

}  // namespace vovsim
