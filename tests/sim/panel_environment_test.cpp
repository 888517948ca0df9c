// The simulated aquarium: key voltages, the getter's answers and the Auto Temp model.
#include <gtest/gtest.h>

#include "PanelLayout.h"
#include "fwcore.h"
#include "panel_fixture.h"

namespace {

using simtest::PanelTest;

// The keys are read through channel 0 and need no running firmware. Each click is checked on both
// sides of the release, so a hold that is one millisecond short or long fails here.
TEST_F(PanelTest, EachKeyButtonHoldsItsLevelFor200Ms) {
  struct Case {
    const char *name;
    int id, level;
  };
  const Case cases[] = {
      {"Light", IDC_KEY_LIGHT, 941},   {"User", IDC_KEY_USER, 859},
      {"Heater", IDC_KEY_HEATER, 777}, {"Fan", IDC_KEY_FAN, 695},
      {"Filter", IDC_KEY_FILTER, 613}, {"Air", IDC_KEY_AIR, 542},
      {"Enter", IDC_KEY_ENTER, 460},   {"Up", IDC_KEY_UP, 388},
      {"Down", IDC_KEY_DOWN, 306},     {"Return", IDC_KEY_RETURN, 235},
      {"Stop", IDC_KEY_STOP, 173},     {"Pause", IDC_KEY_PAUSE, 81},
  };
  MakePanel();  // off: the keys work all the same
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Click(c.id);
    EXPECT_EQ(fwcore_GetADCValue(0), c.level);
    EXPECT_EQ(widgets.timers[TIMER_KEY], 200);
    // At 199 ms the level must still stand. The single millisecond after it reaches 200, where the
    // level drops to 0 and the timer must stop rather than repeat.
    Idle(199);
    EXPECT_EQ(fwcore_GetADCValue(0), c.level);
    Idle(1);
    EXPECT_EQ(fwcore_GetADCValue(0), 0);
    EXPECT_FALSE(widgets.TimerRunning(TIMER_KEY));
  }
  // The table holds twelve keys, and the numbers just outside 1 to 12 must answer 0, the same
  // level as no key.
  EXPECT_EQ(CBFSimDlg::KeyLevel(0), 0);
  EXPECT_EQ(CBFSimDlg::KeyLevel(13), 0);
}

// The first click alone would release at 200 ms, only 50 ms after the second. The level of 306
// must still stand 349 ms after the first click, which proves that the second click starts the
// hold afresh.
TEST_F(PanelTest, SecondKeyWithin200MsReplacesTheFirstAndDelaysTheRelease) {
  MakePanel();
  Click(IDC_KEY_UP);
  Idle(150);
  Click(IDC_KEY_DOWN);
  EXPECT_EQ(fwcore_GetADCValue(0), 306);
  Idle(199);
  EXPECT_EQ(fwcore_GetADCValue(0), 306);
  Idle(1);
  EXPECT_EQ(fwcore_GetADCValue(0), 0);
}

TEST_F(PanelTest, GetterAnswersTheSlidersAndSensorBoxesAndLogsThem) {
  MakePanel();
  Click(IDOK);
  widgets.DragTrackbar(*panel, IDC_AQUA_TEMP, 233);
  widgets.DragTrackbar(*panel, IDC_AIR_TEMP, 150);
  EXPECT_EQ(CBFSimDlg::OnGetter(Ctx(), 1, 2), 5964);  // water: bus position 1
  EXPECT_EQ(CBFSimDlg::OnGetter(Ctx(), 0, 2), 3840);  // air: bus position 0
  widgets.DragTrackbar(*panel, IDC_AIR_TEMP, 450);
  EXPECT_EQ(CBFSimDlg::OnGetter(Ctx(), 0x10000, 1), 11520);  // request taken as 16 bits
  widgets.DragTrackbar(*panel, IDC_AIR_TEMP, 250);
  EXPECT_EQ(CBFSimDlg::OnGetter(Ctx(), 0, 2), 6400);

  EXPECT_EQ(CBFSimDlg::OnGetter(Ctx(), 10, 0), 0);
  widgets.ClickCheck(*panel, IDC_SENSOR2, true);
  EXPECT_EQ(CBFSimDlg::OnGetter(Ctx(), 10, 0), 2);
  widgets.ClickCheck(*panel, IDC_SENSOR1, true);
  EXPECT_EQ(CBFSimDlg::OnGetter(Ctx(), 10, 0), 3);
  const size_t before = Log().size();
  EXPECT_EQ(CBFSimDlg::OnGetter(Ctx(), 5, 0), 0);
  EXPECT_EQ(Log().size(), before);
  EXPECT_EQ(CBFSimDlg::OnGetter(0, 1, 2), 0);  // no panel

  std::vector<std::string> got;
  for (const auto &l : Log()) got.push_back(l.name + " " + l.column1);
  EXPECT_EQ(got, (std::vector<std::string>{"LogON 1", "AquaT 23.2", "AirT 15.0", "AirT 45.0",
                                           "AirT 25.0", "Sensor2 1", "Sensor1 1"}));
}

