// The panel's logic on recording widgets against the real library, without the firmware
// running: initialisation, commands, keys, the getter, port decoding, Auto Temp, the
// status texts, settings and the clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DeviceFace.h"
#include "PanelLayout.h"
#include "fw_harness.h"
#include "fwcore.h"
#include "panel_fixture.h"

namespace {

using simtest::PanelTest;
using simtest::RecordingSurface;

int Index(const std::vector<std::string> &calls, const std::string &call) {
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i] == call) return static_cast<int>(i);
  return -1;
}

// The order of the start: menu, placeholder, icon, ranges, settings, boxes, power
// controls, and the status timer last.
TEST_F(PanelTest, InitialisationRunsItsStepsInOrder) {
  MakePanel();
  const std::vector<std::string> steps = {
      "AddSystemMenuItem 16 &About RidivaruVov...",
      "GetControlRect 1016",
      "SetWindowIcon 128",
      "SetTrackbarRange 1045 150 450",
      "SetTrackbarRange 1048 150 450",
      "SetUpDownRange 1057 1 200",
      "SetUpDownBuddy 1057 1058",
      "SetUpDownPos 1057 1",
      "SetTrackbarPos 1045 250",
      "SetTrackbarPos 1048 230",
      "SetDateTime 1046 2013-02-01 09:00",
      "SetDateTime 1047 2013-02-01 09:00",
      "StopTimer 4",
      "StartTimer 4 60000",
      "SetCheck 1043 0",
      "SetCheck 1044 0",
      "SetCheck 1059 0",
      "SetText 1 On",
      "Enable 3 0",
      "Enable 1045 1",
      "StartTimer 3 100",
  };
  int last = -1;
  for (const auto &s : steps) {
    const int at = Index(widgets.calls, s);
    EXPECT_GT(at, last) << s;
    last = at;
  }
  EXPECT_EQ(widgets.calls.back(), "StartTimer 3 100");
  EXPECT_EQ(widgets.text[IDC_SPEED_TEXT], "1");
  // The display sits 8 pixels inside the placeholder.
  const CSegmentDisplay &d = panel->Display();
  EXPECT_EQ(d.X(), widgets.placeholder.left + 8);
  EXPECT_EQ(d.Y(), widgets.placeholder.top + 8);
  EXPECT_EQ(d.Scale(), 6);
  EXPECT_EQ(d.Count(), 4);
  EXPECT_EQ(d.LitPen(), (Pen{5, Rgb(0, 128, 0)}));
  EXPECT_EQ(d.UnlitPen(), (Pen{10, Rgb(208, 208, 208)}));
  EXPECT_FALSE(panel->Running());
}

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
  EXPECT_EQ(widgets.timers[TIMER_AUTO_TEMP], 1000);
  EXPECT_EQ(panel->LogMask(), 4u);
  EXPECT_EQ(panel->History().Mask(), 7u);
}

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

TEST_F(PanelTest, PickerDatesAndTimesArePackedForStorage) {
  EXPECT_EQ(CBFSimDlg::PackedYmd({2025, 12, 31}), 64543);
  EXPECT_EQ(CBFSimDlg::PackedYmd({2026, 1, 1}), 65793);
  EXPECT_EQ(CBFSimDlg::PackedYmd({2013, 2, 1}), 0x3201);
  EXPECT_EQ(CBFSimDlg::PackedHm({2013, 2, 1, 0, 0}), 0);
  EXPECT_EQ(CBFSimDlg::PackedHm({2013, 2, 1, 23, 59}), 0x173B);
}

