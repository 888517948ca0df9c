// ScenarioPlayer.cpp - the runner's steps on the window.
#include "ScenarioPlayer.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include "DeviceFace.h"
#include "PanelLayout.h"
#include "fwcore.h"

namespace play {
namespace {

// The firmware's sensor-input question: asked once in every main-loop pass.
constexpr int REQUEST_INPUTS = 10;
// Without a pass for this long the firmware is not in its main loop (off, in its start-up,
// pausing): the pass clock follows the wall clock. A pass is due every millisecond or so.
constexpr int64_t NO_PASS_MS = 20;

}  // namespace

ScenarioPlayer::ScenarioPlayer(const vovsim::Scenario &scenario, CBFSimDlg &panel,
                               SeenWidgets &seen, vovsim::RunListener *listener)
    : panel_(panel), seen_(seen), engine_(scenario, listener, [this](int line) { MarkLog(line); }) {
  MarkLog(0);
  lastWall_ = lastPassWall_ = Now();
  windowThread_ = std::this_thread::get_id();
  fwcore_SetupGetter(&Getter, reinterpret_cast<intptr_t>(this));
  fwcore_SetupIoPortNotify(&PortHook, reinterpret_cast<intptr_t>(this));
}

// The window serves events while the firmware ends after "Off": the power step is
// complete once the panel is off.
bool ScenarioPlayer::Poll() {
  KeyTime();
  if (pendingOff_) {
    if (panel_.Stopping() || panel_.Running()) return false;
    pendingOff_ = false;
    engine_.CompleteStep(Now());
  }
  engine_.Advance(*this, [this] { return pendingOff_; });
  if (engine_.Done()) LetGo();
  return engine_.Done();
}

// A key held by the step in progress is let go with it.
void ScenarioPlayer::Stop(const std::string &why) {
  Fail(why);
  LetGo();
}

vovsim::RunResult ScenarioPlayer::Result() {
  vovsim::RunResult r = engine_.Result();
  r.virtualMs = Now();
  r.wallSeconds = static_cast<double>(Now()) / 1000.0;
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) == 0) r.peakRssKb = usage.ru_maxrss;
  return r;
}

// A key held across power on is down on the panel before the power command, which keeps
// it on the keypad from the firmware's first instruction.
void ScenarioPlayer::PowerOn(int heldKey) {
  if (heldKey >= 1 && heldKey <= 12) {
    const std::lock_guard<std::mutex> lock(keyLock_);
    panel_.OnKeyDown(KEY_BUTTONS[heldKey - 1]);
  }
  panel_.OnCommand(IDOK);
  NoteLogFile();
}

void ScenarioPlayer::PowerOffBetweenRuns() {
  pendingOff_ = true;
  beeps_.TicksStopped();
  panel_.OnCommand(IDOK);
}

void ScenarioPlayer::Fail(const std::string &what) {
  engine_.Fail(what, vovsim::WhenAndClock(Now()), Now());
}

// ---------------------------------------------------------------- keys

// A click is the key held on the panel for a click's length on the pass clock; a click
// again before its end moves the end on, as the panel's timer 2 does in the runner.
void ScenarioPlayer::Click(int key) { Press(key, vovsim::CLICK_MS, false); }

// A touch shorter than a click is let go at its exact pass as a click is.
void ScenarioPlayer::Touch(int key, int64_t ms) { Press(key, ms, true); }

void ScenarioPlayer::Press(int key, int64_t passes, bool touch) {
  const std::lock_guard<std::mutex> lock(keyLock_);
  if (heldKey_ != 0 && heldKey_ != key && !released_) panel_.OnKeyUp(KEY_BUTTONS[heldKey_ - 1]);
  released_ = false;
  heldKey_ = key;
  releaseClock_ = passClock_ + passes;
  releasePass_ = clockPasses_ + static_cast<uint64_t>(passes);
  if (touch)
    panel_.TouchKey(key);
  else
    panel_.OnKeyDown(KEY_BUTTONS[key - 1]);
}

