// virtual_host_test.cpp - the virtual panel host: the order its timers fire in, the
// library's clock while the device is off, and the milliseconds a driver is called in.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "PanelLayout.h"
#include "VirtualHost.h"
#include "fwcore.h"
#include "host/testing.h"
#include "panel_fixture.h"

namespace {

struct Fired {
  int id;
  int64_t at;  // the clock as the handler saw it
  bool operator==(const Fired &) const = default;
};

struct Recorder {
  vhost::VirtualWidgets *w = nullptr;
  std::vector<Fired> fired;
  int stopOnFire = 0;  // a timer the handler of timer 1 stops
  static void Fire(void *ctx, int id) {
    auto *r = static_cast<Recorder *>(ctx);
    r->fired.push_back({id, r->w->Now()});
    if (id == 1 && r->stopOnFire != 0) r->w->StopTimer(r->stopOnFire);
  }
};

TEST(VirtualWidgetsTest, TimersFireInTheOrderOfTheirExpiriesAndByIdAtTheSameMillisecond) {
  vhost::VirtualWidgets w;
  Recorder r;
  r.w = &w;
  EXPECT_EQ(w.NextTimerDue(), INT64_MAX);
  w.StartTimer(3, 30);
  w.StartTimer(1, 20);
  w.StartTimer(2, 60);
  EXPECT_EQ(w.NextTimerDue(), 20);
  w.FireDueTimers(60, &Recorder::Fire, &r);
  const std::vector<Fired> expected = {{1, 20}, {3, 30}, {1, 40}, {1, 60}, {2, 60}, {3, 60}};
  EXPECT_EQ(r.fired, expected);
  EXPECT_EQ(w.Now(), 60);
  EXPECT_EQ(w.NextTimerDue(), 80);

  // A timer stopped by the handler of one due at the same millisecond does not fire; a
  // timer restarted is due one period after the restart.
  r.fired.clear();
  r.stopOnFire = 3;
  w.StartTimer(3, 20);  // due at 80 with timer 1
  w.FireDueTimers(100, &Recorder::Fire, &r);
  EXPECT_EQ(r.fired, (std::vector<Fired>{{1, 80}, {1, 100}}));
  EXPECT_FALSE(w.TimerRunning(3));
  EXPECT_EQ(w.NextTimerDue(), 120);
  w.StopTimer(1);
  w.StopTimer(2);
  EXPECT_EQ(w.NextTimerDue(), INT64_MAX);
}

TEST(VirtualHostTest, TheLibrarysClockFollowsInWholeSecondsWhileOff) {
  fwtest_ResetAll();
  vhost::VirtualHost host;
  const int64_t start = 1'361'793'600;  // 2013-02-25 12:00 UTC
  host.AdvanceTo(250);                  // before the clock is started: nothing to follow
  host.StartLibraryClock(start);
  EXPECT_EQ(host.LibraryMs(), start * 1000);
  host.AdvanceTo(250 + 999);
  EXPECT_EQ(host.LibraryMs(), start * 1000);
  EXPECT_EQ(fwcore_GetRtcTime(), start);
  host.AdvanceTo(250 + 1000);
  EXPECT_EQ(host.LibraryMs(), (start + 1) * 1000);
  EXPECT_EQ(fwcore_GetRtcTime(), start + 1);
  host.AdvanceTo(250 + 61'500);
  EXPECT_EQ(fwcore_GetRtcTime(), start + 61);
  EXPECT_EQ(host.Now(), 61'750);
  fwtest_ResetAll();
}

// A driver that asks for one millisecond only; it is called then and whenever a timer
// falls due, after the timers of that millisecond.
struct SparseDriver : vhost::Driver {
  vhost::VirtualHost *host = nullptr;
  int64_t start = 0, asked = 0, end = 0;
  std::vector<int64_t> calls;
  bool AfterTimers(int64_t now) override {
    calls.push_back(now - start);
    EXPECT_GT(host->Widgets().NextTimerDue(), now) << "a timer due now was left";
    return now - start >= end;
  }
  int64_t NextWake(int64_t now) const override {
    return now - start < asked ? start + asked : start + end;
  }
};

class VirtualHostRunTest : public simtest::PanelTest {};

TEST_F(VirtualHostRunTest, ARunCallsTheDriverOnlyAtExpiriesAndWhenAsked) {
  MakePanel();
  Click(IDOK);
  ASSERT_TRUE(panel->Running());
  SparseDriver d;
  d.host = &host;
  d.start = host.Now();
  d.asked = 37;
  d.end = 300;
  ASSERT_TRUE(host.Run(d));
  ASSERT_FALSE(d.calls.empty());
  bool sawAsked = false;
  for (const int64_t t : d.calls) {
    sawAsked = sawAsked || t == 37;
    // Timer 1 every 15 ms from the power-on, timer 3 every 100 ms from the start.
    const bool expiry = t % TIMER_TICK_PERIOD_MS == 0 || (d.start + t) % 100 == 0;
    EXPECT_TRUE(expiry || t == 37 || t == 300) << "called at " << t;
  }
  EXPECT_TRUE(sawAsked);
  EXPECT_EQ(d.calls.back(), 300);
  // 300 ms of 15 ms ticks: the panel drew the display once per tick.
  EXPECT_GE(widgets.redraws, 300 / TIMER_TICK_PERIOD_MS);
}

// Off for a year: of the status timer's 315 million expiries only the last refreshes
// the texts, and the Auto Temp step (off) counts its 525,600 expiries without firing.
TEST_F(VirtualHostRunTest, AYearOffSkipsTheIdleExpiriesAndEndsWhereFiringEachWould) {
  MakePanel();
  ASSERT_FALSE(panel->Running());
  const int64_t start = host.Now();
  const int counter = panel->StepCounter();
  const int64_t rtc = fwcore_GetRtcTime();
  constexpr int64_t YEAR_MS = 365LL * 86'400'000;
  ASSERT_EQ(start % 60'000, 0);
  host.AdvanceTo(start + YEAR_MS);
  EXPECT_EQ(host.Now(), start + YEAR_MS);
  EXPECT_EQ(panel->StepCounter(), (counter + YEAR_MS / 60'000) % 11);
  EXPECT_EQ(fwcore_GetRtcTime(), rtc + YEAR_MS / 1000);
  // The texts of the refresh at the year's end, as firing each expiry shows them.
  const std::string date = widgets.Text(IDC_RTC_DATE), time = widgets.Text(IDC_RTC_TIME);
  host.AdvanceTo(start + YEAR_MS + 50);  // no expiry
  host.AdvanceTo(start + YEAR_MS + 100);
  EXPECT_EQ(widgets.Text(IDC_RTC_DATE), date);
  EXPECT_EQ(widgets.Text(IDC_RTC_TIME), time);
  EXPECT_EQ(host.NextBusyTimerDue(), INT64_MAX);  // only idle timers run
}

}  // namespace
