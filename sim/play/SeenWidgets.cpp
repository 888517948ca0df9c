// SeenWidgets.cpp - the window's widget calls mirrored on the recorder's or player's clock.
#include "SeenWidgets.h"

#include <algorithm>
#include <utility>

#include "CBFSimDlg.h"
#include "PanelLayout.h"

namespace play {

DeviceClock::DeviceClock(const CBFSimDlg &panel, std::function<int64_t()> wall)
    : panel_(panel), wall_(std::move(wall)) {
  anchorWall_ = wall_();
  ticks_ = CBFSimDlg::TicksFed();
  running_ = panel_.Running();
}

int64_t DeviceClock::Now() {
  const int64_t wall = wall_();
  const uint64_t ticks = CBFSimDlg::TicksFed();
  const bool running = panel_.Running();
  // Since the last anchor: the wall clock while off, at most a burst's period while on,
  // and the ticks fed (a tick is a millisecond of the device's time) once they come.
  const int64_t since = wall - anchorWall_;
  int64_t advance = running_ ? std::min<int64_t>(since, TIMER_TICK_PERIOD_MS) : since;
  if (ticks != ticks_) advance = std::max(advance, static_cast<int64_t>(ticks - ticks_));
  if (ticks != ticks_ || running != running_) {
    anchor_ += advance;
    anchorWall_ = wall;
    ticks_ = ticks;
    running_ = running;
    advance = 0;
  }
  last_ = std::max(last_, anchor_ + advance);
  return last_;
}

void SeenWidgets::SetText(int id, const char *text) {
  Tick();
  if (id == IDC_EE_WRITE && Text(id) != text) eeWrittenAt_ = Now();
  VirtualWidgets::SetText(id, text);
}

void SeenWidgets::SetPicture(int id, int picture) {
  Tick();
  VirtualWidgets::SetPicture(id, picture);
}

void SeenWidgets::Enable(int id, bool enabled) {
  Tick();
  if (id == IDOK && enabled && !IsEnabled(id)) powerReadyAt_ = Now();
  VirtualWidgets::Enable(id, enabled);
}

void SeenWidgets::SetTrackbarRange(int id, int min, int max) {
  Tick();
  VirtualWidgets::SetTrackbarRange(id, min, max);
}

void SeenWidgets::SetUpDownRange(int id, int min, int max) {
  Tick();
  VirtualWidgets::SetUpDownRange(id, min, max);
}

void SeenWidgets::RedrawDisplay() {
  Tick();
  VirtualWidgets::RedrawDisplay();
}

// The moves a step makes reach the window's controls, which show them and pass them back.
void SeenWidgets::SetCheck(int id, bool checked) {
  Tick();
  VirtualWidgets::SetCheck(id, checked);
  Echo([&](IPanelWidgets &w) { w.SetCheck(id, checked); });
}

void SeenWidgets::SetTrackbarPos(int id, int pos) {
  Tick();
  VirtualWidgets::SetTrackbarPos(id, pos);
  Echo([&](IPanelWidgets &w) { w.SetTrackbarPos(id, pos); });
}

void SeenWidgets::SetUpDownPos(int id, int pos) {
  Tick();
  VirtualWidgets::SetUpDownPos(id, pos);
  Echo([&](IPanelWidgets &w) { w.SetUpDownPos(id, pos); });
}

void SeenWidgets::SetDateTime(int id, const LocalDateTime &value) {
  Tick();
  VirtualWidgets::SetDateTime(id, value);
  Echo([&](IPanelWidgets &w) { w.SetDateTime(id, value); });
}

}  // namespace play
