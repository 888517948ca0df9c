// IPanelWidgets.h - the widget operations the panel's logic uses, naming controls,
// pictures and timers by their numeric ids (PanelLayout.h). The Qt window implements
// them with real widgets, the tests with a recorder, the runner on virtual time.
// Every operation is called on the GUI thread.
#pragma once

#include <string>

class CVovororuLogSelectDlg;

// A rectangle in the panel's client pixels.
struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// A local calendar date and time as a picker holds it (month 1..12).
struct LocalDateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const LocalDateTime &) const = default;
};

class IPanelWidgets {
 public:
  virtual ~IPanelWidgets() = default;

  // Replaces a control's text: button caption, static text or buddy.
  virtual void SetText(int id, const char *text) = 0;
  // Shows picture 128..133 in a picture (lamp) control.
  virtual void SetPicture(int id, int picture) = 0;
  // Enables or disables a control.
  virtual void Enable(int id, bool enabled) = 0;
  // Ticks or unticks a check box.
  virtual void SetCheck(int id, bool checked) = 0;
  // Whether a check box is ticked.
  virtual bool GetCheck(int id) = 0;
  // Sets a trackbar's range; its position is kept inside it.
  virtual void SetTrackbarRange(int id, int min, int max) = 0;
  // Moves a trackbar, kept inside its range.
  virtual void SetTrackbarPos(int id, int pos) = 0;
  // A trackbar's position.
  virtual int GetTrackbarPos(int id) = 0;
  // Sets an up-down control's range; its position is kept inside it.
  virtual void SetUpDownRange(int id, int min, int max) = 0;
  // Makes control `buddy` show the up-down's position from now on.
  virtual void SetUpDownBuddy(int id, int buddy) = 0;
  // Sets an up-down control's position, kept inside its range; the buddy shows it.
  virtual void SetUpDownPos(int id, int pos) = 0;
  // An up-down control's position.
  virtual int GetUpDownPos(int id) = 0;
  // Puts a local date and time into a date or time picker.
  virtual void SetDateTime(int id, const LocalDateTime &value) = 0;
  // A picker's local date and time (a date picker's date, a time picker's time count).
  virtual LocalDateTime GetDateTime(int id) = 0;
  // Starts timer `id` with a period in milliseconds; a running timer restarts with it.
  virtual void StartTimer(int id, int periodMs) = 0;
  // Stops timer `id` (nothing when it is not running).
  virtual void StopTimer(int id) = 0;
  // Has the display drawn now (the binding calls the panel's OnPaint with a surface).
  virtual void RedrawDisplay() = 0;
  // A control's rectangle in client pixels (the display's placeholder).
  virtual Rect GetControlRect(int id) = 0;
  // Uses picture 128 (or another) as the window's large and small icon.
  virtual void SetWindowIcon(int picture) = 0;
  // Appends a separator and an item sending `command` to the system menu, where the
  // window has one.
  virtual void AddSystemMenuItem(int command, const char *text) = 0;
  // Runs the log selection dialog (dialog 129) modally: shows its boxes as the dialog
  // holds them, stores the user's ticks back with SetCheck; returns 1 (OK) or 2 (Cancel).
  virtual int RunLogSelectDialog(CVovororuLogSelectDlg &dialog) = 0;
  // Shows the about box (dialog 100) modally.
  virtual void ShowAbout() = 0;
  // Ends the panel's modal run with this result.
  virtual void EndDialog(int result) = 0;
  // Shows (true) or removes (false) the wait cursor.
  virtual void SetWaitCursor(bool on) = 0;
  // Shows a failure in the window title or a status line, without a dialog; "" clears it.
  virtual void ShowProblem(const char *text) = 0;

  // ---- With defaults, for bindings that need no more ----
  // Shows the failures in a few words that lead with what failed (`summary`, "" clears
  // it) and keeps the whole text with paths (`detail`, one line per failure, the latest
  // first) where the user can read it in full. The default shows the latest failure's
  // whole line, as a binding without a title to keep short wants.
  virtual void ReportProblem(const char * /*summary*/, const char *detail) {
    const std::string text(detail);
    ShowProblem(text.substr(0, text.find('\n')).c_str());
  }
  // The same failures as whole sentences, each with what to do about it, one line per
  // failure ("" when none is left), for a binding with room to show them in full; right
  // after every ReportProblem. The default shows nothing more.
  virtual void ExplainProblems(const char * /*inFull*/) {}
  // Whether the binding goes on serving the user's events and the timers while the panel
  // waits for the firmware thread to end. When true the panel waits on a thread of its
  // own and polls it with a timer; otherwise it waits inside the command, as a binding
  // on virtual time needs.
  virtual bool ServesEventsWhileWaiting() const { return false; }
};
