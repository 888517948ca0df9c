// VirtualWidgets.h - the panel's widget operations without a window, on a virtual
// millisecond clock: every control keeps its state, the four timers fall due on the
// virtual clock, and what the window would show (lamp pictures, the drawn digits) is
// recorded with the virtual time of each change. The virtual panel host drives it;
// a test's recording widgets derive from it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "IPanelWidgets.h"
#include "PanelLayout.h"

class CBFSimDlg;

namespace vhost {

constexpr int LAMP_COUNT = 16;
// Lamp control ids in face::LampNames order: group A bits 0..7, then group B bits 0..7.
inline constexpr int LAMP_CONTROLS[LAMP_COUNT] = {
    IDC_LAMP_LIGHT,  IDC_LAMP_USER,    IDC_LAMP_HEATER, IDC_LAMP_FAN,
    IDC_LAMP_FILTER, IDC_LAMP_AIR,     IDC_LAMP_SENS1,  IDC_LAMP_SENS2,
    IDC_LAMP_NIGHT,  IDC_LAMP_MORNING, IDC_LAMP_DAY,    IDC_LAMP_EVENING,
    IDC_LAMP_PAUSE,  IDC_LAMP_STOP,    IDC_LAMP_ALARM,  IDC_LAMP_SERVICE,
};
// Index 0..15 of a lamp control id; -1 for any other control.
constexpr int LampOfControl(int id) {
  for (int i = 0; i < LAMP_COUNT; ++i)
    if (LAMP_CONTROLS[i] == id) return i;
  return -1;
}

constexpr int TIMER_COUNT = 4;  // the panel's timers have the ids 1..4

// Told of what the window would show as it changes, at the widgets' virtual time.
class WidgetObserver {
 public:
  virtual ~WidgetObserver() = default;
  // A lamp (LAMP_CONTROLS order) turned lit or dark.
  virtual void LampChanged(int lamp, bool lit) = 0;
  // A redraw shows other digit bytes than the one before.
  virtual void DisplayChanged(const uint8_t digits[4]) = 0;
  // A trackbar (the temperature sliders) stands at another position.
  virtual void TrackbarMoved(int id, int pos) = 0;
};

class VirtualWidgets : public IPanelWidgets {
 public:
  VirtualWidgets();

  // The panel whose display RedrawDisplay shows.
  void Attach(const CBFSimDlg *panel) { panel_ = panel; }

  // ---- The virtual clock, milliseconds ----
  int64_t Now() const { return now_; }
  void SetNow(int64_t now) { now_ = now; }

  // ---- IPanelWidgets ----
  void SetText(int id, const char *text) override;
  void SetPicture(int id, int picture) override;
  void Enable(int id, bool enabled) override;
  void SetCheck(int id, bool checked) override;
  bool GetCheck(int id) override;
  void SetTrackbarRange(int id, int min, int max) override;
  void SetTrackbarPos(int id, int pos) override;
  int GetTrackbarPos(int id) override;
  void SetUpDownRange(int id, int min, int max) override;
  void SetUpDownBuddy(int id, int buddy) override;
  void SetUpDownPos(int id, int pos) override;
  int GetUpDownPos(int id) override;
  void SetDateTime(int id, const LocalDateTime &value) override;
  LocalDateTime GetDateTime(int id) override;
  void StartTimer(int id, int periodMs) override;
  void StopTimer(int id) override;
  void RedrawDisplay() override;
  Rect GetControlRect(int id) override;
  void SetWindowIcon(int) override {}
  void AddSystemMenuItem(int, const char *) override {}
  int RunLogSelectDialog(CVovororuLogSelectDlg &dialog) override;
  void ShowAbout() override {}
  void EndDialog(int result) override { endResult_ = result; }
  void SetWaitCursor(bool) override {}
  void ShowProblem(const char *text) override;

  // Plays the user in the log selection dialog; without one the dialog is cancelled
  // as the window's Escape would.
  std::function<int(CVovororuLogSelectDlg &)> logDialog;
  // Told of every problem the panel shows (an empty text clears it).
  std::function<void(const std::string &)> onProblem;
  // Told of the changes of lamps, display and sliders; none when null.
  WidgetObserver *observer = nullptr;