// Power on writes "LogON" and starts the tick; power off saves the settings, writes
// "LogOFF" last and stops the tick. Nothing is saved before power off.
TEST_F(PanelTest, PowerOnAndOffLogAndSaveSettingsOnlyAtPowerOff) {
  MakePanel(std::string("[UserData]\nAquaTemp=500\n"));
  EXPECT_EQ(widgets.trackbar[IDC_AQUA_TEMP].pos, 450);
  Click(IDOK);
  EXPECT_TRUE(panel->Running());
  EXPECT_EQ(widgets.text[IDOK], "Off");
  EXPECT_TRUE(widgets.enabled[IDC_RESET]);
  EXPECT_EQ(widgets.timers[TIMER_TICK], 15);
  EXPECT_EQ(widgets.waitCursorDepth, 0);
  EXPECT_EQ(widgets.waitCursorShown, 1);
  ASSERT_EQ(LogFiles().size(), 1u);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].name, "LogON");
  EXPECT_EQ(UserValue("AquaTemp"), 500);
  EXPECT_FALSE(UserValue("TimeScale"));

  Click(IDC_KEY_LIGHT);
  ASSERT_TRUE(widgets.TimerRunning(TIMER_KEY));
  Click(IDOK);
  EXPECT_FALSE(panel->Running());
  EXPECT_EQ(widgets.text[IDOK], "On");
  EXPECT_FALSE(widgets.enabled[IDC_RESET]);
  EXPECT_FALSE(widgets.TimerRunning(TIMER_TICK));
  EXPECT_FALSE(widgets.TimerRunning(TIMER_KEY));
  EXPECT_TRUE(widgets.TimerRunning(TIMER_STATUS));
  EXPECT_TRUE(widgets.TimerRunning(TIMER_AUTO_TEMP));
  EXPECT_EQ(widgets.waitCursorDepth, 0);
  const auto log = Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.front().name, "LogON");
  EXPECT_EQ(log.back().name, "LogOFF");
  EXPECT_EQ(log.back().col1, "1");
  EXPECT_EQ(log.back().col2, "");

  struct Key {
    const char *key;
    int value;
  };
  for (const Key &k : {Key{"AquaTemp", 450}, Key{"AirTemp", 230}, Key{"Sensor1", 0},
                       Key{"Sensor2", 0}, Key{"AutoTemp", 0}, Key{"LogMask", 0x3FFFF},
                       Key{"RtcTimeYmd", 0x3201}, Key{"RtcTimeHm", 0x0900}, Key{"TimeScale", 1}}) {
    SCOPED_TRACE(k.key);
    EXPECT_EQ(UserValue(k.key), k.value);
  }
  // A second power on starts a second file.
  Click(IDOK);
  EXPECT_EQ(LogFiles().size(), 2u);
}

TEST_F(PanelTest, PickersAreSavedAsTheyStandAndMidnightComesBackAsNine) {
  MakePanel();
  widgets.pickers[IDC_DATE] = {2026, 1, 1, 0, 0, 0};
  widgets.pickers[IDC_TIME] = {2026, 1, 1, 0, 0, 0};
  Click(IDOK);
  Click(IDOK);
  EXPECT_EQ(UserValue("RtcTimeYmd"), 65793);
  EXPECT_EQ(UserValue("RtcTimeHm"), 0);

  Restart();
  EXPECT_EQ(widgets.pickers[IDC_DATE], (LocalDateTime{2026, 1, 1, 9, 0, 0}));
}

TEST_F(PanelTest, CloseEndsTheDialogWithoutLogOffOrSettings) {
  MakePanel();
  Click(IDOK);
  Click(IDCANCEL);
  EXPECT_EQ(widgets.endResult, IDCANCEL);
  DestroyPanel();
  const auto log = Log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].name, "LogON");
  EXPECT_FALSE(UserValue("AquaTemp"));
}

