// ScenarioRun.h - the state of one scenario run: the panel on the virtual panel host,
// the step in progress, the log and the dump.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CBFSimDlg.h"
#include "Runner.h"
#include "Scenario.h"
#include "Vcd.h"
#include "VirtualHost.h"

namespace vovsim {

// One line of the panel's event log.
struct LogLine {
  std::string date, time, name, column1, column2;
};

using vhost::LAMP_CONTROLS;
using vhost::LAMP_COUNT;

class ScenarioRun : private vhost::Driver {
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
  int64_t Now() const { return host_.Now(); }
  void Trace();
  void PowerCommand();
  void CompletePendingPower();
  void Advance();
  void CompleteStep();
  void Finished();
  void Fail(const std::string &what);
  void TimeOut();
  std::string Where() const;
  // The dump: the panel's port and PWM callbacks pass through here first.
  static void PortCallback(intptr_t ctx, int port, int value, int mask);
  static void PwmCallback(intptr_t ctx, int channel, int duty);
  void SampleSignals();
  int64_t DumpTime() const { return Now() * 1000 + dumpTick_; }
  // The log files of the run, one per power on.
  void NoteLogFile();
  void MarkLog();
  // Hands the lines written since the mark to `take` until it returns false.
  void ForEachLogLine(const std::function<bool(const LogLine &)> &take) const;

  // ---- Steps (RunnerSteps.cpp) ----
  bool Begin(const Step &s);
  bool Poll(const Step &s);
  int64_t Wake(const Step &s) const;
  int64_t WakeRunning(const Step &s) const;
  void Click(int key);
  bool ApplySettings(const Step &s);
  bool SetSlider(Setting::Field field, int tenths);
  void SetClockPickers(const Step &s);
  bool DisplayShows(const DisplayPattern &p) const;
  std::string ShownText() const;
  bool LampIs(int lamp, LampState state) const;
  void JudgeLamps(const Step &s);
  void CheckParams(const Step &s);
  void CheckLog(const Step &s);
  void Screenshot(const Step &s);
  int64_t HoldClickTime(const Step &s, int index) const;
  int HoldClicks(const Step &s) const;
  int64_t RampMoveTime(const Step &s, int move) const;

  const Scenario &sc_;
  const RunOptions &opt_;
  vhost::VirtualHost host_;  // its clock: virtual milliseconds since the scenario began
  vhost::VirtualWidgets &w_ = host_.Widgets();
  std::unique_ptr<CBFSimDlg> panel_;
  std::string tempDir_, configPath_, logDir_;

  size_t pc_ = 0;
  bool started_ = false;
  int64_t stepStart_ = 0;
  bool done_ = false;          // the scenario ended (passed, failed or timed out)
  bool leaveRun_ = false;      // the virtual run is to end
  bool pendingPower_ = false;  // a power off waits for the run to end
  bool yield_ = false;         // the device was just powered on: the firmware goes first
  int progress_ = 0;           // clicks of a hold so far
  int rampFrom_ = 0;           // a ramp's first slider position, tenths
  int rampMoves_ = 0;          // and its moves of one tenth so far
  uint64_t lampChangesAtStart_[LAMP_COUNT] = {};

  std::vector<std::string> logFiles_;
  size_t markFile_ = 0;
  uint64_t markOffset_ = 0;
  int markLine_ = 0;

  VcdWriter vcd_;
  int dumpTick_ = 0;  // ticks of the current timer-1 expiry already dumped
  bool inTick_ = false;
  std::string traced_;  // the display and lamps as last traced

  RunResult result_;
};

}  // namespace vovsim
