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

void VirtualHost::AdvanceTo(int64_t to) {
  for (;;) {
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
  ending_ = false;
  const int ran = fwcore_RunVirtual(&StepCallback, reinterpret_cast<intptr_t>(this));
  driver_ = nullptr;
  return ran == 1;
}

int VirtualHost::StepCallback(intptr_t ctx, int64_t elapsed) {
  return reinterpret_cast<VirtualHost *>(ctx)->OnVirtualMs(elapsed);
}

// The millisecond `elapsed` of the run: nothing but the clocks unless a timer falls due
// or the driver asked for it; nothing at all once the run is to end (in the window the
// panel stops its timers and waits inside fwcore_Stop until the firmware's pass ends).
int VirtualHost::OnVirtualMs(int64_t elapsed) {
  const int64_t now = runStartNow_ + elapsed;
  w_->SetNow(now);
  libMs_ = runStartLib_ + elapsed;
  if (ending_) return 1;
  if (now < wake_ && now < w_->NextTimerDue()) return 0;
  if (driver_->BeforeTimers(now)) {
    ending_ = true;
    return 1;
  }
  w_->FireDueTimers(*panel_, now);
  if (driver_->AfterTimers(now)) {
    ending_ = true;
    return 1;
  }
  wake_ = driver_->NextWake(now);
  return 0;
}

}  // namespace vhost
