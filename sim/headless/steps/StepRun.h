// StepRun.h - what a step sees of the run it is part of: the virtual clock, the panel on
// its widgets, the event log, the report; and the judgements several kinds share.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Steps.h"
#include "VirtualWidgets.h"

class CBFSimDlg;

namespace vovsim {

// One line of the panel's event log.
struct LogLine {
  std::string date, time, name, column1, column2;
};

// A click lasts the panel's timer 2.
constexpr int64_t CLICK_MS = 200;

class StepRun {
 public:
  virtual ~StepRun() = default;

  // ---- Time ----
  virtual int64_t Now() const = 0;
  virtual int64_t StepStart() const = 0;  // when the step in progress began
  int64_t Elapsed() const { return Now() - StepStart(); }

  // ---- The device ----
  virtual vhost::VirtualWidgets &Widgets() = 0;
  virtual const vhost::VirtualWidgets &Widgets() const = 0;
  virtual CBFSimDlg &Panel() = 0;
  // The power command while the device is off; the firmware starts before anything else.
  virtual void PowerOn() = 0;
  // The power command while it is on, made once the virtual run has ended.
  virtual void PowerOffBetweenRuns() = 0;
  // A click on key 1..12.
  void Click(int key);
  // A slider drag; false (and the step failed) when the slider is disabled.
  bool SetSlider(Setting::Field field, int tenths);

  // ---- What the window shows ----
  // Blinking positions are taken in their lit phase.
  bool DisplayShows(const DisplayPattern &p) const;
  std::string ShownText() const;
  bool LampIs(int lamp, LampState state) const;

  // ---- The event log ----
  // The line of the step whose start an expect-log looks from; 0 for the start.
  virtual int MarkLine() const = 0;
  // Hands the lines written since the mark to `take` until it returns false.
  virtual void ForEachLogLine(const std::function<bool(const LogLine &)> &take) const = 0;

  // ---- The outcome ----
  // The step failed: the scenario ends with this.
  virtual void Fail(const std::string &what) = 0;
  // A remark printed with the result.
  virtual void Note(const std::string &text) = 0;
  // A step this build cannot carry out.
  virtual void Unavailable() = 0;
  // "FILE:LINE" of the step in progress.
  virtual std::string Where() const = 0;
  virtual const std::string &ShotsDir() const = 0;
};

const char *StateName(LampState s);
std::string Quoted(const std::string &s);

}  // namespace vovsim
