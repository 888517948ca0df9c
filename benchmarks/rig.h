// rig.h - what the benchmarks run on: the real front panel's logic over widgets that
// draw nothing, powered on against the real library in virtual time, or the library with
// no host callbacks at all, each in a private folder that is removed afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CBFSimDlg.h"
#include "VirtualHost.h"

namespace rig {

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

// The library at its load-time state with the virtual clock on; a panel on the virtual
// panel host's widgets, constructed on a configuration file and log folder of its own,
// initialised (its six callbacks registered) and powered on. On the virtual clock the
// firmware thread is refused, so the firmware runs only inside RunPasses, which feeds
// the tick itself: the panel's timers do not fire.
class PanelRig {
 public:
  // At `speed` (the panel's stored speed, as the runner's scenarios give it).
  explicit PanelRig(int speed = 1);
  ~PanelRig();
  PanelRig(const PanelRig &) = delete;
  PanelRig &operator=(const PanelRig &) = delete;
  CBFSimDlg &Panel() { return *panel_; }
  const std::string &Folder() const { return folder_.Path(); }

 private:
  TempFolder folder_;
  vhost::VirtualHost host_;
  std::unique_ptr<CBFSimDlg> panel_;
};

// The library at its load-time state, opened on a configuration file of its own with the
// virtual clock on and initialised, with no host callback registered.
class BareRig {
 public:
  // The clock at `speed`.
  explicit BareRig(int speed = 1);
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
// The same with the tick fed as the panel's timer feeds it: every `everyMs` virtual
// milliseconds fire(fireCtx) runs, which gives the burst of ticks (the panel's timer 1
// gives 15 every 15 ms and then redraws the display).
struct Ticks {
  int everyMs;
  void (*fire)(void *ctx);
  void *fireCtx;
};
void RunPasses(int64_t warmupMs, MorePasses more, void *ctx, const Ticks &ticks);
// The panel's burst: its timer 1 handler (15 ticks and the display's redraw).
void PanelBurst(void *panel);
// The same 15 ticks with nothing else.
void BareBurst(void *);
// Power-up and warm-up only: the firmware stands in its main loop when this returns.
void WarmUp(int64_t warmupMs = 12000);

}  // namespace rig
