// StepEngine.h - the order of a scenario's steps, for any host that gives the steps a
// StepRun: the virtual panel host, or the real window in real time. It starts each step
// when its turn comes, polls it until it is complete, and ends the scenario at the first
// failure with the runner's report (file, line, step, what was expected and seen, the
// time and the device's clock). The host calls Advance whenever time has passed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CBFHistory.h"
#include "RunResult.h"
#include "Scenario.h"
#include "steps/StepRun.h"

namespace vovsim {

class StepEngine {
 public:
  // `markLog(line)` is called as a step that marks the log begins.
  StepEngine(const Scenario &scenario, RunListener *listener,
             std::function<void(int line)> markLog);

  // Runs the steps as far as the run's time allows; returns at a step that is not
  // complete, at the end, or when `hold()` says the host must act first.
  void Advance(StepRun &run, const std::function<bool()> &hold);
  // The step in progress is complete (a host that completed it itself, a power off).
  void CompleteStep(int64_t now);
  // The step in progress failed, or (no step) the scenario could not go on.
  void Fail(const std::string &what, const std::string &whenAndClock, int64_t now);
  void Finish() { done_ = true; }

  bool Done() const { return done_; }
  bool Started() const { return started_; }
  // The step in progress; null once every step is done.
  const Step *Current() const;
  int64_t StepStart() const { return stepStart_; }
  std::string Where() const;
  // When the step in progress next needs a look (device off, and running).
  int64_t Wake(const StepRun &run) const;
  int64_t WakeRunning(const StepRun &run) const;
  // When a look back begins: the last action step's start, the scenario's, or the start
  // of the step at the line.
  int64_t SinceTime(const Since &since) const;
  RunResult &Result() { return result_; }

 private:
  const Scenario &sc_;
  RunListener *listener_;
  std::function<void(int)> markLog_;
  size_t pc_ = 0;
  bool started_ = false;
  bool done_ = false;
  int64_t stepStart_ = 0;
  StepAction current_;
  RunResult result_;
  int64_t markTime_ = 0;              // when the last action step began
  std::vector<int> placed_;           // the lines a look back names, in order
  std::vector<int64_t> placedTimes_;  // when the steps at those lines began
};

// True when a step of the scenario may read the event log: a log check, or a step of a
// kind not known to leave the log alone.
bool ReadsLog(const Scenario &scenario);

// The event logs of a run, one file per power-on, and the mark from which a log check
// reads: the runner and the window's player keep them alike.
class RunLog {
 public:
  // Takes the panel's current log file into the list (a new power-on starts a new file).
  void Note(const CBFHistory &log);
  // Marks the log's present end (with no log, or none open, the end of the files so far):
  // checks read what is written after it.
  void Mark(const CBFHistory *log);
  // Keeps the log's present end as the place of the step at `line`, which a later check
  // looks back to.
  void Place(int line, const CBFHistory *log);
  // Hands the lines written since `since` (the mark for the last action step) to `take`
  // until it returns false; reads them one by one, so that a long log costs no memory.
  void ForEachLine(const Since &since, const std::function<bool(const LogLine &)> &take) const;
  void ForEachLine(const std::function<bool(const LogLine &)> &take) const {
    ForEachLine(Since{}, take);
  }
  const std::vector<std::string> &Files() const { return files_; }

 private:
  struct Spot {
    size_t file = 0;
    uint64_t offset = 0;
  };
  Spot End(const CBFHistory *log) const;

  std::vector<std::string> files_;
  Spot mark_;
  std::vector<std::pair<int, Spot>> places_;  // by the step's line
};

// "\n  at 0:00:10.001 of virtual time, device clock 2013-02-25 12:00:10".
std::string WhenAndClock(int64_t now);

}  // namespace vovsim
