// ScenarioPlayer.h - a scenario's steps on the real window, in real time: the runner's
// own step types and their order (vovsim::StepEngine) see the window through StepRun, with
// the window's mirrored widgets (SeenWidgets) on the player's clock, so that each
// expectation is judged exactly as the runner judges it. Toolkit-free: the glue calls
// Poll as time passes and shows the result.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CBFSimDlg.h"
#include "Runner.h"
#include "Scenario.h"
#include "SeenWidgets.h"
#include "StepEngine.h"
#include "steps/StepRun.h"

namespace play {

class ScenarioPlayer : private vovsim::StepRun {
 public:
  // `seen` mirrors the window that `panel` is bound to, on the player's clock.
  ScenarioPlayer(const vovsim::Scenario &scenario, CBFSimDlg &panel, SeenWidgets &seen,
                 vovsim::RunListener *listener);

  // Moves the scenario on to the clock's time; true once it has ended.
  bool Poll();
  // Ends the scenario now as failed with `why` (the user stopped it).
  void Stop(const std::string &why);
  bool Done() const { return engine_.Done(); }
  // The result, with the player's clock as its virtual time.
  vovsim::RunResult Result();

 private:
  // ---- StepRun ----
  int64_t Now() const override { return seen_.clock ? seen_.clock() : 0; }
  int64_t StepStart() const override { return engine_.StepStart(); }
  vhost::VirtualWidgets &Widgets() override { return seen_; }
  const vhost::VirtualWidgets &Widgets() const override { return seen_; }
  CBFSimDlg &Panel() override { return panel_; }
  void PowerOn() override;
  void PowerOffBetweenRuns() override;
  int MarkLine() const override { return markLine_; }
  void ForEachLogLine(const std::function<bool(const vovsim::LogLine &)> &take) const override;
  void Fail(const std::string &what) override;
  void Note(const std::string &text) override { engine_.Result().notes += text; }
  void Unavailable() override { ++engine_.Result().unavailable; }
  std::string Where() const override { return engine_.Where(); }
  const std::string &ShotsDir() const override { return shotsDir_; }

  void NoteLogFile();
  void MarkLog(int line);

  CBFSimDlg &panel_;
  SeenWidgets &seen_;
  vovsim::StepEngine engine_;
  bool pendingOff_ = false;  // "Off" was clicked: the step ends when the firmware has
  std::string shotsDir_;
  std::vector<std::string> logFiles_;
  size_t markFile_ = 0;
  uint64_t markOffset_ = 0;
  int markLine_ = 0;
};

}  // namespace play
