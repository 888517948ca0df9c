// The panel's logic on recording widgets against the real library, without the firmware
// running: initialisation, power, close and about, the log callbacks, the status texts
// and the log selection.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "PanelLayout.h"
#include "SimPaths.h"
#include "fwcore.h"
#include "panel_fixture.h"

namespace {

using simtest::PanelTest;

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
  EXPECT_EQ(log.back().column1, "1");
  EXPECT_EQ(log.back().column2, "");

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
  for (const auto &l : Log()) got.push_back(l.name + " " + l.column1 + " " + l.column2);
  EXPECT_EQ(got,
            (std::vector<std::string>{"LogON 1 ", "State 3 ", "Service 0x0010 ", "Alarm 0x0104 ",
                                      "Moon 500 ", "EERD (4) Addr4_L 0x1F", "EEWR Addr5_H 0x00"}));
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
  // The title leads with what failed; the whole text names the file and the reason.
  EXPECT_EQ(widgets.problems[0], "log not created: no log folder");
  EXPECT_NE(widgets.problemDetails[0].find("cannot create " + root + "/plain/RidivaruVov/BF_"),
            std::string::npos)
      << widgets.problemDetails[0];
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

// Folders others can write to are not used: the window says so in its title from the
// start and after every power on, the device runs with default settings, and nothing is
// read from or written to either folder.
TEST_F(PanelTest, RefusedFoldersAreShownAndNeitherIsUsed) {
  const std::string text = "[UserData]\nTimeScale=7\n";
  ASSERT_TRUE(MakePrivateFolder(configDir + "/RidivaruVov"));
  std::ofstream(ConfigPath()) << text;
  ASSERT_TRUE(MakePrivateFolder(LogDir()));
  chmod((configDir + "/RidivaruVov").c_str(), 0777);
  chmod(LogDir().c_str(), 0770);
  MakePanel();
  ASSERT_EQ(widgets.problems.size(), 1u);
  const std::string shown = widgets.problems[0];
  EXPECT_EQ(shown,
            "settings not kept: folder writable by others (mode 0777); "
            "no log: folder writable by others (mode 0770)");
  const std::string whole = widgets.problemDetails.at(0);
  EXPECT_EQ(whole.find("settings not kept: folder writable by others (mode 0777): " + configDir +
                       "/RidivaruVov"),
            0u)
      << whole;
  EXPECT_NE(whole.find("; no log: folder writable by others (mode 0770): " + LogDir()),
            std::string::npos)
      << whole;
  EXPECT_EQ(panel->TimeScale(), 1);  // the file's 7 was not read

  Click(IDOK);
  EXPECT_TRUE(panel->Running());
  Click(IDOK);
  Click(IDOK);
  EXPECT_EQ(widgets.problems.back(), shown);
  EXPECT_EQ(Config(), text);
  EXPECT_TRUE(LogFiles().empty());
  EXPECT_EQ(fwcore_SetConfigInt("Probe", 1), 0);  // the library has no file
}

}  // namespace
