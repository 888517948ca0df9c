// ScenarioPlayer.cpp - the runner's steps on the window.
#include "ScenarioPlayer.h"

#include <sys/stat.h>

#include "PanelLayout.h"

namespace play {
namespace {

uint64_t FileSize(const std::string &path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

}  // namespace

ScenarioPlayer::ScenarioPlayer(const vovsim::Scenario &scenario, CBFSimDlg &panel,
                               SeenWidgets &seen, vovsim::RunListener *listener)
    : panel_(panel), seen_(seen), engine_(scenario, listener, [this](int line) { MarkLog(line); }) {
  MarkLog(0);
}

// The window serves events while the firmware ends after "Off": the power step is
// complete once the panel is off.
bool ScenarioPlayer::Poll() {
  if (pendingOff_) {
    if (panel_.Stopping() || panel_.Running()) return false;
    pendingOff_ = false;
    engine_.CompleteStep(Now());
  }
  engine_.Advance(*this, [this] { return pendingOff_; });
  return engine_.Done();
}

void ScenarioPlayer::Stop(const std::string &why) { Fail(why); }

vovsim::RunResult ScenarioPlayer::Result() {
  vovsim::RunResult r = engine_.Result();
  r.virtualMs = Now();
  r.wallSeconds = static_cast<double>(Now()) / 1000.0;
  return r;
}

void ScenarioPlayer::PowerOn() {
  panel_.OnCommand(IDOK);
  NoteLogFile();
}

void ScenarioPlayer::PowerOffBetweenRuns() {
  pendingOff_ = true;
  panel_.OnCommand(IDOK);
}

void ScenarioPlayer::Fail(const std::string &what) {
  engine_.Fail(what, vovsim::WhenAndClock(Now()), Now());
}

// ---------------------------------------------------------------- event log

void ScenarioPlayer::NoteLogFile() {
  CBFHistory &log = panel_.History();
  if (!log.IsOpen()) return;
  const std::string name = log.FileName();
  if (logFiles_.empty() || logFiles_.back() != name) logFiles_.push_back(name);
}

void ScenarioPlayer::MarkLog(int line) {
  NoteLogFile();
  if (panel_.History().IsOpen() && !logFiles_.empty()) {
    markFile_ = logFiles_.size() - 1;
    markOffset_ = FileSize(logFiles_.back());
  } else {
    markFile_ = logFiles_.size();
    markOffset_ = 0;
  }
  markLine_ = line;
}

void ScenarioPlayer::ForEachLogLine(
    const std::function<bool(const vovsim::LogLine &)> &take) const {
  vovsim::ForEachLogLineIn(logFiles_, markFile_, markOffset_, take);
}

}  // namespace play
