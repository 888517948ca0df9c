// PanelWindow.h - the front panel window (dialog 102): the panel's widget operations on
// real widgets, its commands, scrolls, timers and paints forwarded to the panel's logic.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "ChartWindow.h"
#include "DialogForm.h"
#include "IPanelWidgets.h"
#include "LampTrack.h"

class CBFSimDlg;

namespace qtwin {

class DisplayAccess;
class ScenarioTools;
class StatusLine;

class PanelWindow : public QDialog, public IPanelWidgets {
  Q_OBJECT

 public:
  explicit PanelWindow(QWidget *parent = nullptr);
  ~PanelWindow() override;

  // Builds the controls (with the process's locale in effect now), binds the panel and
  // runs its initialisation; the window is not shown yet.
  void Bind(CBFSimDlg &panel);
  // Binds and shows the window without a modal loop of its own.
  void Open(CBFSimDlg &panel);
  // Binds and runs the window modally until the panel ends the dialog; unbinds before it
  // returns the dialog's result.
  int RunModal(CBFSimDlg &panel);
  // Stops the panel's timers and forgets it: nothing reaches the panel afterwards.
  void Unbind();

  // ---- What the window shows, for tests and tools ----
  CBFSimDlg *Panel() const { return panel_; }
  QWidget *Control(int id) const { return form_.Widget(id); }
  // The picture a lamp shows now; 0 for a control without one.
  int PictureShown(int id) const;
  // The display's area in client pixels, every stroke's pen included.
  QRect DisplayRect() const;
  bool TimerRunning(int id) const { return timers_.count(id) != 0; }
  // The chart of the day ("Chart..." in the context menu), fed from binding on; opened
  // where it was last, or beside the panel, inside the screen.
  ChartWindow *OpenChart();
  ChartHost &Chart() { return chart_; }
  // Display repaints requested after timer-1 expiries (unchanged digits request none).
  int DisplayRepaints() const { return displayRepaints_; }
  // The element that carries the display's text for accessibility clients.
  DisplayAccess *DisplayElement() const { return displayAccess_; }
  // The problems shown in the title, in whole sentences with their remedies, one line
  // each: the status line, stderr and the about box show them so.
  const QString &ProblemDetail() const { return problemDetail_; }
  // The status line below the panel's dialog area, and what it shows now.
  StatusLine *Status() const { return status_; }
  QString StatusText() const;
  // A passing message of the window itself in the status line (a refused date); "" none.
  void SetNote(const QString &note);

  // ---- The beeper ----
  // The cue shows while the device's beeper sounds; with the sound switched on (the
  // context menu, kept in the settings) each beep also rings the desktop's bell.
  bool BeepShown() const;
  bool BeepSound() const { return beepSound_; }
  void SetBeepSound(bool on);
  int BeepSounds() const { return beepSounds_; }

  // Opens a folder or file with the desktop's program for it ("Open log folder", "Show
  // the current log"); tests replace it. True when a program took it.
  std::function<bool(const QUrl &)> openUrl;
  void OpenLogFolder();
  void ShowCurrentLog();

  // ---- Scenarios: recording what the user does, playing a scenario ----
  // Every widget call of the panel that changes what the window shows is passed on to
  // `tap` as well (null: to nothing).
  void SetTap(IPanelWidgets *tap) { tap_ = tap; }
  // Refuses the user's own input to the device (while a scenario plays): clicks, drags
  // and keys on the controls; Escape and the close box call onEscape instead.
  void LockInput(bool locked);
  bool InputLocked() const { return locked_; }
  std::function<void()> onEscape;
  // What the window is doing besides the panel: a word or two in the title before the
  // caption ("Recording"), the whole of it in the status line; "" none.
  void SetMode(const QString &title, const QString &status);
  // The recorder and the player's menu entries; made on binding.
  ScenarioTools *Scenarios() const { return scenarios_.get(); }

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
  void SetWindowIcon(int picture) override;
  void AddSystemMenuItem(int command, const char *text) override;
  int RunLogSelectDialog(CVovororuLogSelectDlg &dialog) override;
  void ShowAbout() override;
  void EndDialog(int result) override;
  void SetWaitCursor(bool on) override;
  void ShowProblem(const char *text) override;
  void ReportProblem(const char *summary, const char *detail) override;
  void ExplainProblems(const char *inFull) override;
  bool ServesEventsWhileWaiting() const override { return true; }