TEST_F(PanelTest, AboutCommandShowsTheAboutBox) {
  MakePanel();
  ASSERT_EQ(widgets.menuItems.size(), 1u);
  EXPECT_EQ(widgets.menuItems[0].first, IDM_ABOUTBOX);
  EXPECT_TRUE(panel->OnCommand(IDM_ABOUTBOX));
  EXPECT_EQ(widgets.abouts, 1);
  EXPECT_FALSE(panel->OnCommand(9999));
  EXPECT_FALSE(panel->OnTimer(9));
}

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
    Idle(199);
    EXPECT_EQ(fwcore_GetADCValue(0), c.level);
    Idle(1);
    EXPECT_EQ(fwcore_GetADCValue(0), 0);
    EXPECT_FALSE(widgets.TimerRunning(TIMER_KEY));
  }
  EXPECT_EQ(CBFSimDlg::KeyLevel(0), 0);
  EXPECT_EQ(CBFSimDlg::KeyLevel(13), 0);
}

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
  for (const auto &l : Log()) got.push_back(l.name + " " + l.col1);
  EXPECT_EQ(got, (std::vector<std::string>{"LogON 1", "AquaT 23.2", "AirT 15.0", "AirT 45.0",
                                           "AirT 25.0", "Sensor2 1", "Sensor1 1"}));
}

TEST_F(PanelTest, InformerPwmAndEepromCallbacksBecomeLogLines) {
  MakePanel();
  Click(IDOK);
  CBFSimDlg::OnInformer(Ctx(), 0, 3);
  CBFSimDlg::OnInformer(Ctx(), 1, 0x0010);
  CBFSimDlg::OnInformer(Ctx(), 2, 0x0104);
  CBFSimDlg::OnInformer(Ctx(), 7, 1);  // not an event
  CBFSimDlg::OnPwm(Ctx(), 0, 500);
  CBFSimDlg::OnPwm(Ctx(), 1, 600);  // channel 1 is not logged
  CBFSimDlg::OnEeRead(Ctx(), 4, 0x1F);
  CBFSimDlg::OnEeWrite(Ctx(), 5, 0);
  CBFSimDlg::OnInformer(0, 0, 1);
  CBFSimDlg::OnPwm(0, 0, 1);
  CBFSimDlg::OnEeRead(0, 1, 1);
  CBFSimDlg::OnEeWrite(0, 1, 1);
  std::vector<std::string> got;
  for (const auto &l : Log()) got.push_back(l.name + " " + l.col1 + " " + l.col2);
  EXPECT_EQ(got,
            (std::vector<std::string>{"LogON 1 ", "State 3 ", "Service 0x0010 ", "Alarm 0x0104 ",
                                      "Moon 500 ", "EERD (4) Addr4_L 0x1F", "EEWR Addr5_H 0x00"}));
}

// Port 2's select pins latch port 1's byte into a digit or a lamp group.
TEST_F(PanelTest, RaisedSelectPinLatchesPortOneIntoTheDigit) {
  MakePanel();
  fwcore_SetPortByte(1, 0x7B, 0);
  CBFSimDlg::OnIoPort(Ctx(), 2, 0x00, 0x10);  // pin cleared
  EXPECT_EQ(panel->Display().Digit(0), 0);
  CBFSimDlg::OnIoPort(Ctx(), 2, 0x10, 0x10);
  EXPECT_EQ(panel->Display().Digit(0), 0x7B);
  fwcore_SetPortByte(1, 0x60, 0);
  CBFSimDlg::OnIoPort(Ctx(), 1, 0x60, 0xFF);  // the data port itself
  CBFSimDlg::OnIoPort(Ctx(), 0, 0xFF, 0xFF);  // another port
  CBFSimDlg::OnIoPort(Ctx(), 2, 0x10, 0x01);  // bit 4 not written
  CBFSimDlg::OnIoPort(0, 2, 0x10, 0x10);      // no panel
  EXPECT_EQ(panel->Display().Digit(0), 0x7B);
  CBFSimDlg::OnIoPort(Ctx(), 2, 0x80, 0x80);
  EXPECT_EQ(panel->Display().Digit(3), 0x60);
  EXPECT_EQ(face::TextOf(panel->Display().Digits()), "0  1");
}