// Sets the heater and fan lamps through a group A byte, as the firmware does.
void SetLamps(intptr_t ctx, bool heater, bool fan) {
  // A group byte equal to the latched one is ignored. For the heater alone this sends 0x44 and
  // then 0x04, and with both lamps dark the first byte still differs from a latch of 0.
  const uint8_t b = (heater ? 0x04 : 0) | (fan ? 0x08 : 0) | 0x40;  // sensor lamp: always a change
  // The data byte has to be on port 1 before the select on port 2, because the select latches
  // whatever port 1 holds then.
  fwcore_SetPortByte(1, b, 0);
  CBFSimDlg::OnIoPort(ctx, 2, 0x08, 0x08);
  fwcore_SetPortByte(1, b & ~0x40, 0);
  CBFSimDlg::OnIoPort(ctx, 2, 0x08, 0x08);
}

// Steps are made by calling the timer handler directly, so no virtual time passes. With dark
// lamps, 250 takes twenty steps down to 230; water level with the air then rises by one, hence the
// swing between 231 and 230. With the heater alone, 330 still rises but 331 holds.
TEST_F(PanelTest, AutoTempMovesTheWaterOneTenthPerStepByTheLamps) {
  struct Case {
    const char *name;
    bool heater, fan;
    int air, water;
    std::vector<int> expect;  // water after each step
  };
  std::vector<int> fromAbove;  // dark lamps: down to the air, then 231, 230, ...
  for (int w = 249; w >= 230; --w) fromAbove.push_back(w);
  for (int i = 0; i < 6; ++i) fromAbove.push_back(i % 2 == 0 ? 231 : 230);
  std::vector<int> heaterOnly;  // up to 10.1 degrees above the air
  for (int w = 321; w <= 331; ++w) heaterOnly.push_back(w);
  for (int i = 0; i < 3; ++i) heaterOnly.push_back(331);
  const Case cases[] = {
      {"dark lamps fall to the air", false, false, 230, 250, fromAbove},
      {"heater only rises to 331", true, false, 230, 320, heaterOnly},
      {"fan only below the air rises", false, true, 300, 250, {251, 252, 253}},
      {"fan only near the air",
       false,
       true,
       240,
       230,
       {231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 239, 240}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh panel for each case clears the lamp latches and the step counter. Ctx() must be read
    // after this, as it is the address of the new panel.
    Restart("[UserData]\nAutoTemp=1\nAirTemp=" + std::to_string(c.air) +
            "\nAquaTemp=" + std::to_string(c.water) + "\n");
    SetLamps(Ctx(), c.heater, c.fan);
    for (size_t i = 0; i < c.expect.size(); ++i) {
      panel->OnTimer(TIMER_AUTO_TEMP);
      ASSERT_EQ(widgets.trackbar[IDC_AQUA_TEMP].pos, c.expect[i]) << "step " << i + 1;
      ASSERT_EQ(panel->RawWater(), CBFSimDlg::RawOfTenths(c.expect[i]));
    }
  }
}

// The start is just below the 331 where the heater alone would stop, so reaching 450 shows that
// this pair of lamps lacks that limit. If every wrap takes a tenth back, eleven steps gain nine:
// step 154 stands at 446 and step 158 at 450, well within the 200.
TEST_F(PanelTest, AutoTempWithHeaterAndFanClimbsToTheSlidersEnd) {
  MakePanel(std::string("[UserData]\nAutoTemp=1\nAirTemp=230\nAquaTemp=320\n"));
  SetLamps(Ctx(), true, true);
  int downs = 0, prev = 320;
  for (int step = 1; step <= 200; ++step) {
    panel->OnTimer(TIMER_AUTO_TEMP);
    const int w = widgets.trackbar[IDC_AQUA_TEMP].pos;
    if (w < prev) {
      ++downs;
      EXPECT_EQ(panel->StepCounter(), 0) << "down only when the counter wraps";
    }
    prev = w;
  }
  EXPECT_EQ(prev, 450);
  EXPECT_GT(downs, 5);
}

TEST_F(PanelTest, AutoTempOffOnlyCountsStepsAndFreesTheWaterSlider) {
  MakePanel(std::string("[UserData]\nAutoTemp=1\n"));
  EXPECT_FALSE(widgets.enabled[IDC_AQUA_TEMP]);
  widgets.ClickCheck(*panel, IDC_AUTO_TEMP, false);
  EXPECT_TRUE(widgets.enabled[IDC_AQUA_TEMP]);
  for (int step = 1; step <= 12; ++step) {
    panel->OnTimer(TIMER_AUTO_TEMP);
    // The counter runs from 0 to 10 and so has a period of eleven: step 10 gives 10, step 11 gives
    // 0 and step 12 gives 1.
    EXPECT_EQ(panel->StepCounter(), step <= 10 ? step : step - 11);
  }
  EXPECT_EQ(widgets.trackbar[IDC_AQUA_TEMP].pos, 250);
  widgets.ClickCheck(*panel, IDC_AUTO_TEMP, true);
  EXPECT_FALSE(widgets.enabled[IDC_AQUA_TEMP]);
}

}  // namespace
