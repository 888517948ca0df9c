// rig.h - what the benchmarks run on: the real front panel's logic over widgets that
// draw nothing, powered on against the real library in virtual time, or the library with
// no host callbacks at all, each in a private folder that is removed afterwards.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "CBFSimDlg.h"
#include "IPanelWidgets.h"

namespace rig {

// Widgets that keep the values the panel reads back (trackbars, up-downs, pickers, check
// boxes) and draw nothing; timers never fire.
class NullWidgets : public IPanelWidgets {
 public:
  void SetText(int, const char *) override {}
  void SetPicture(int, int) override {}
  void Enable(int, bool) override {}
  void SetCheck(int id, bool checked) override { checks_[id] = checked; }
  bool GetCheck(int id) override { return checks_[id]; }
  void SetTrackbarRange(int id, int min, int max) override;
  void SetTrackbarPos(int id, int pos) override;
  int GetTrackbarPos(int id) override { return trackbars_[id].pos; }
  void SetUpDownRange(int id, int min, int max) override;
  void SetUpDownBuddy(int, int) override {}
  void SetUpDownPos(int id, int pos) override;
  int GetUpDownPos(int id) override { return updowns_[id].pos; }
  void SetDateTime(int id, const LocalDateTime &value) override { pickers_[id] = value; }
  LocalDateTime GetDateTime(int id) override { return pickers_[id]; }
  void StartTimer(int, int) override {}
  void StopTimer(int) override {}
  void RedrawDisplay() override {}
  Rect GetControlRect(int) override { return Rect{10, 20, 160, 110}; }
  void SetWindowIcon(int) override {}
  void AddSystemMenuItem(int, const char *) override {}
  int RunLogSelectDialog(CVovororuLogSelectDlg &) override { return 2; }
  void ShowAbout() override {}
  void EndDialog(int) override {}
  void SetWaitCursor(bool) override {}
  void ShowProblem(const char *) override {}

 private:
  struct Range {
    int min = 0, max = 100, pos = 0;
  };
  static int Clamp(const Range &r, int pos);
  std::map<int, bool> checks_;
  std::map<int, Range> trackbars_;
  std::map<int, Range> updowns_;
  std::map<int, LocalDateTime> pickers_;
};

// A private temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;
  const std::string &Path() const { return path_; }

 private:
  std::string path_;
};

// Seconds since 1970 UTC of 25 February 2013, 12:00 local time: where every rig's virtual
// clock starts.
int64_t StartSeconds();

// The library at its load-time state with the virtual clock on; a panel constructed on
// a configuration file and log folder of its own, initialised (its six callbacks
// registered) and powered on. On the virtual clock the firmware thread is refused, so
// the firmware runs only inside RunPasses.
class PanelRig {
 public:
  PanelRig();
  ~PanelRig();
  PanelRig(const PanelRig &) = delete;
  PanelRig &operator=(const PanelRig &) = delete;
  CBFSimDlg &Panel() { return *panel_; }
  const std::string &Folder() const { return folder_.Path(); }

 private:
  TempFolder folder_;
  NullWidgets widgets_;
  std::unique_ptr<CBFSimDlg> panel_;
};

// The library at its load-time state, opened on a configuration file of its own with the
// virtual clock on and initialised, with no host callback registered.
class BareRig {
 public:
  BareRig();
  ~BareRig();
  BareRig(const BareRig &) = delete;
  BareRig &operator=(const BareRig &) = delete;

 private:
  TempFolder folder_;
};

// Runs the firmware's main program from power-up in virtual time, one timer tick per
// virtual millisecond as at speed 1. After `warmupMs` every millisecond (which is one
// main-loop pass) asks more(ctx); the run ends at the end of the pass after the first
// false. A warm-up of 12 s passes the start-up animation, the startup mode and the first
// readings of both sensors.
using MorePasses = bool (*)(void *ctx);
void RunPasses(int64_t warmupMs, MorePasses more, void *ctx);
// Power-up and warm-up only: the firmware stands in its main loop when this returns.
void WarmUp(int64_t warmupMs = 12000);

}  // namespace rig
