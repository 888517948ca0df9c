// ScenarioPlayer.h - a scenario's steps on the real window, in real time: the runner's
// own step types and their order (vovsim::StepEngine) see the window through StepRun, with
// the window's mirrored widgets (SeenWidgets) on the player's clock, so that each
// expectation is judged exactly as the runner judges it. Toolkit-free: the glue calls
// Poll as time passes and shows the result.
//
// Keys are timed in the firmware's main-loop passes, as the keypad counts them: the
// runner's virtual millisecond is one pass, while in real time a pass lasts a little
// over a millisecond and longer on a busy machine, so that a key held for a wall-clock
// time would repeat fewer times than in the runner. The player counts the passes by the
// firmware's sensor-input question, which it asks once per pass, and lets a key go at
// the exact pass, on the firmware's thread. While no passes come (the device off, in its
// start-up or a pause) the pass clock follows the wall clock.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BeepLog.h"
#include "CBFSimDlg.h"
#include "RunResult.h"
#include "Scenario.h"
#include "SeenWidgets.h"
#include "StepEngine.h"
#include "steps/StepRun.h"

namespace play {

class ScenarioPlayer : private vovsim::StepRun {
 public:
  // `seen` mirrors the window that `panel` is bound to, on the player's clock. The panel
  // has registered its callbacks; the player puts itself before the panel's getter, so
  // the panel (its firmware stopped) is destroyed first.
  ScenarioPlayer(const vovsim::Scenario &scenario, CBFSimDlg &panel, SeenWidgets &seen,
                 vovsim::RunListener *listener);
  ~ScenarioPlayer() override = default;
  ScenarioPlayer(const ScenarioPlayer &) = delete;
  ScenarioPlayer &operator=(const ScenarioPlayer &) = delete;

  // Moves the scenario on to the clock's time; true once it has ended.
  bool Poll();
  // Ends the scenario now as failed with `why` (the user stopped it); a key it held is
  // let go.
  void Stop(const std::string &why);
  bool Done() const { return engine_.Done(); }
  // The result, with the player's clock as its virtual time.
  vovsim::RunResult Result();
  // Main-loop passes the firmware has made since the player began.
  uint64_t Passes() const { return passes_.load(std::memory_order_relaxed); }
  // What draws the face for the screenshot steps; none: they are unavailable.
  vovsim::FaceCamera *camera = nullptr;

 private:
  // ---- StepRun ----
  int64_t Now() const override { return seen_.clock ? seen_.clock() : 0; }
  int64_t StepStart() const override { return engine_.StepStart(); }
  int64_t PassNow() const override { return passClock_; }
  void Click(int key) override;
  void Touch(int key, int64_t ms) override;
  void TouchEnd() override {}
  vhost::VirtualWidgets &Widgets() override { return seen_; }
  const vhost::VirtualWidgets &Widgets() const override { return seen_; }
  CBFSimDlg &Panel() override { return panel_; }
  void PowerOn(int heldKey) override;
  void PowerOffBetweenRuns() override;
  int MarkLine() const override { return markLine_; }
  void ForEachLogLine(const vovsim::Since &since,
                      const std::function<bool(const vovsim::LogLine &)> &take) const override;
  void PlaceLog(int line) override;
  int64_t SinceTime(const vovsim::Since &since) const override { return engine_.SinceTime(since); }
  const vovsim::BeepLog &Beeps() const override { return beeps_; }
  void Fail(const std::string &what) override;
  void Note(const std::string &text) override { engine_.Result().notes += text; }
  void Unavailable() override { ++engine_.Result().unavailable; }
  std::string Where() const override { return engine_.Where(); }
  const std::string &ShotsDir() const override { return shotsDir_; }
  vovsim::FaceCamera *Camera() override { return camera; }

  void NoteLogFile();
  void MarkLog(int line);
  // Moves the pass clock on, and lets a key go whose click has run out.
  void KeyTime();
  // Lets go of a key a step still holds (the scenario ended).
  void LetGo();
  // The key's level for `passes` passes: a click's, through the panel as the mouse
  // clicks (`touch` false), or a touch's, the level alone.
  void Press(int key, int64_t passes, bool touch);
  static int Getter(intptr_t ctx, int request, int argument);
  // The beeper and the multiplexer write their pins in the tick, on the window's thread:
  // the beeps are heard there.
  static void PortHook(intptr_t ctx, int port, int value, int mask);

  CBFSimDlg &panel_;
  SeenWidgets &seen_;
  vovsim::StepEngine engine_;
  bool pendingOff_ = false;  // "Off" was clicked: the step ends when the firmware has
  std::string shotsDir_;
  vovsim::RunLog log_;
  int markLine_ = 0;
  vovsim::BeepLog beeps_;         // the window's thread only
  std::thread::id windowThread_;  // the thread the player was made on, the window's

  // ---- The pass clock (GUI thread) ----
  int64_t passClock_ = 0;
  uint64_t clockPasses_ = 0;  // passes counted into it
  int64_t lastWall_ = 0;      // the wall clock at its last move
  int64_t lastPassWall_ = 0;  // the wall clock when a pass last came
  // ---- The key on the input: set by the GUI thread, let go by either ----
  std::atomic<uint64_t> passes_{0};
  std::mutex keyLock_;
  int heldKey_ = 0;           // 1..12 while a click holds it
  int64_t releaseClock_ = 0;  // when its click ends, on the pass clock
  uint64_t releasePass_ = 0;  // the pass after which the firmware's thread lets it go
  bool released_ = false;     // let go there; the panel is yet to hear it
};

}  // namespace play
