// VirtualHost.h - the front panel driven in repeatable virtual time, as the headless
// runner, the panel's tests, the reliability rig and the benchmarks drive it.
//
// The host owns the widgets (VirtualWidgets, or a subclass that records) and the
// virtual millisecond clock they read. While the panel is off, AdvanceTo moves the clock
// from one timer expiry to the next and lets the library's clock follow; while it is
// on, Run runs the firmware's main program on the calling thread inside
// fwcore_RunVirtual, where every virtual millisecond moves both clocks by one.
//
// Within one virtual millisecond the order is always:
//   1. the clocks move on (the host's clock, and the library's inside a run);
//   2. the panel's timers that have fallen due fire, in the order of their expiries and,
//      at the same millisecond, of their ids (timer 1 feeds the firmware's tick);
//   3. the driver's own work for that millisecond (steps, actions, checks).
// A millisecond in which no timer falls due and the driver has asked for no attention
// (Driver::NextWake) costs the two clock stores and nothing else.
//
// The power command stops the library, so it is made between runs (Power), as the
// window's thread makes it between ticks.
#pragma once

#include <cstdint>
#include <memory>

#include "VirtualWidgets.h"

class CBFSimDlg;

namespace vhost {

// A virtual run's user: what happens in a millisecond after the timers.
class Driver {
 public:
  virtual ~Driver() = default;
  // Before the timers of the millisecond `now`; true ends the run without firing them.
  virtual bool BeforeTimers(int64_t now) {
    (void)now;
    return false;
  }
  // After the timers of `now`; true ends the run at the end of the firmware's pass
  // (the milliseconds that pass until then run nothing).
  virtual bool AfterTimers(int64_t now) = 0;
  // The next millisecond that needs BeforeTimers and AfterTimers even when no timer
  // falls due in it; asked as the run begins and after every AfterTimers. The default:
  // every millisecond.
  virtual int64_t NextWake(int64_t now) const { return now + 1; }
};

class VirtualHost {
 public:
  VirtualHost();
  explicit VirtualHost(std::unique_ptr<VirtualWidgets> widgets);
  ~VirtualHost();
  VirtualHost(const VirtualHost &) = delete;
  VirtualHost &operator=(const VirtualHost &) = delete;

  VirtualWidgets &Widgets() { return *w_; }
  const VirtualWidgets &Widgets() const { return *w_; }
  // Milliseconds of virtual time since the host began.
  int64_t Now() const { return w_->Now(); }

  // As a new program begins: the clock at 0, the library's clock no longer followed
  // (the widgets are the caller's to renew).
  void Restart();

  // ---- The library's clock ----
  // Puts the library's wall clock on virtual time at `seconds` since 1970 UTC, where
  // the host's clock stands now; from then on it follows the host's clock.
  void StartLibraryClock(int64_t seconds);
  // Where the library's virtual wall clock stands, milliseconds since 1970 UTC.
  int64_t LibraryMs() const { return libMs_; }
  // While the device is off the library's clock follows the host's in whole seconds,
  // the only steps fwcore_UseVirtualClock can make; it never goes back. Nothing before
  // StartLibraryClock.
  void SyncLibraryClock();

  // ---- The panel ----
  // The panel the timers fire on and the widgets redraw; the caller owns it.
  void Attach(CBFSimDlg *panel);
  CBFSimDlg *Panel() const { return panel_; }

  // With the panel off: moves the clock to `to`, stopping at every timer expiry on the
  // way, where the library's clock follows and the due timers fire; of the expiries of a
  // timer the panel calls idle (CBFSimDlg::IdleTimer) only the last before the next
  // other expiry (or `to`) fires, the others are skipped.
  void AdvanceTo(int64_t to);
  // With the panel off: the next expiry of a timer that is not idle; INT64_MAX for none.
  int64_t NextBusyTimerDue() const;
  // The power command (the library's clock as it stands); true when the panel is on.
  bool Power();
  // With the panel on: runs the firmware until the driver ends the run. False when the
  // library refused to run in virtual time.
  bool Run(Driver &driver);

 private:
  static int StepCallback(intptr_t ctx, int64_t elapsed);
  // Skips the idle timers' expiries up to the next other expiry or `to`.
  void SkipIdleExpiries(int64_t to);
  [[gnu::noinline]] int OnVirtualMs(int64_t now);

  std::unique_ptr<VirtualWidgets> w_;
  CBFSimDlg *panel_ = nullptr;
  bool clockOn_ = false;
  // The library's clock at host time 0, where it stands, and where it stood when the
  // running virtual run began.
  int64_t libStartMs_ = 0, libMs_ = 0, runStartLib_ = 0;
  // During a run: its start on the host's clock, its driver, the next millisecond the
  // driver asked for, and whether it asked to end.
  int64_t runStartNow_ = 0, wake_ = 0;
  // Before this millisecond of the run neither a timer nor the driver needs a look.
  int64_t quietUntil_ = INT64_MIN;
  Driver *driver_ = nullptr;
  bool ending_ = false;
};

}  // namespace vhost