  // The window's close box (and reject()): the close command.
  void reject() override;

  // How the user asked to close: "Close", Escape, the window's close box.
  enum class CloseBy { Button, Escape, CloseBox };
  // The close command, after asking where something would be lost: a recording not
  // saved (save, discard, cancel) and, for Escape, a device that is on.
  void RequestClose(CloseBy how);
  // Closes now, as "Close" does, without asking: the open dialogs are cancelled first
  // (SIGTERM, SIGHUP). An unsaved recording is kept in the log folder.
  void CloseBySignal(int signo);
  // The signal that closed the window; 0 when none did.
  int ClosingBySignal() const { return closedBySignal_; }

 protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void timerEvent(QTimerEvent *event) override;
  // The system menu's item, where the window manager has no system menu of ours.
  void contextMenuEvent(QContextMenuEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  // Escape: the close command; F1 to F12 hold the device's keys while they are held.
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void changeEvent(QEvent *event) override;
  bool event(QEvent *event) override;

 private:
  void Wire();
  // Accessible names of every control and the display's element.
  void NameForAccessibility();
  // Each lamp's state in words ("lit", "dark", "blinking") as its accessible description.
  void RefreshLampStates();
  void UpdateTitle();
  void UpdateStatus();
  void PickerRefused(int id, const QString &refused);
  // A "Set" or "On" right after a date or time was refused waits for a second press.
  bool RefusalHoldsCommand(int id);
  void HoldKeyFromKeyboard(int id, bool down);
  // After each tick batch: the beeper pin, which toggles every tick while it sounds.
  void SampleBeeper();
  void ShowBeeping(bool on);
  // The panel where the settings last had it, inside the screen; the places saved.
  void RestorePlace();
  void PlaceChart(ChartWindow &chart);
  void SavePlaces();
  void SaveChartPlace();
  // The window's height: the panel's dialog area and the status line's text below it.
  void FitToStatus();

  QString caption_;
  DialogForm form_;
  CBFSimDlg *panel_ = nullptr;
  bool built_ = false;
  std::map<int, int> timers_;  // panel timer id -> toolkit timer id
  std::map<int, int> pictures_;
  std::map<int, LocalDateTime> pickerValues_;
  std::vector<std::pair<int, QString>> menuItems_;
  uint8_t drawnDigits_[8] = {};
  int displayRepaints_ = 0;
  int waitCursors_ = 0;
  DisplayAccess *displayAccess_ = nullptr;
  // Each lamp's changes between lit and dark (ms on lampClock_) and the state in words
  // shown now.
  struct LampChanges {
    chart::LampTrack track;
    QString word;
  };
  std::map<int, LampChanges> lampChanges_;
  QElapsedTimer lampClock_;
  QString problemDetail_;
  QStringList printedProblems_;
  StatusLine *status_ = nullptr;
  QString modeStatus_, note_;
  ChartHost chart_;
  IPanelWidgets *tap_ = nullptr;
  bool locked_ = false;
  QString modeTitle_, problem_;
  std::unique_ptr<ScenarioTools> scenarios_;
  int closedBySignal_ = 0;
  int refusedPicker_ = 0;  // a picker whose typed text was refused, until corrected
  bool refusalPending_ = false;
  // Where the panel was put or first shown; its place is saved when it moved from there.
  QPoint placedAt_;
  bool placed_ = false;
  int keyHeldFromKeyboard_ = 0;
  bool beeping_ = false, beeperHighBefore_ = false, beepSound_ = false;
  int beepSounds_ = 0;
};

}  // namespace qtwin
