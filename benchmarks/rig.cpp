// rig.cpp - the benchmark rigs: null widgets, private folders, panel and bare library.
#include "rig.h"

#include <stdlib.h>
#include <time.h>

#include <filesystem>

#include "PanelLayout.h"
#include "fwcore.h"
#include "host/testing.h"

namespace rig {

TempFolder::TempFolder() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "fwbench-XXXXXX").string();
  // mkdtemp fills in the X's in place; on failure path_ stays empty, and the destructor then
  // removes nothing.
  if (mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
}

TempFolder::~TempFolder() {
  // The error_code overload reports a failed removal without throwing out of the destructor.
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

int64_t StartSeconds() {
  tm t{};
  t.tm_year = 2013 - 1900;
  t.tm_mon = 1;
  t.tm_mday = 25;
  t.tm_hour = 12;
  // A negative tm_isdst lets mktime work out whether daylight saving applies on that local date.
  t.tm_isdst = -1;
  return static_cast<int64_t>(mktime(&t));
}

namespace {

void FreshLibraryOnVirtualClock() {
  fwtest_ResetAll();
  const int64_t start = StartSeconds();
  // The 64-bit start time is passed as its low and high 32-bit halves.
  fwcore_UseVirtualClock(static_cast<uint32_t>(start), static_cast<int32_t>(start >> 32));
}

void ClosedLibrary() {
  fwcore_Close();
  fwtest_ResetAll();
}

}  // namespace

PanelRig::PanelRig(int speed) {
  fwtest_ResetAll();
  host_.StartLibraryClock(StartSeconds());
  panel_ = std::make_unique<CBFSimDlg>(host_.Widgets(), folder_.Path() + "/fwcore_Vovororu.cfg",
                                       folder_.Path() + "/log");
  if (speed != 1) fwcore_SetConfigInt(CBFSimDlg::KEY_TIME_SCALE, speed);
  host_.Attach(panel_.get());
  panel_->OnInitDialog();
  panel_->OnCommand(IDOK);
}

PanelRig::~PanelRig() {
  // Members are destroyed only after this body, so without the reset the panel would outlive the
  // library's closing.
  panel_.reset();
  ClosedLibrary();
}

BareRig::BareRig(int speed) {
  FreshLibraryOnVirtualClock();
  fwcore_Open((folder_.Path() + "/fwcore_Vovororu.cfg").c_str());
  fwcore_Init(1);
  const int64_t start = StartSeconds();
  fwcore_RtcInit(static_cast<uint32_t>(start), static_cast<int32_t>(start >> 32), speed);
}

BareRig::~BareRig() { ClosedLibrary(); }

namespace {

struct PassRun {
  int64_t warmupMs;
  MorePasses more;
  void *ctx;
  Ticks ticks;
};

void OneTick(void *) { fwcore_Timer1_ISR(); }

int PassStep(intptr_t ctx, int64_t elapsed) {
  const auto *run = reinterpret_cast<const PassRun *>(ctx);
  if (elapsed % run->ticks.everyMs == 0) run->ticks.fire(run->ticks.fireCtx);
  if (elapsed <= run->warmupMs) return elapsed == run->warmupMs && run->more == nullptr ? 1 : 0;
  return run->more(run->ctx) ? 0 : 1;
}

}  // namespace

void RunPasses(int64_t warmupMs, MorePasses more, void *ctx) {
  RunPasses(warmupMs, more, ctx, Ticks{1, &OneTick, nullptr});
}

void RunPasses(int64_t warmupMs, MorePasses more, void *ctx, const Ticks &ticks) {
  PassRun run{warmupMs, more, ctx, ticks};
  fwcore_RunVirtual(&PassStep, reinterpret_cast<intptr_t>(&run));
}

void PanelBurst(void *panel) { static_cast<CBFSimDlg *>(panel)->OnTimer(TIMER_TICK); }

void BareBurst(void *) {
  for (int i = 0; i < TICKS_PER_TIMER_TICK; ++i) fwcore_Timer1_ISR();
}

void WarmUp(int64_t warmupMs) { RunPasses(warmupMs, nullptr, nullptr); }

}  // namespace rig
