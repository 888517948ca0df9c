// The fan from outside: periodic runs, whole-minute scheduling, the Fan key, refused dates.
#include <algorithm>

#include "e2e.h"

namespace e2e {
namespace {

using fwtest::LocalSeconds;

// Starts seen from outside: the moments the next start time moves on, and how long the
// Fan lamp was lit, sampled once per virtual millisecond.
struct FanWatch {
  std::vector<int64_t> starts;
  int64_t onMs = 0;
  int lastStart = -1;
};

void Watch(Device &d, FanWatch &w) {
  d.h.everyMs = [&d, &w](int64_t ms) {
    const int next = d.h.EeParam(EE_ID_FAN_TIME);
    if (w.lastStart >= 0 && next != w.lastStart) w.starts.push_back(ms);
    w.lastStart = next;
    if (d.h.Lamp("Fan")) ++w.onMs;
  };
}

TEST(FanE2E, PeriodZeroRunsEveryMinuteAndAnExtraSecondPushesTheStartByTwoMinutes) {
  struct Case {
    const char *name;
    uint16_t workTime;
    int minutesPerStart;
  };
  const Case cases[] = {
      {"60 s: a run every minute", 60, 1},
      {"61 s: a run every two minutes", 61, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Device d({{EE_ID_FAN_PERIOD, PackTime(0, 0)},
              {EE_ID_FAN_WORK_TIME, c.workTime},
              {EE_ID_FAN_DATE, PackDate(2013, 6, 10)},
              {EE_ID_FAN_TIME, PackTime(12, 1)}});
    d.h.recordEvents = false;
    d.Boot(LocalSeconds(2013, 6, 10, 12, 0, 0));
    d.RunTo(LocalSeconds(2013, 6, 10, 12, 0, 50));
    EXPECT_FALSE(d.h.Lamp("Fan"));

    FanWatch w;
    Watch(d, w);
    d.RunTo(LocalSeconds(2013, 6, 10, 12, 6, 30));
    d.h.everyMs = nullptr;
    // From 12:01 on, every start moved the next one on by the run in whole minutes.
    const int starts = 6 / c.minutesPerStart;
    EXPECT_EQ(d.h.EeParam(EE_ID_FAN_TIME), PackTime(12, 1 + starts * c.minutesPerStart));
    EXPECT_EQ(d.h.EeParam(EE_ID_FAN_DATE), PackDate(2013, 6, 10));
    ASSERT_EQ(w.starts.size(), static_cast<size_t>(starts));
    for (size_t i = 1; i < w.starts.size(); ++i) {
      EXPECT_NEAR(static_cast<double>(w.starts[i] - w.starts[i - 1]), c.minutesPerStart * 60000.0,
                  2100.0);
    }
    // Lit for the work time after every start (the last run is cut by the end of the watch).
    const double lastRun = std::min(c.workTime * 1000.0, double(d.h.Now() - w.starts.back()));
    EXPECT_NEAR(static_cast<double>(w.onMs), (starts - 1) * c.workTime * 1000.0 + lastRun,
                starts * 1500.0);
  }
}

TEST(FanE2E, FanKeyWhileIdleStartsARunAtNightAndMovesTheNextStart) {
  Device d({{EE_ID_FAN_DATE, PackDate(2013, 6, 11)}, {EE_ID_FAN_TIME, PackTime(2, 0)}});
  d.h.recordEvents = false;
  d.Boot(LocalSeconds(2013, 6, 10, 23, 0, 0));
  d.RunTo(LocalSeconds(2013, 6, 10, 23, 0, 20));
  EXPECT_FALSE(d.h.Lamp("Fan"));
  EXPECT_TRUE(d.h.Lamp("Night"));

  d.h.Press(KEY_FAN, 100);
  d.h.Advance(100);
  EXPECT_TRUE(d.h.Lamp("Fan"));
  EXPECT_FALSE(d.h.Lamp("Pause"));  // a run of the automatic fan, not an override
  // 23:00 + the period 04:00 + one minute for the 60-second run.
  EXPECT_EQ(d.h.EeParam(EE_ID_FAN_DATE), PackDate(2013, 6, 11));
  EXPECT_EQ(d.h.EeParam(EE_ID_FAN_TIME), PackTime(3, 1));

  d.h.Advance(58000);
  EXPECT_TRUE(d.h.Lamp("Fan"));
  d.h.Advance(3000);
  EXPECT_FALSE(d.h.Lamp("Fan"));
}

TEST(FanE2E, RefusedDateMakesTheStartFallDueInEveryPassUntilMidnight) {
  // The factory image: the fan date 2013-02-23 lies below the range, so the load leaves 0.
  Device d;
  d.h.recordEvents = false;
  d.Boot(LocalSeconds(2013, 2, 25, 20, 0, 0));
  // 20:00 + 04:01 wraps to 00:01; the new date 2013-02-26 is refused.
  EXPECT_EQ(d.h.EeParam(EE_ID_FAN_TIME), PackTime(0, 1));
  EXPECT_EQ(d.h.EeParam(EE_ID_FAN_DATE), PackDate(2013, 2, 23));
  EXPECT_TRUE(d.h.Lamp("Fan"));

  // The work time is 60 s, yet the start is due again in every pass: the fan runs on.
  d.SetClock(LocalSeconds(2013, 2, 25, 20, 0, 10), 1000);
  for (int minute : {30, 60, 90}) {
    d.RunTo(LocalSeconds(2013, 2, 25, 20, 0, 10) + minute * 60);
    SCOPED_TRACE(minute);
    EXPECT_TRUE(d.h.Lamp("Fan"));
  }
  EXPECT_EQ(d.h.EeParam(EE_ID_FAN_DATE), PackDate(2013, 2, 23));

  // Night from 22:00: every pass is a skipped start, so nothing keeps the fan on.
  d.RunTo(LocalSeconds(2013, 2, 25, 22, 0, 30));
  EXPECT_FALSE(d.h.Lamp("Fan"));
  d.RunTo(LocalSeconds(2013, 2, 25, 22, 40, 0));
  EXPECT_FALSE(d.h.Lamp("Fan"));
  // After midnight the time of day lies below the last start time: no longer due.
  d.RunTo(LocalSeconds(2013, 2, 26, 0, 40, 0));
  const int timeAfterMidnight = d.h.EeParam(EE_ID_FAN_TIME);
  EXPECT_GE(timeAfterMidnight, PackTime(3, 40));
  EXPECT_LE(timeAfterMidnight, PackTime(4, 1));
  d.RunTo(LocalSeconds(2013, 2, 26, 1, 20, 0));
  EXPECT_EQ(d.h.EeParam(EE_ID_FAN_TIME), timeAfterMidnight);
}

}  // namespace
}  // namespace e2e