void ScenarioPlayer::LetGo() {
  const std::lock_guard<std::mutex> lock(keyLock_);
  if (heldKey_ == 0) return;
  if (!released_) fwcore_SetADCValue(0, 0);
  panel_.OnKeyUp(KEY_BUTTONS[heldKey_ - 1]);
  heldKey_ = 0;
  released_ = false;
}

// Passes move the pass clock one millisecond each; without passes the wall clock moves it.
// A key the firmware's thread let go is let go on the panel; one whose click ran out while
// no passes came is let go here.
void ScenarioPlayer::KeyTime() {
  const uint64_t passes = passes_.load(std::memory_order_relaxed);
  const int64_t wall = Now();
  if (passes != clockPasses_) {
    passClock_ += static_cast<int64_t>(passes - clockPasses_);
    clockPasses_ = passes;
    lastPassWall_ = wall;
  } else if (wall - lastPassWall_ >= NO_PASS_MS) {
    passClock_ += wall - lastWall_;
  }
  lastWall_ = wall;

  const std::lock_guard<std::mutex> lock(keyLock_);
  if (heldKey_ == 0) return;
  const int64_t left = releaseClock_ - passClock_;
  if (!released_ && left <= 0) {
    fwcore_SetADCValue(0, 0);
    released_ = true;
  }
  if (released_) {
    panel_.OnKeyUp(KEY_BUTTONS[heldKey_ - 1]);
    heldKey_ = 0;
    released_ = false;
    return;
  }
  // The end in passes from where the pass clock stands (unchanged while passes came).
  releasePass_ = passes + static_cast<uint64_t>(left);
}

// The firmware's thread, once per pass after the pass has read the keypad: a click that
// has run out lets go here, so that the firmware reads the key in exactly its passes.
int ScenarioPlayer::Getter(intptr_t ctx, int request, int argument) {
  auto *self = reinterpret_cast<ScenarioPlayer *>(ctx);
  if (request == REQUEST_INPUTS) {
    const uint64_t pass = self->passes_.fetch_add(1, std::memory_order_relaxed) + 1;
    const std::lock_guard<std::mutex> lock(self->keyLock_);
    if (self->heldKey_ != 0 && !self->released_ && pass >= self->releasePass_) {
      fwcore_SetADCValue(0, 0);
      self->released_ = true;
    }
  }
  return CBFSimDlg::OnGetter(reinterpret_cast<intptr_t>(&self->panel_), request, argument);
}

void ScenarioPlayer::PortHook(intptr_t ctx, int port, int value, int mask) {
  auto *self = reinterpret_cast<ScenarioPlayer *>(ctx);
  if (std::this_thread::get_id() == self->windowThread_) {
    if (port == 2 && (value & mask & face::SELECT_ANY) != 0) self->beeps_.Tick();
    if (port == 0 && (mask & vovsim::BEEPER_PIN) != 0)
      self->beeps_.Pin(self->Now(), (value & vovsim::BEEPER_PIN) != 0);
  }
  CBFSimDlg::OnIoPort(reinterpret_cast<intptr_t>(&self->panel_), port, value, mask);
}

// ---------------------------------------------------------------- event log

void ScenarioPlayer::NoteLogFile() { log_.Note(panel_.History()); }

void ScenarioPlayer::MarkLog(int line) {
  log_.Note(panel_.History());
  log_.Mark(&panel_.History());
  markLine_ = line;
}

void ScenarioPlayer::PlaceLog(int line) {
  log_.Note(panel_.History());
  log_.Place(line, &panel_.History());
}

void ScenarioPlayer::ForEachLogLine(
    const vovsim::Since &since, const std::function<bool(const vovsim::LogLine &)> &take) const {
  log_.ForEachLine(since, take);
}

}  // namespace play
