// VirtualHost.cpp - the virtual clocks, the timers' order and the virtual runs.
#include "VirtualHost.h"

#include <algorithm>

#include "CBFSimDlg.h"
#include "PanelLayout.h"
#include "fwcore.h"

namespace vhost {
namespace {

void SetLibrarySeconds(int64_t seconds) {
  fwcore_UseVirtualClock(static_cast<uint32_t>(seconds), static_cast<int32_t>(seconds >> 32));
}

}  // namespace

VirtualHost::VirtualHost() : VirtualHost(std::make_unique<VirtualWidgets>()) {}

VirtualHost::VirtualHost(std::unique_ptr<VirtualWidgets> widgets) : w_(std::move(widgets)) {}

VirtualHost::~VirtualHost() = default;

void VirtualHost::Restart() {
  w_->SetNow(0);
  panel_ = nullptr;
  clockOn_ = false;
  libStartMs_ = libMs_ = runStartLib_ = 0;
}

void VirtualHost::StartLibraryClock(int64_t seconds) {
  SetLibrarySeconds(seconds);
  libMs_ = seconds * 1000;
  libStartMs_ = libMs_ - Now();
  clockOn_ = true;
}

void VirtualHost::SyncLibraryClock() {
  if (!clockOn_) return;
  const int64_t seconds = (libStartMs_ + Now()) / 1000;
  if (seconds * 1000 <= libMs_) return;
  SetLibrarySeconds(seconds);
  libMs_ = seconds * 1000;
}

void VirtualHost::Attach(CBFSimDlg *panel) {
  panel_ = panel;
  w_->Attach(panel);
}

namespace {

bool PanelIdleTimer(const void *panel, int id) {
  return static_cast<const CBFSimDlg *>(panel)->IdleTimer(id);
}
void PanelSkipExpiries(void *panel, int id, int64_t n) {
  static_cast<CBFSimDlg *>(panel)->SkipExpiries(id, n);
}

}  // namespace

int64_t VirtualHost::NextBusyTimerDue() const {
  if (panel_ == nullptr) return w_->NextTimerDue();
  return w_->NextBusyTimerDue(&PanelIdleTimer, panel_);
}

void VirtualHost::SkipIdleExpiries(int64_t to) {
  const int64_t horizon = std::min(to, NextBusyTimerDue());
  w_->SkipIdleExpiries(horizon, &PanelIdleTimer, panel_, &PanelSkipExpiries, panel_);
}

void VirtualHost::AdvanceTo(int64_t to) {
  for (;;) {
    if (panel_ != nullptr) SkipIdleExpiries(to);
    w_->SetNow(std::max(Now(), std::min(w_->NextTimerDue(), to)));
    SyncLibraryClock();
    if (panel_ != nullptr) w_->FireDueTimers(*panel_, Now());
    if (Now() >= to) return;
  }
}

bool VirtualHost::Power() {
  panel_->OnCommand(IDOK);
  return panel_->Running();
}

bool VirtualHost::Run(Driver &driver) {
  driver_ = &driver;
  runStartNow_ = Now();
  runStartLib_ = libMs_;
  wake_ = driver.NextWake(runStartNow_);
  quietUntil_ = INT64_MIN;  // the first millisecond looks at the timers
  ending_ = false;
  const int ran = fwcore_RunVirtual(&StepCallback, reinterpret_cast<intptr_t>(this));
  driver_ = nullptr;
  return ran == 1;
}

int VirtualHost::StepCallback(intptr_t ctx, int64_t elapsed) {
  auto *host = reinterpret_cast<VirtualHost *>(ctx);
  const int64_t now = host->runStartNow_ + elapsed;
  host->w_->SetNow(now);
  host->libMs_ = host->runStartLib_ + elapsed;
  if (now < host->quietUntil_) return 0;
  return host->OnVirtualMs(now);
}

// The millisecond `now` of the run, once it reaches the next timer expiry or the driver's
// wake: nothing but the clocks before (the timers change only in the work done here, so
// the earlier of the two holds until the next call); nothing at all once the run is to
// end (in the window the panel stops its timers and waits inside fwcore_Stop until the
// firmware's pass ends).
int VirtualHost::OnVirtualMs(int64_t now) {
  if (ending_) return 1;
  if (now < wake_ && now < w_->NextTimerDue()) {
    quietUntil_ = std::min(wake_, w_->NextTimerDue());
    return 0;
  }
  if (driver_->BeforeTimers(now)) {
    ending_ = true;
    quietUntil_ = INT64_MIN;
    return 1;
  }
  w_->FireDueTimers(*panel_, now);
  if (driver_->AfterTimers(now)) {
    ending_ = true;
    quietUntil_ = INT64_MIN;
    return 1;
  }
  wake_ = driver_->NextWake(now);
  quietUntil_ = std::min(wake_, w_->NextTimerDue());
  return 0;
}

}  // namespace vhost
