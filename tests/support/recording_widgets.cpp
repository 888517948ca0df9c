// recording_widgets.cpp - the recording widgets: each call recorded, then made on the
// virtual widgets.
#include "recording_widgets.h"

#include <algorithm>
#include <cstdio>

#include "CBFSimDlg.h"

namespace simtest {
namespace {

// Stands in for the panel's controls: setters called by the panel update the maps and usually
// append a line to calls, and some then pass the call on to VirtualWidgets. The user's actions go
// the other way, changing the state first and then sending the event, so that the panel's handler
// reads the new value through the getters. Positions pass through Clamp, which returns lo if the
// limits are reversed.
int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(hi, v)); }

}  // namespace

void RecordingWidgets::ClickCheck(CBFSimDlg &panel, int id, bool on) {
  // Set directly, not through SetCheck, so the user's click leaves no entry in calls.
  checked[id] = on;
  panel.OnCommand(id);
}

void RecordingWidgets::DragTrackbar(CBFSimDlg &panel, int id, int pos) {
  // An id not seen before gets the default range 0..100, so a drag to 120 ends at 100.
  Range &r = trackbar[id];
  r.pos = Clamp(pos, r.min, r.max);
  panel.OnHScroll(id);
}

void RecordingWidgets::SpinUpDown(CBFSimDlg &panel, int id, int pos) {
  // Unlike a trackbar drag, this also refreshes the buddy's text and logs a SetUpDownPos entry.
  SetUpDownPos(id, pos);
  panel.OnVScroll(id);
}

std::vector<std::string> RecordingWidgets::CallsStartingWith(const std::string &prefix) const {
  std::vector<std::string> out;
  // The prefix is plain text: "SetText 1" also finds "SetText 12 ...", so end it with a space to
  // pick out one id.
  for (const auto &c : calls)
    if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
  return out;
}

void RecordingWidgets::SetText(int id, const char *t) {
  text[id] = t;
  calls.push_back("SetText " + std::to_string(id) + " " + t);
  VirtualWidgets::SetText(id, t);
}

void RecordingWidgets::SetPicture(int id, int pic) {
  picture[id] = pic;
  calls.push_back("SetPicture " + std::to_string(id) + " " + std::to_string(pic));
  VirtualWidgets::SetPicture(id, pic);
}

void RecordingWidgets::Enable(int id, bool on) {
  enabled[id] = on;
  calls.push_back("Enable " + std::to_string(id) + " " + (on ? "1" : "0"));
  VirtualWidgets::Enable(id, on);
}

void RecordingWidgets::SetCheck(int id, bool on) {
  checked[id] = on;
  calls.push_back("SetCheck " + std::to_string(id) + " " + (on ? "1" : "0"));
}

void RecordingWidgets::SetRange(const char *call, Range &r, int id, int min, int max) {
  r.min = min;
  r.max = max;
  // A position outside the new limits moves to the nearest one: 80 becomes 50 in 0..50. A buddy's
  // text is not refreshed here.
  r.pos = Clamp(r.pos, min, max);
  calls.push_back(std::string(call) + " " + std::to_string(id) + " " + std::to_string(min) + " " +
                  std::to_string(max));
}

void RecordingWidgets::SetTrackbarRange(int id, int min, int max) {
  SetRange("SetTrackbarRange", trackbar[id], id, min, max);
}

void RecordingWidgets::SetTrackbarPos(int id, int pos) {
  Range &r = trackbar[id];
  r.pos = Clamp(pos, r.min, r.max);
  // Logs the position asked for, while the map holds the clamped one: 150 in 0..100 is logged as
  // 150 and kept as 100.
  calls.push_back("SetTrackbarPos " + std::to_string(id) + " " + std::to_string(pos));
}

void RecordingWidgets::SetUpDownRange(int id, int min, int max) {
  SetRange("SetUpDownRange", updown[id], id, min, max);
}

void RecordingWidgets::SetUpDownBuddy(int id, int buddyId) {
  buddy[id] = buddyId;
  calls.push_back("SetUpDownBuddy " + std::to_string(id) + " " + std::to_string(buddyId));
}

void RecordingWidgets::SetUpDownPos(int id, int pos) {
  Range &r = updown[id];
  r.pos = Clamp(pos, r.min, r.max);
  // The buddy's text changes without a SetText entry; count() avoids creating a buddy entry for a
  // control that has none.
  if (buddy.count(id)) text[buddy[id]] = std::to_string(r.pos);
  calls.push_back("SetUpDownPos " + std::to_string(id) + " " + std::to_string(pos));
}

void RecordingWidgets::SetDateTime(int id, const LocalDateTime &v) {
  pickers[id] = v;
  // The entry leaves out the seconds; pickers keeps the whole value.
  char buf[64];
  std::snprintf(buf, sizeof buf, "SetDateTime %d %04d-%02d-%02d %02d:%02d", id, v.year, v.month,
                v.day, v.hour, v.minute);
  calls.push_back(buf);
}

void RecordingWidgets::StartTimer(int id, int periodMs) {
  timers[id] = periodMs;
  calls.push_back("StartTimer " + std::to_string(id) + " " + std::to_string(periodMs));
  VirtualWidgets::StartTimer(id, periodMs);
}

void RecordingWidgets::StopTimer(int id) {
  timers.erase(id);
  calls.push_back("StopTimer " + std::to_string(id));
  VirtualWidgets::StopTimer(id);
}

void RecordingWidgets::RedrawDisplay() {
  // Only counted, so redraws do not appear in calls.
  ++redraws;
  VirtualWidgets::RedrawDisplay();
}

Rect RecordingWidgets::GetControlRect(int id) {
  calls.push_back("GetControlRect " + std::to_string(id));
  return placeholder;
}

void RecordingWidgets::SetWindowIcon(int pic) {
  windowIcon = pic;
  calls.push_back("SetWindowIcon " + std::to_string(pic));
}

void RecordingWidgets::AddSystemMenuItem(int command, const char *t) {
  menuItems.emplace_back(command, t);
  calls.push_back("AddSystemMenuItem " + std::to_string(command) + " " + t);
}

int RecordingWidgets::RunLogSelectDialog(CVovororuLogSelectDlg &dialog) {
  calls.push_back("RunLogSelectDialog");
  return VirtualWidgets::RunLogSelectDialog(dialog);
}

void RecordingWidgets::ShowAbout() {
  ++abouts;
  calls.push_back("ShowAbout");
}

void RecordingWidgets::EndDialog(int result) {
  endResult = result;
  calls.push_back("EndDialog " + std::to_string(result));
}

void RecordingWidgets::SetWaitCursor(bool on) {
  // Returns to 0 once each switch-on has been matched by a switch-off.
  waitCursorDepth += on ? 1 : -1;
  if (on) ++waitCursorShown;
}

void RecordingWidgets::ShowProblem(const char *t) {
  problems.emplace_back(t);
  calls.push_back(std::string("ShowProblem ") + t);
  VirtualWidgets::ShowProblem(t);
}

void RecordingWidgets::ReportProblem(const char *summary, const char *detail) {
  // The detail is kept only here, and calls gets the summary through ShowProblem. A direct
  // ShowProblem adds no detail, so the two lists match by index only while all problems come this
  // way.
  problemDetails.emplace_back(detail);
  ShowProblem(summary);
}

}  // namespace simtest
