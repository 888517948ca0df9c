// The panel's settings in [UserData], the stored clock values, the clock set from the
// pickers and its speed.
#include <gtest/gtest.h>

#include "PanelLayout.h"
#include "fw_harness.h"
#include "fwcore.h"
#include "panel_fixture.h"

namespace {

using simtest::PanelTest;

// The file exists but has another section only, so every setting must fall back by itself. The raw
// values follow from the sliders: 25.0 * 256 = 6400 and 23.0 * 256 = 5888.
TEST_F(PanelTest, ConfigurationWithoutUserDataGivesTheDefaults) {
  MakePanel(std::string("[EEProm]\nAddr0=1\n"));
  EXPECT_EQ(widgets.pickers[IDC_DATE], (LocalDateTime{2013, 2, 1, 9, 0, 0}));
  EXPECT_EQ(widgets.pickers[IDC_TIME], (LocalDateTime{2013, 2, 1, 9, 0, 0}));
  EXPECT_EQ(widgets.trackbar[IDC_AQUA_TEMP].pos, 250);
  EXPECT_EQ(widgets.trackbar[IDC_AIR_TEMP].pos, 230);
  EXPECT_EQ(panel->RawWater(), 6400);
  EXPECT_EQ(panel->RawAir(), 5888);
  EXPECT_EQ(panel->TimeScale(), 1);
  EXPECT_EQ(widgets.timers[TIMER_AUTO_TEMP], 60000);
  EXPECT_EQ(panel->LogMask(), 0x3FFFFu);
  EXPECT_EQ(panel->History().Mask(), 0x3FFFFu);
  EXPECT_FALSE(widgets.checked[IDC_SENSOR1]);
  EXPECT_FALSE(widgets.checked[IDC_SENSOR2]);
  EXPECT_FALSE(widgets.checked[IDC_AUTO_TEMP]);
}

// Each stored value differs from its default, except Sensor2, so a key that isn't read shows up.
TEST_F(PanelTest, StoredSettingsAreLoadedIntoTheControls) {
  MakePanel(
      std::string("[UserData]\nSensor1=1\nSensor2=0\nAutoTemp=1\nAquaTemp=233\nAirTemp=150\n"
                  "RtcTimeYmd=15370\nRtcTimeHm=5173\nTimeScale=60\nLogMask=4\n"));
  EXPECT_TRUE(widgets.checked[IDC_SENSOR1]);
  EXPECT_FALSE(widgets.checked[IDC_SENSOR2]);
  EXPECT_TRUE(widgets.checked[IDC_AUTO_TEMP]);
  EXPECT_FALSE(widgets.enabled[IDC_AQUA_TEMP]);
  EXPECT_EQ(panel->RawWater(), 5964);
  EXPECT_EQ(panel->RawAir(), 3840);
  // 0x3C0A: 2013-12-10; 0x1435: 20:53.
  EXPECT_EQ(widgets.pickers[IDC_DATE], (LocalDateTime{2013, 12, 10, 20, 53, 0}));
  EXPECT_EQ(widgets.updown[IDC_SPEED].pos, 60);
  // The Auto Temp period is 60000 ms divided by the time scale, here 60000 / 60.
  EXPECT_EQ(widgets.timers[TIMER_AUTO_TEMP], 1000);
  EXPECT_EQ(panel->LogMask(), 4u);
  // The history's mask has the two lowest bits set even when the stored mask lacks them: 4 becomes
  // 7.
  EXPECT_EQ(panel->History().Mask(), 7u);
}

// The stored value is limited before the period is worked out, so 0 never becomes a divisor. The
// division drops the remainder: 60000 / 7 gives 8571, and 5000 is cut to 1000, which gives 60.
TEST_F(PanelTest, TimeScaleIsKeptWithinOneToAThousand) {
  struct Case {
    const char *name;
    int stored, scale, period;
  };
  const Case cases[] = {
      {"zero", 0, 1, 60000},  {"negative", -5, 1, 60000}, {"seven", 7, 7, 8571},
      {"200", 200, 200, 300}, {"5000", 5000, 1000, 60},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Restart("[UserData]\nTimeScale=" + std::to_string(c.stored) + "\n");
    EXPECT_EQ(panel->TimeScale(), c.scale);
    EXPECT_EQ(widgets.timers[TIMER_AUTO_TEMP], c.period);
  }
}

// A packed date is (year - 2010) * 4096 + month * 256 + day, and a packed time is hour * 256 +
// minute. 0x321F is thus 31 February 2013, three days past the 28th, and becomes 3 March. Date and
// time fall back separately: a bad month or day gives 1 February 2013 but keeps 10:00, while a bad
// hour or minute gives 09:00 but keeps the date.
TEST_F(PanelTest, StoredDatesAreNormalisedOrFallBackToTheDefaults) {
  struct Case {
    const char *name;
    int ymd, hm;
    LocalDateTime want;
  };
  const Case cases[] = {
      {"missing keys", 0, 0, {2013, 2, 1, 9, 0, 0}},
      {"31 February carried into March", 0x321F, 0x0A05, {2013, 3, 3, 10, 5, 0}},
      {"31 December 2025", 64543, 0x1732, {2025, 12, 31, 23, 50, 0}},
      {"1 January 2026", 65793, 0x0001, {2026, 1, 1, 0, 1, 0}},
      {"month 0", 0x3001, 0x0A00, {2013, 2, 1, 10, 0, 0}},
      {"month 13", 0x3D01, 0x0A00, {2013, 2, 1, 10, 0, 0}},
      {"day 0", 0x3200, 0x0A00, {2013, 2, 1, 10, 0, 0}},
      {"day 32", 0x3220, 0x0A00, {2013, 2, 1, 10, 0, 0}},
      {"before 1970", -200000, 0x0A00, {2013, 2, 1, 10, 0, 0}},
      {"hour 24", 0x3205, 0x1800, {2013, 2, 5, 9, 0, 0}},
      {"minute 60", 0x3205, 0x093C, {2013, 2, 5, 9, 0, 0}},
      {"negative time", 0x3205, -1, {2013, 2, 5, 9, 0, 0}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CBFSimDlg::PickerTimeOf(c.ymd, c.hm), c.want);
  }
  // Through the configuration file.
  MakePanel(std::string("[UserData]\nRtcTimeYmd=12831\n"));  // 0x321F
  EXPECT_EQ(widgets.pickers[IDC_DATE], (LocalDateTime{2013, 3, 3, 9, 0, 0}));
}

// From 2026 on the year part is 16 or more, so the packed date no longer fits in 16 bits: 16 *
// 4096 + 256 + 1 = 65793. Storage must therefore keep a wider integer.
TEST_F(PanelTest, PickerDatesAndTimesArePackedForStorage) {
  EXPECT_EQ(CBFSimDlg::PackedYmd({2025, 12, 31}), 64543);
  EXPECT_EQ(CBFSimDlg::PackedYmd({2026, 1, 1}), 65793);
  EXPECT_EQ(CBFSimDlg::PackedYmd({2013, 2, 1}), 0x3201);
  EXPECT_EQ(CBFSimDlg::PackedHm({2013, 2, 1, 0, 0}), 0);
  EXPECT_EQ(CBFSimDlg::PackedHm({2013, 2, 1, 23, 59}), 0x173B);
}

// Midnight packs to 0, which loading treats like a missing time. One minute past midnight packs to
// 1 and survives.
TEST_F(PanelTest, PickersAreSavedAsTheyStandAndMidnightComesBackAsNine) {
  MakePanel();
  widgets.pickers[IDC_DATE] = {2026, 1, 1, 0, 0, 0};
  widgets.pickers[IDC_TIME] = {2026, 1, 1, 0, 0, 0};
  Click(IDOK);
  // The second click turns the power off, and that is when the settings are written.
  Click(IDOK);
  EXPECT_EQ(UserValue("RtcTimeYmd"), 65793);
  EXPECT_EQ(UserValue("RtcTimeHm"), 0);

  // No configuration is passed, so the new panel loads the file saved above.
  Restart();
  EXPECT_EQ(widgets.pickers[IDC_DATE], (LocalDateTime{2026, 1, 1, 9, 0, 0}));
}

// The date comes from one picker and the time from the other, so the time picker's 1 January 2000
// must not show. Its 45 seconds are dropped as well.
TEST_F(PanelTest, SetWhileOffSetsTheShownClockAtOnce) {
  MakePanel();
  widgets.pickers[IDC_DATE] = {2020, 5, 6, 0, 0, 0};
  widgets.pickers[IDC_TIME] = {2000, 1, 1, 10, 20, 45};
  Click(IDC_SET_CLOCK);
  // The shown texts are checked after 100 ms of panel timers, with the firmware not running.
  Idle(100);
  EXPECT_EQ(widgets.text[IDC_RTC_DATE], "06.05.2020");
  EXPECT_EQ(widgets.text[IDC_RTC_TIME], "10:20:00");
  EXPECT_EQ(fwcore_GetRtcTime(), fwtest::LocalSeconds(2020, 5, 6, 10, 20, 0));
}

TEST_F(PanelTest, SpeedUpDownSetsTheScaleAndTheAutoTempPeriod) {
  MakePanel();
  widgets.SpinUpDown(*panel, IDC_SPEED, 50);
  EXPECT_EQ(panel->TimeScale(), 50);
  EXPECT_EQ(widgets.timers[TIMER_AUTO_TEMP], 1200);
  EXPECT_EQ(widgets.text[IDC_SPEED_TEXT], "50");
  // The position is changed without a message, so the old scale of 50 must survive a scroll from
  // another control. A handler that ignored the control's id would pick up the 7.
  widgets.updown[IDC_SPEED].pos = 7;
  panel->OnVScroll(IDC_AQUA_TEMP);  // another control: nothing
  EXPECT_EQ(panel->TimeScale(), 50);
}

}  // namespace
