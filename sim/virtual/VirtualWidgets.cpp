// VirtualWidgets.cpp - control state, virtual-time timers and the recording of what the
// window would show.
#include "VirtualWidgets.h"

#include <climits>
#include <cstring>

#include "CBFSimDlg.h"
#include "DeviceFace.h"
#include "PanelLayout.h"

namespace vhost {

namespace {

// Dialog units to pixels with the dialog font's base units (6 x 13 pixels per 4 x 8
// units), rounded as a dialog template is converted; the window lays out the same way.
int MulDivRound(int a, int b, int c) {
  // Half the divisor is added to the magnitude, so halves round away from zero: 5 horizontal units
  // give 30 / 4 = 7.5, hence 8, and -5 gives -8.
  const long long p = static_cast<long long>(a) * b;
  return static_cast<int>(p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c));
}
int DluX(int units) { return MulDivRound(units, 6, 4); }
int DluY(int units) { return MulDivRound(units, 13, 8); }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// Every control starts as the layout gives it: texts, and each lamp its lit picture.
VirtualWidgets::VirtualWidgets() {
  for (int i = 0; i < layout::PANEL.count; ++i) {
    const layout::Control &c = layout::PANEL.controls[i];
    // Controls with the id -1 would all share one map entry and overwrite each other there.
    if (c.id == -1) continue;
    Control &control = At(c.id);
    control.text = c.text != nullptr ? c.text : "";
    control.picture = c.picture;
    const int lamp = LampOfControl(c.id);
    // Set directly rather than through SetPicture, so the starting picture does not count as a
    // change and changedAt stays at -1.
    if (lamp >= 0) lamps_[lamp].lit = c.picture != 0 && c.picture != PIC_OFF;
  }
}

void VirtualWidgets::SetText(int id, const char *text) {
  At(id).text = text != nullptr ? text : "";
}

void VirtualWidgets::SetPicture(int id, int picture) {
  At(id).picture = picture;
  const int lamp = LampOfControl(id);
  if (lamp < 0) return;
  Lamp &l = lamps_[lamp];
  // Swapping one lit picture for another is no lamp change; only crossing to or from PIC_OFF
  // counts.
  const bool lit = picture != PIC_OFF;
  if (lit == l.lit) return;
  l.lit = lit;
  ++l.changes;
  // The older stamp must move first: changes at 100 and then 250 leave {250, 100}.
  l.changedAt[1] = l.changedAt[0];
  l.changedAt[0] = now_;
  if (observer != nullptr) observer->LampChanged(lamp, lit);
}

void VirtualWidgets::Enable(int id, bool enabled) { At(id).enabled = enabled; }
void VirtualWidgets::SetCheck(int id, bool checked) { At(id).checked = checked; }
bool VirtualWidgets::GetCheck(int id) { return At(id).checked; }

void VirtualWidgets::SetTrackbarRange(int id, int min, int max) {
  Control &c = At(id);
  c.min = min;
  c.max = max;
  // Narrowing the range can move the position, 80 becoming 50 under 0..50, and the observer is not
  // told of it.
  c.pos = Clamp(c.pos, min, max);
}

void VirtualWidgets::SetTrackbarPos(int id, int pos) {
  Control &c = At(id);
  const int before = c.pos;
  c.pos = Clamp(pos, c.min, c.max);
  // Compared after clamping, so pushing a slider beyond the end where it already stands is no
  // move.
  if (observer != nullptr && c.pos != before) observer->TrackbarMoved(id, c.pos);
}

int VirtualWidgets::GetTrackbarPos(int id) { return At(id).pos; }

void VirtualWidgets::SetUpDownRange(int id, int min, int max) { SetTrackbarRange(id, min, max); }

void VirtualWidgets::SetUpDownBuddy(int id, int buddy) { At(id).buddy = buddy; }

void VirtualWidgets::SetUpDownPos(int id, int pos) {
  Control &c = At(id);
  c.pos = Clamp(pos, c.min, c.max);
  // The buddy shows the clamped number: 120 in a range of 0..100 writes "100". Buddy 0 means none.
  if (c.buddy != 0) At(c.buddy).text = std::to_string(c.pos);
}

int VirtualWidgets::GetUpDownPos(int id) { return At(id).pos; }

void VirtualWidgets::SetDateTime(int id, const LocalDateTime &value) { At(id).when = value; }
LocalDateTime VirtualWidgets::GetDateTime(int id) { return At(id).when; }

// A running timer restarts with the new period; the first expiry is one period from now.
void VirtualWidgets::StartTimer(int id, int periodMs) {
  if (id < 1 || id > TIMER_COUNT) return;
  Timer &t = timers_[id];
  t.running = true;
  // With a period of 0 the due time would never advance and FireDueTimers would loop forever.
  t.period = periodMs < 1 ? 1 : periodMs;
  t.due = now_ + t.period;
  UpdateNextDue();
}

void VirtualWidgets::StopTimer(int id) {
  if (id < 1 || id > TIMER_COUNT) return;
  timers_[id].running = false;
  UpdateNextDue();
}

void VirtualWidgets::UpdateNextDue() {
  int64_t next = INT64_MAX;
  for (int id = 1; id <= TIMER_COUNT; ++id)
    if (timers_[id].running && timers_[id].due < next) next = timers_[id].due;
  nextDue_ = next;
}

void VirtualWidgets::FireDueTimers(CBFSimDlg &panel, int64_t to) {
  FireDueTimers(
      to, [](void *ctx, int id) { static_cast<CBFSimDlg *>(ctx)->OnTimer(id); }, &panel);
}

void VirtualWidgets::FireDueTimers(int64_t to, void (*fire)(void *ctx, int id), void *ctx) {
  // nextDue_ is read afresh in each round, so timers that a handler starts or stops count at once.
  // With periods 10 and 25 started at 0 and `to` at 30, the expiries come at 10, 20, 25 and 30.
  while (nextDue_ <= to) {
    // Searching upwards from 1 gives the lowest id when several timers are due together.
    int id = 1;
    while (!timers_[id].running || timers_[id].due != nextDue_) ++id;
    Timer &t = timers_[id];
    now_ = t.due;
    // Counted from the old due time, so the period does not drift, and done before the handler, so
    // that a StopTimer or StartTimer made there has the last word.
    t.due += t.period;
    UpdateNextDue();
    fire(ctx, id);
  }
  now_ = to;
}

int64_t VirtualWidgets::NextBusyTimerDue(bool (*idle)(const void *, int), const void *ctx) const {
  int64_t next = INT64_MAX;
  for (int id = 1; id <= TIMER_COUNT; ++id)
    if (timers_[id].running && timers_[id].due < next && !idle(ctx, id)) next = timers_[id].due;
  return next;
}

void VirtualWidgets::SkipIdleExpiries(int64_t to, bool (*idle)(const void *, int), const void *ctx,
                                      void (*skip)(void *, int, int64_t), void *skipCtx) {
  bool moved = false;
  for (int id = 1; id <= TIMER_COUNT; ++id) {
    Timer &t = timers_[id];
    if (!t.running || t.due > to || !idle(ctx, id)) continue;
    const int64_t passed = (to - t.due) / t.period;  // expiries before the last one
    if (passed == 0) continue;
    skip(skipCtx, id, passed);
    t.due += passed * t.period;
    moved = true;
  }
  if (moved) UpdateNextDue();
}

// The window repaints the display after each timer-1 expiry; what it would paint is kept,
// with the moments each position was last seen lit, for judging blinking text.
void VirtualWidgets::RedrawDisplay() {
  if (panel_ == nullptr) return;
  const uint8_t *d = panel_->Display().Digits();
  // Must be compared before the loop below overwrites shown_.
  const bool changed = observer != nullptr && std::memcmp(shown_, d, sizeof shown_) != 0;
  for (int p = 0; p < 4; ++p) {
    shown_[p] = d[p];
    // A position showing nothing but its point counts as dark here; the point has its own stamp.
    const uint8_t picture = d[p] & static_cast<uint8_t>(~face::SEG_POINT);
    if (picture != 0) {
      lastLit_[p] = picture;
      lastLitAt_[p] = now_;
    }
    if (d[p] & face::SEG_POINT) lastPointAt_[p] = now_;
  }
  if (changed) observer->DisplayChanged(shown_);
}

Rect VirtualWidgets::GetControlRect(int id) {
  for (int i = 0; i < layout::PANEL.count; ++i) {
    const layout::Control &c = layout::PANEL.controls[i];
    if (c.id != id) continue;
    const int x = DluX(c.x), y = DluY(c.y);
    // Width and height are converted on their own, not as edges: x = 1 and w = 1 give a right edge
    // of 2 + 2 = 4, whereas DluX(2) is 3.
    return Rect{x, y, x + DluX(c.w), y + DluY(c.h)};
  }
  return Rect{};
}

int VirtualWidgets::RunLogSelectDialog(CVovororuLogSelectDlg &dialog) {
  return logDialog ? logDialog(dialog) : IDCANCEL;
}

void VirtualWidgets::ShowProblem(const char *text) {
  problem_ = text != nullptr ? text : "";
  if (!problem_.empty()) ++problems_;
  if (onProblem) onProblem(problem_);
}

bool VirtualWidgets::IsEnabled(int id) const {
  // Looked up with find, since operator[] would add an entry; an unknown id reads as a fresh
  // control would.
  const auto found = controls_.find(id);
  return found == controls_.end() || found->second.enabled;
}

std::string VirtualWidgets::Text(int id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? "" : found->second.text;
}

int VirtualWidgets::Picture(int id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? 0 : found->second.picture;
}

}  // namespace vhost