  // ---- Timers on virtual time ----
  // The earliest expiry of a running timer; INT64_MAX when none runs. Kept up to date
  // by every start, stop and expiry, so that asking costs nothing.
  int64_t NextTimerDue() const { return nextDue_; }
  // Runs the handlers of the timers that have fallen due by `to`, each as often as its
  // period has passed: in the order of their expiries, and timers due at the same
  // millisecond in the order of their ids. The clock reads each expiry's time while its
  // handler runs (a timer started there is due one period after it), and `to` after.
  void FireDueTimers(CBFSimDlg &panel, int64_t to);
  // The same with another handler of the expiries: fire(ctx, id).
  void FireDueTimers(int64_t to, void (*fire)(void *ctx, int id), void *ctx);
  // The earliest expiry of a running timer that `idle(ctx, id)` does not call idle;
  // INT64_MAX when none.
  int64_t NextBusyTimerDue(bool (*idle)(const void *ctx, int id), const void *ctx) const;
  // For each running idle timer with more than one expiry by `to`: skip(ctx, id, n) is
  // told of the n expiries passed over, and the timer stands at its last expiry by `to`,
  // which FireDueTimers then fires. Nothing for timers that are not idle.
  void SkipIdleExpiries(int64_t to, bool (*idle)(const void *ctx, int id), const void *ctx,
                        void (*skip)(void *ctx, int id, int64_t n), void *skipCtx);
  bool TimerRunning(int id) const { return id >= 1 && id <= TIMER_COUNT && timers_[id].running; }
  int TimerPeriod(int id) const { return id >= 1 && id <= TIMER_COUNT ? timers_[id].period : 0; }

  // ---- What the window shows ----
  bool IsEnabled(int id) const;
  std::string Text(int id) const;
  int Picture(int id) const;
  bool LampLit(int lamp) const { return lamps_[lamp].lit; }
  // Changes of a lamp between lit and dark since the start, and when the last two were.
  uint64_t LampChanges(int lamp) const { return lamps_[lamp].changes; }
  int64_t LampLastChange(int lamp, int back) const { return lamps_[lamp].changedAt[back & 1]; }
  // The digit bytes the last redraw showed; for each position the last lit picture
  // (point ignored) and when it was last seen, and when its point was last seen lit.
  const uint8_t *ShownDigits() const { return shown_; }
  uint8_t LastLit(int pos) const { return lastLit_[pos]; }
  int64_t LastLitAt(int pos) const { return lastLitAt_[pos]; }
  int64_t LastPointAt(int pos) const { return lastPointAt_[pos]; }
  int EndResult() const { return endResult_; }
  const std::string &Problem() const { return problem_; }
  int ProblemCount() const { return problems_; }  // problems shown with a text

 private:
  struct Control {
    std::string text;
    int picture = 0;
    bool enabled = true;
    bool checked = false;
    int min = 0, max = 100, pos = 0;
    int buddy = 0;
    LocalDateTime when{};
  };
  struct Timer {
    bool running = false;
    int period = 0;
    int64_t due = 0;
  };
  struct Lamp {
    bool lit = false;
    uint64_t changes = 0;
    int64_t changedAt[2] = {-1, -1};  // [0] the latest, [1] the one before
  };

  Control &At(int id) { return controls_[id]; }
  void UpdateNextDue();

  int64_t now_ = 0;
  const CBFSimDlg *panel_ = nullptr;
  std::map<int, Control> controls_;
  Timer timers_[TIMER_COUNT + 1];
  int64_t nextDue_ = INT64_MAX;
  Lamp lamps_[LAMP_COUNT];
  uint8_t shown_[4] = {};
  uint8_t lastLit_[4] = {};
  int64_t lastLitAt_[4] = {-1, -1, -1, -1};
  int64_t lastPointAt_[4] = {-1, -1, -1, -1};
  int endResult_ = 0;
  std::string problem_;
  int problems_ = 0;
};

}  // namespace vhost