TEST_F(PanelTest, ByteWriteWithSeveralSelectsFeedsEveryDigitAndBothGroups) {
  MakePanel();
  Click(IDOK);
  widgets.picture.clear();
  fwcore_SetPortByte(1, 0x05, 0);
  CBFSimDlg::OnIoPort(Ctx(), 2, 0xF9, 0xFF);
  for (int d = 0; d < 4; ++d) EXPECT_EQ(panel->Display().Digit(d), 0x05);
  EXPECT_EQ(panel->GroupALatch(), 0x05);
  EXPECT_EQ(panel->GroupBLatch(), 0x05);
  EXPECT_EQ(widgets.picture[IDC_LAMP_NIGHT], PIC_GREEN);
  EXPECT_EQ(widgets.picture[IDC_LAMP_DAY], PIC_GREEN);
  EXPECT_EQ(widgets.picture[IDC_LAMP_MORNING], PIC_OFF);
  EXPECT_EQ(widgets.picture.size(), 16u);
}

TEST_F(PanelTest, GroupAByteSetsLampsHeaterAndFanAndOffersSixLampEvents) {
  MakePanel();
  Click(IDOK);
  widgets.picture.clear();
  fwcore_SetPortByte(1, 0x05, 0);
  CBFSimDlg::OnIoPort(Ctx(), 2, 0x08, 0x08);
  struct Lamp {
    int id, pic;
  };
  for (const Lamp &l : {Lamp{IDC_LAMP_LIGHT, PIC_YELLOW}, Lamp{IDC_LAMP_USER, PIC_OFF},
                        Lamp{IDC_LAMP_HEATER, PIC_YELLOW}, Lamp{IDC_LAMP_FAN, PIC_OFF},
                        Lamp{IDC_LAMP_FILTER, PIC_OFF}, Lamp{IDC_LAMP_AIR, PIC_OFF},
                        Lamp{IDC_LAMP_SENS1, PIC_OFF}, Lamp{IDC_LAMP_SENS2, PIC_OFF}}) {
    SCOPED_TRACE(l.id);
    EXPECT_EQ(widgets.picture[l.id], l.pic);
  }
  EXPECT_EQ(panel->HeaterLamp(), 1);
  EXPECT_EQ(panel->FanLamp(), 0);
  // Of the six offers, those equal to the log's last values (0) are dropped.
  auto names = [&] {
    std::vector<std::string> got;
    for (const auto &l : Log()) got.push_back(l.name + " " + l.col1);
    return got;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"LogON 1", "Light 1", "Heater 1"}));

  // The same byte again changes nothing.
  const size_t calls = widgets.calls.size();
  CBFSimDlg::OnIoPort(Ctx(), 2, 0x08, 0x08);
  EXPECT_EQ(widgets.calls.size(), calls);
  EXPECT_EQ(Log().size(), 3u);

  // Sensor lamps light red; the channel lamps that changed are logged.
  fwcore_SetPortByte(1, 0xC2, 0);
  CBFSimDlg::OnIoPort(Ctx(), 2, 0x08, 0x08);
  EXPECT_EQ(widgets.picture[IDC_LAMP_SENS1], PIC_RED);
  EXPECT_EQ(widgets.picture[IDC_LAMP_SENS2], PIC_RED);
  EXPECT_EQ(panel->HeaterLamp(), 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"LogON 1", "Light 1", "Heater 1", "Light 0",
                                               "User 1", "Heater 0"}));
}

TEST_F(PanelTest, BlinkingHeaterLampTogglesTheHeaterStateAtEveryPhase) {
  MakePanel();
  Click(IDOK);
  for (int phase = 0; phase < 4; ++phase) {
    const uint8_t b = (phase % 2 == 0) ? 0x04 : 0x00;
    fwcore_SetPortByte(1, b, 0);
    CBFSimDlg::OnIoPort(Ctx(), 2, 0x08, 0x08);
    EXPECT_EQ(panel->HeaterLamp(), b ? 1 : 0);
    EXPECT_EQ(widgets.picture[IDC_LAMP_HEATER], b ? PIC_YELLOW : PIC_OFF);
  }
  EXPECT_EQ(LogOf("Heater").size(), 4u);
}

