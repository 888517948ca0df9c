// recording_widgets.h - the widgets of the panel's tests: the virtual panel host's
// widgets, which run the timers on the host's virtual clock, with every call recorded
// in order and the state each control would show kept in plain maps for the tests.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CVovororuLogSelectDlg.h"
#include "IDrawSurface.h"
#include "IPanelWidgets.h"
#include "VirtualWidgets.h"

class CBFSimDlg;

namespace simtest {

class RecordingWidgets : public vhost::VirtualWidgets {
 public:
  struct Range {
    int min = 0, max = 100, pos = 0;
  };

  // What the controls show.
  std::map<int, std::string> text;
  std::map<int, int> picture;
  std::map<int, bool> enabled;
  std::map<int, bool> checked;
  std::map<int, Range> trackbar;
  std::map<int, Range> updown;
  std::map<int, int> buddy;
  std::map<int, LocalDateTime> pickers;
  std::map<int, int> timers;  // running timers: id -> period as started
  Rect placeholder{10, 20, 160, 110};
  int windowIcon = 0;
  std::vector<std::pair<int, std::string>> menuItems;
  int redraws = 0;
  int abouts = 0;
  int endResult = -1;
  int waitCursorDepth = 0;
  int waitCursorShown = 0;
  std::vector<std::string> problems;        // summaries, as the title shows them
  std::vector<std::string> problemDetails;  // the whole texts that go with them
  // Every call, e.g. "SetText 1 Off", "StartTimer 3 100".
  std::vector<std::string> calls;
  // The user in the log selection dialog: logDialog (default: Cancel).

  // ---- The user's actions ----
  // Ticks or unticks a check box and sends its command.
  void ClickCheck(CBFSimDlg &panel, int id, bool on);
  // Drags a trackbar (kept inside its range) and sends the scroll event.
  void DragTrackbar(CBFSimDlg &panel, int id, int pos);
  // Clicks an up-down control to a position and sends the scroll event.
  void SpinUpDown(CBFSimDlg &panel, int id, int pos);

  bool TimerRunning(int id) const { return timers.count(id) != 0; }
  // Calls whose text starts with prefix, in order.
  std::vector<std::string> CallsStartingWith(const std::string &prefix) const;

  // ---- IPanelWidgets ----
  void SetText(int id, const char *t) override;
  void SetPicture(int id, int pic) override;
  void Enable(int id, bool on) override;
  void SetCheck(int id, bool on) override;
  bool GetCheck(int id) override { return checked[id]; }
  void SetTrackbarRange(int id, int min, int max) override;
  void SetTrackbarPos(int id, int pos) override;
  int GetTrackbarPos(int id) override { return trackbar[id].pos; }
  void SetUpDownRange(int id, int min, int max) override;
  void SetUpDownBuddy(int id, int buddyId) override;
  void SetUpDownPos(int id, int pos) override;
  int GetUpDownPos(int id) override { return updown[id].pos; }
  void SetDateTime(int id, const LocalDateTime &value) override;
  LocalDateTime GetDateTime(int id) override { return pickers[id]; }
  void StartTimer(int id, int periodMs) override;
  void StopTimer(int id) override;
  void RedrawDisplay() override;
  Rect GetControlRect(int id) override;
  void SetWindowIcon(int pic) override;
  void AddSystemMenuItem(int command, const char *t) override;
  int RunLogSelectDialog(CVovororuLogSelectDlg &dialog) override;
  void ShowAbout() override;
  void EndDialog(int result) override;
  void SetWaitCursor(bool on) override;
  void ShowProblem(const char *t) override;
  void ReportProblem(const char *summary, const char *detail) override;

 private:
  void SetRange(const char *call, Range &r, int id, int min, int max);
};

// A drawing surface that records each stroke with its pen.
class RecordingSurface : public IDrawSurface {
 public:
  struct Stroke {
    Pen pen;
    int x0, y0, x1, y1;
  };
  std::vector<Stroke> strokes;

  void SelectPen(const Pen &pen) override { pen_ = pen; }
  void MoveTo(int x, int y) override {
    x_ = x;
    y_ = y;
  }
  void LineTo(int x, int y) override {
    strokes.push_back({pen_, x_, y_, x, y});
    x_ = x;
    y_ = y;
  }

 private:
  Pen pen_{};
  int x_ = 0, y_ = 0;
};

}  // namespace simtest
