// PanelSession.h - the device on the virtual panel host, driven one scenario step at a
// time by a caller that looks at it between the steps (the Python binding, through
// fwpanel.h). The steps, their judgements and their messages are the runner's own.
//
// The firmware's main program runs inside fwcore_RunVirtual and cannot leave it without
// ending (a new virtual run starts the program from its beginning), so the session runs
// the panel and the firmware on a thread of its own and hands the turn back and forth:
// while a step runs the caller waits, and while the caller looks the session's thread
// waits inside its virtual run, at the millisecond where the step ended. Only one of
// the two threads runs at a time, so the run is as repeatable as the runner's.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BeepLog.h"
#include "CBFSimDlg.h"
#include "Scenario.h"
#include "ScenarioStart.h"
#include "StepEngine.h"
#include "VirtualHost.h"
#include "steps/StepRun.h"

namespace session {

// What a lamp showed over the runner's judging window that ends now: steady, blinking
// (two changes or more), or changing (one change: too soon to tell a steady lamp from
// the first flash of a blinking one).
enum class LampWord { Dark = 0, Lit = 1, Blinking = 2, Changing = 3 };

// One line of the event log: its stamp (zeros when it does not read as one) and fields.
struct LogRecord {
  int when[6] = {};  // year, month, day, hour, minute, second
  vovsim::LogLine line;
};

class PanelSession : private vhost::Driver, private vovsim::StepRun {
 public:
  // The device, switched off, on a scenario header's settings (`header`: its YAML text,
  // no steps) and on the configuration file `config` used in place ("" a fresh one in
  // the session's private folder). Null with the reason when the header does not read,
  // or the library is in use (one device per process).
  static std::unique_ptr<PanelSession> Open(const std::string &header, const std::string &config,
                                            std::string *error);
  // The panel goes as when its window closes: a running firmware is stopped (its EEPROM
  // saved), the library closed, the private folder removed.
  ~PanelSession() override;
  PanelSession(const PanelSession &) = delete;
  PanelSession &operator=(const PanelSession &) = delete;

  // Runs one step written as in a scenario, read as if it stood at `line` of `file`
  // (relative file names resolve beside it). True when it held; false with the runner's
  // message when it failed, or could not be read (`readable` false).
  bool Step(const std::string &text, const std::string &file, int line, std::string *message,
            bool *readable);

  // ---- What the caller sees between steps ----
  int64_t VirtualNow() const { return host_.Now(); }
  bool On() const { return panel_->Running(); }
  std::string Display() const { return ShownText(); }
  LampWord Lamp(int lamp) const;
  // Tenths of a degree (water, air), 0/1 (sensor1, sensor2, autotemp), the speed; false
  // for another name.
  bool Setting(const std::string &name, int *value);
  const std::string &ConfigPath() const { return configPath_; }
  // Every line of the event log since the session began, in order.
  std::vector<LogRecord> Log() const;

 private:
  PanelSession() = default;
  // ---- The session's thread ----
  void Work(const std::string &header);
  bool Prepare(const std::string &header, std::string *error);
  void Loop();
  void Advance();
  // Gives the turn to the caller and waits for the next step; false when the session
  // is to end.
  bool Park();
  void PowerCommand();
  void LookAtLamps();
  // ---- vhost::Driver ----
  bool BeforeTimers(int64_t now) override;
  bool AfterTimers(int64_t now) override;
  int64_t NextWake(int64_t now) const override;
  // ---- vovsim::StepRun ----
  int64_t Now() const override { return host_.Now(); }
  int64_t StepStart() const override { return engine_->StepStart(); }
  vhost::VirtualWidgets &Widgets() override { return w_; }
  const vhost::VirtualWidgets &Widgets() const override { return w_; }
  CBFSimDlg &Panel() override { return *panel_; }
  void PowerOn(int heldKey) override;
  void PowerOffBetweenRuns() override;
  int MarkLine() const override { return markLine_; }
  void ForEachLogLine(const vovsim::Since &since,
                      const std::function<bool(const vovsim::LogLine &)> &take) const override;
  void PlaceLog(int line) override;
  int64_t SinceTime(const vovsim::Since &since) const override { return engine_->SinceTime(since); }
  const vovsim::BeepLog &Beeps() const override { return beeps_; }
  // The beeper's pin and the multiplexer's ticks, on their way to the panel.
  static void PortCallback(intptr_t ctx, int port, int value, int mask);
  void Fail(const std::string &what) override;
  void Note(const std::string &) override {}
  void Unavailable() override {}
  std::string Where() const override { return engine_->Where(); }
  const std::string &ShotsDir() const override { return noShots_; }

  // The turn: the caller's or the session thread's.
  std::mutex m_;
  std::condition_variable cv_;
  bool workerTurn_ = true;
  bool closing_ = false;
  std::thread worker_;
  std::mutex callers_;  // one caller at a time

  // The step in progress (a one-step scenario) and how it ended.
  std::unique_ptr<vovsim::Scenario> sc_;
  std::unique_ptr<vovsim::StepEngine> engine_;
  bool failed_ = false;
  std::string message_;

  vovsim::RunPlace place_;
  std::string configPath_;
  std::string noShots_;
  std::string openError_;
  vhost::VirtualHost host_;
  vhost::VirtualWidgets &w_ = host_.Widgets();
  std::unique_ptr<CBFSimDlg> panel_;
  bool libraryOpen_ = false;
  bool leaveRun_ = false;
  bool pendingPower_ = false;
  bool yield_ = false;
  vovsim::RunLog log_;
  int markLine_ = 0;
  vovsim::BeepLog beeps_;
  vovsim::LampTrack lamps_[vhost::LAMP_COUNT];
};

}  // namespace session