TEST_F(PanelTest, GroupBLightsItsLampsWithoutLogEvents) {
  MakePanel();
  Click(IDOK);
  fwcore_SetPortByte(1, 0xF0, 0);
  CBFSimDlg::OnIoPort(Ctx(), 2, 0x01, 0x01);
  struct Lamp {
    int id, pic;
  };
  for (const Lamp &l : {Lamp{IDC_LAMP_NIGHT, PIC_OFF}, Lamp{IDC_LAMP_MORNING, PIC_OFF},
                        Lamp{IDC_LAMP_DAY, PIC_OFF}, Lamp{IDC_LAMP_EVENING, PIC_OFF},
                        Lamp{IDC_LAMP_PAUSE, PIC_YELLOW}, Lamp{IDC_LAMP_STOP, PIC_RED},
                        Lamp{IDC_LAMP_ALARM, PIC_RED}, Lamp{IDC_LAMP_SERVICE, PIC_BLUE}}) {
    SCOPED_TRACE(l.id);
    EXPECT_EQ(widgets.picture[l.id], l.pic);
  }
  EXPECT_EQ(Log().size(), 1u);
}

// The latches return to 0 at every power on, so a first byte of 0 repaints nothing and
// the first byte that differs repaints the whole group.
TEST_F(PanelTest, LampsKeepTheirPicturesUntilTheGroupChangesAfterPowerOn) {
  MakePanel();
  Click(IDOK);
  fwcore_SetPortByte(1, 0x3F, 0);
  CBFSimDlg::OnIoPort(Ctx(), 2, 0x08, 0x08);
  EXPECT_EQ(panel->HeaterLamp(), 1);
  Click(IDOK);  // off: everything stays as shown, but Auto Temp takes the heater as off
  EXPECT_EQ(widgets.picture[IDC_LAMP_LIGHT], PIC_YELLOW);
  EXPECT_EQ(widgets.picture[IDC_LAMP_HEATER], PIC_YELLOW);
  EXPECT_EQ(panel->HeaterLamp(), 0);
  Click(IDOK);
  EXPECT_EQ(panel->GroupALatch(), 0);
  widgets.picture.clear();
  fwcore_SetPortByte(1, 0x00, 0);
  CBFSimDlg::OnIoPort(Ctx(), 2, 0x08, 0x08);
  EXPECT_TRUE(widgets.picture.empty());
  fwcore_SetPortByte(1, 0x01, 0);
  CBFSimDlg::OnIoPort(Ctx(), 2, 0x08, 0x08);
  EXPECT_EQ(widgets.picture.size(), 8u);
}

// Sets the heater and fan lamps through a group A byte, as the firmware does.
void SetLamps(intptr_t ctx, bool heater, bool fan) {
  const uint8_t b = (heater ? 0x04 : 0) | (fan ? 0x08 : 0) | 0x40;  // sensor lamp: always a change
  fwcore_SetPortByte(1, b, 0);
  CBFSimDlg::OnIoPort(ctx, 2, 0x08, 0x08);
  fwcore_SetPortByte(1, b & ~0x40, 0);
  CBFSimDlg::OnIoPort(ctx, 2, 0x08, 0x08);
}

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
    EXPECT_EQ(panel->StepCounter(), step <= 10 ? step : step - 11);
  }
  EXPECT_EQ(widgets.trackbar[IDC_AQUA_TEMP].pos, 250);
  widgets.ClickCheck(*panel, IDC_AUTO_TEMP, true);
  EXPECT_FALSE(widgets.enabled[IDC_AQUA_TEMP]);
}

TEST_F(PanelTest, StatusTimerShowsDutiesTemperaturesCountersAndTheClock) {
  MakePanel();
  Click(IDOK);  // sets the clock from the pickers: 1 February 2013, 09:00
  fwcore_SetPwmDuty(0, 1020);
  fwcore_SetPwmDuty(1, 40000);
  widgets.DragTrackbar(*panel, IDC_AQUA_TEMP, 233);
  Idle(100);
  EXPECT_EQ(widgets.text[IDC_PWM1], "1020");
  EXPECT_EQ(widgets.text[IDC_PWM2], "-25536");  // shown as a signed 16-bit number
  EXPECT_EQ(widgets.text[IDC_AQUA_TEXT], "+23.3C");
  EXPECT_EQ(widgets.text[IDC_AIR_TEXT], "+23.0C");
  EXPECT_EQ(widgets.text[IDC_EE_READ], std::to_string(fwcore_GetEeReadCounter()));
  EXPECT_EQ(widgets.text[IDC_EE_WRITE], std::to_string(fwcore_GetEeWriteCounter()));
  EXPECT_EQ(widgets.text[IDC_RTC_DATE], "01.02.2013");
  EXPECT_EQ(widgets.text[IDC_RTC_TIME], "09:00:00");
}

TEST_F(PanelTest, SetWhileOffSetsTheShownClockAtOnce) {
  MakePanel();
  widgets.pickers[IDC_DATE] = {2020, 5, 6, 0, 0, 0};
  widgets.pickers[IDC_TIME] = {2000, 1, 1, 10, 20, 45};
  Click(IDC_SET_CLOCK);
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
  widgets.updown[IDC_SPEED].pos = 7;
  panel->OnVScroll(IDC_AQUA_TEMP);  // another control: nothing
  EXPECT_EQ(panel->TimeScale(), 50);
}

TEST_F(PanelTest, ConfirmedLogSelectionIsUsedAndSavedWithoutLogOnAndLogOff) {
  MakePanel();
  widgets.logDialog = [](CVovororuLogSelectDlg &d) {
    for (const auto &box : CVovororuLogSelectDlg::BOXES) d.SetCheck(box.id, false);
    return 1;
  };
  Click(IDC_SET_LOG);
  EXPECT_EQ(panel->LogMask(), 0u);
  EXPECT_EQ(panel->History().Mask(), 3u);
  Click(IDOK);
  CBFSimDlg::OnInformer(Ctx(), 0, 1);
  Click(IDOK);
  const auto log = Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].name, "LogON");
  EXPECT_EQ(log[1].name, "LogOFF");
  EXPECT_EQ(UserValue("LogMask"), 0);

  widgets.logDialog = [](CVovororuLogSelectDlg &d) {
    d.SetCheck(1000, true);
    return 2;
  };
  Click(IDC_SET_LOG);
  EXPECT_EQ(panel->LogMask(), 0u);
}

TEST_F(PanelTest, UnwritableLogFolderIsShownOnceAndTheDeviceStillRuns) {
  std::ofstream(root + "/plain") << "x";
  setenv("XDG_STATE_HOME", (root + "/plain").c_str(), 1);
  MakePanel();
  Click(IDOK);
  EXPECT_TRUE(panel->Running());
  ASSERT_EQ(widgets.problems.size(), 1u);
  EXPECT_NE(widgets.problems[0].find("cannot create"), std::string::npos) << widgets.problems[0];
  CBFSimDlg::OnInformer(Ctx(), 0, 1);
  Idle(1000);
  EXPECT_EQ(widgets.problems.size(), 1u);

  // Once the folder can be made, the next power on clears the message.
  std::filesystem::remove(root + "/plain");
  Click(IDOK);
  Click(IDOK);
  ASSERT_EQ(widgets.problems.size(), 2u);
  EXPECT_EQ(widgets.problems[1], "");
}

TEST_F(PanelTest, PaintDrawsTheFourDigitsAtTheDisplaysPlace) {
  MakePanel();
  fwcore_SetPortByte(1, 0xFF, 0);
  CBFSimDlg::OnIoPort(Ctx(), 2, 0x20, 0x20);
  RecordingSurface s;
  panel->OnPaint(s);
  ASSERT_EQ(s.strokes.size(), 32u);
  EXPECT_EQ(s.strokes[8].x0, widgets.placeholder.left + 8 + 36 + 6);  // digit 1, segment a
  EXPECT_EQ(s.strokes[8].pen.colour, Rgb(0, 128, 0));
  EXPECT_EQ(s.strokes[0].pen.colour, Rgb(208, 208, 208));
}

}  // namespace
