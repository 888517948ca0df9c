// The panel as its user meets it: a clock that never runs backwards, the Speed control
// showing the speed in force, device keys held with the mouse, settings problems that
// stay shown until a save succeeds and name their cause, and "Off" waiting off the event
// loop, also for a configuration file another process has locked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "DeviceFace.h"
#include "PanelLayout.h"
#include "child_process.h"
#include "fw_harness.h"
#include "fwcore.h"
#include "host/testing.h"
#include "panel_fixture.h"

namespace {

using simtest::LogLine;
using simtest::PanelTest;

// "dd.mm.yyyy" and "hh:mm:ss" as one number that grows with the time.
int64_t ClockTextValue(const std::string &date, const std::string &time) {
  int d = 0, mo = 0, y = 0, h = 0, mi = 0, s = 0;
  if (std::sscanf(date.c_str(), "%d.%d.%d", &d, &mo, &y) != 3) return -1;
  if (std::sscanf(time.c_str(), "%d:%d:%d", &h, &mi, &s) != 3) return -1;
  return ((((y * 13LL + mo) * 32 + d) * 24 + h) * 60 + mi) * 60 + s;
}

// A log line's "yyyy.mm.dd" and "hh:mm:ss" the same way.
int64_t StampValue(const LogLine &l) {
  LocalDateTime t;
  if (!ReadLogStamp(l.date, l.time, t)) return -1;
  return ((((t.year * 13LL + t.month) * 32 + t.day) * 24 + t.hour) * 60 + t.minute) * 60 + t.second;
}

// ---------------------------------------------------------------- the clock

// Speed changes re-base the clock where it stands, power off keeps the time at which the
// device stopped, and "LogON" carries the pickers' time: neither the log nor the clock
// texts ever step back.
TEST_F(PanelTest, ClockNeverRunsBackwardsOverSpeedChangesAndPowerOff) {
  MakePanel();
  int64_t lastText = -1;
  std::string backwards;
  auto sample = [&] {
    const std::string date = widgets.text[IDC_RTC_DATE], time = widgets.text[IDC_RTC_TIME];
    const int64_t v = ClockTextValue(date, time);
    if (v < 0) return;
    if (v < lastText && backwards.empty()) backwards = date + " " + time;
    lastText = v;
  };
  auto speed = [&](int s) {
    return [this, s] {
      widgets.updown[IDC_SPEED].max = std::max(widgets.updown[IDC_SPEED].max, s);
      widgets.SpinUpDown(*panel, IDC_SPEED, s);
    };
  };
  Click(IDOK);
  std::vector<Action> actions = {{6000, speed(1000)}, {9000, speed(7)}, {12000, speed(1)}};
  for (int64_t t = 0; t <= 15000; t += 50) actions.push_back({t, sample});
  RunFirmware(15000, actions);
  EXPECT_EQ(panel->TimeScale(), 1);
  const int64_t beforeOff = fwcore_GetRtcTime();
  Click(IDOK);
  const int64_t afterOff = fwcore_GetRtcTime();
  EXPECT_GE(afterOff, beforeOff);
  EXPECT_LE(afterOff, beforeOff + 1);

  // Off, the clock texts go on from there at rate 1.
  for (int s = 1; s <= 10; ++s) {
    fwcore_UseVirtualClock(static_cast<uint32_t>(fwtest::LocalSeconds(2013, 2, 25, 12, 0, 15 + s)),
                           0);
    Idle(1000);
    sample();
  }
  EXPECT_EQ(fwcore_GetRtcTime(), afterOff + 10);
  EXPECT_EQ(backwards, "") << "the clock text stepped back to it";

  const auto log = Log();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log.front().name, "LogON");
  EXPECT_EQ(log.front().date, "2013.02.01");
  EXPECT_EQ(log.front().time.substr(0, 5), "09:00");
  EXPECT_EQ(log.back().name, "LogOFF");
  for (size_t i = 1; i < log.size(); ++i)
    ASSERT_GE(StampValue(log[i]), StampValue(log[i - 1]))
        << "line " << i << " " << log[i].name << " at " << log[i].date << " " << log[i].time
        << " after " << log[i - 1].date << " " << log[i - 1].time;
  // At speed 1000 for three seconds the clock ran some 50 simulated minutes.
  EXPECT_GE(StampValue(log.back()) - StampValue(log.front()), 3000);
}

// ---------------------------------------------------------------- the Speed control

TEST_F(PanelTest, SpeedControlShowsTheStoredSpeedAndStepsFromThere) {
  struct Case {
    const char *name;
    int stored, shown, rangeMax, stepDown;
  };
  const Case cases[] = {
      {"within the control's range", 150, 150, 200, 149},
      {"above it", 1000, 1000, 1000, 999},
      {"above the clock's limit", 5000, 1000, 1000, 999},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Restart("[UserData]\nTimeScale=" + std::to_string(c.stored) + "\n");
    EXPECT_EQ(widgets.updown[IDC_SPEED].pos, c.shown);
    EXPECT_EQ(widgets.text[IDC_SPEED_TEXT], std::to_string(c.shown));
    EXPECT_EQ(widgets.updown[IDC_SPEED].max, c.rangeMax);
    widgets.SpinUpDown(*panel, IDC_SPEED, widgets.updown[IDC_SPEED].pos - 1);
    EXPECT_EQ(panel->TimeScale(), c.stepDown);
    EXPECT_EQ(widgets.text[IDC_SPEED_TEXT], std::to_string(c.stepDown));
  }
}

// ---------------------------------------------------------------- keys held

// From the press to the release, and at least the 200 ms of a click.
TEST_F(PanelTest, KeyHeldWithTheMouseStaysOnTheInputFromPressToRelease) {
  struct Case {
    const char *name;
    int64_t holdMs;
    int64_t releasedBy;  // the level is 0 from here on
  };
  const Case cases[] = {
      {"short press lasts a click", 40, 200},
      {"just a click", 200, 200},
      {"held", 1500, 1500},
  };
  MakePanel();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t t0 = widgets.Now();
    ASSERT_TRUE(panel->OnKeyDown(IDC_KEY_UP));
    Idle(c.holdMs);
    EXPECT_EQ(fwcore_GetADCValue(0), CBFSimDlg::KeyLevel(8));
    ASSERT_TRUE(panel->OnKeyUp(IDC_KEY_UP));
    if (c.releasedBy > c.holdMs) {
      Idle(c.releasedBy - c.holdMs - 1);
      EXPECT_EQ(fwcore_GetADCValue(0), CBFSimDlg::KeyLevel(8));
      Idle(1);
    }
    EXPECT_EQ(fwcore_GetADCValue(0), 0) << "at " << widgets.Now() - t0 << " ms";
    Idle(300);
  }
  EXPECT_FALSE(panel->OnKeyDown(IDC_SET_CLOCK)) << "no key";
}

// Down held in the menu repeats as on the device; a click moves one item.
TEST_F(PanelTest, DownHeldInTheMenuRepeatsLikeTheDevicesKeypad) {
  MakePanel();
  Click(IDOK);
  std::string afterClick, afterHold;
  RunFirmware(9000, {{5000, [&] { Click(IDC_KEY_ENTER); }},
                     {5600, [&] { Click(IDC_KEY_DOWN); }},
                     {6200, [&] { afterClick = face::TextOf(panel->Display().Digits()); }},
                     {6300, [&] { panel->OnKeyDown(IDC_KEY_DOWN); }},
                     {8300, [&] { panel->OnKeyUp(IDC_KEY_DOWN); }},
                     {8800, [&] { afterHold = face::TextOf(panel->Display().Digits()); }}});
  EXPECT_EQ(afterClick, "HEAt");
  // 2 s held: the press and repeats at 0.5 s and every 0.2 s: HEAt -> FAn -> ... -> ConF.
  EXPECT_EQ(afterHold, "ConF");
}

// ---------------------------------------------------------------- problems shown

// The title leads with what failed; the message stays until a later save succeeds.
TEST_F(PanelTest, SettingsProblemStaysShownUntilALaterSaveSucceeds) {
  struct Case {
    const char *name;
    std::function<bool(const std::string &folder, const std::string &file)> block, unblock;
    const char *summary;
  };
  const Case cases[] = {
      {"read-only folder",
       [](const std::string &folder, const std::string &) {
         return geteuid() != 0 && chmod(folder.c_str(), 0500) == 0;
       },
       [](const std::string &folder, const std::string &) {
         return chmod(folder.c_str(), 0700) == 0;
       },
       "settings not saved: folder is read-only"},
      {"a folder in the file's place",
       [](const std::string &, const std::string &file) {
         return std::remove(file.c_str()) == 0 && mkdir(file.c_str(), 0700) == 0;
       },
       [](const std::string &, const std::string &file) { return rmdir(file.c_str()) == 0; },
       "settings not saved: a folder has its name"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Restart(std::string("[UserData]\nAquaTemp=260\n"));
    if (!c.block(configDir + "/RidivaruVov", ConfigPath())) continue;  // root writes anyway
    widgets.problems.clear();
    Click(IDOK);
    Click(IDOK);
    ASSERT_EQ(widgets.problems.size(), 1u);
    EXPECT_EQ(widgets.problems.back(), c.summary);
    EXPECT_NE(widgets.problemDetails.back().find("configuration file " + ConfigPath()),
              std::string::npos)
        << widgets.problemDetails.back();

    // A new log file at the next power on does not clear it; a good save does.
    Click(IDOK);
    EXPECT_EQ(widgets.problems.back(), c.summary);
    ASSERT_TRUE(c.unblock(configDir + "/RidivaruVov", ConfigPath()));
    Click(IDOK);
    EXPECT_EQ(widgets.problems.back(), "");
    EXPECT_EQ(UserValue("AquaTemp"), 260);
  }
}

// ---------------------------------------------------------------- Off without a freeze

// Recording widgets that go on serving timers while the panel waits.
class ServingWidgets : public simtest::RecordingWidgets {
 public:
  bool ServesEventsWhileWaiting() const override { return true; }
};

// The window's event loop while "Off" waits: the status and stop-wait timers every 10 ms
// until the panel is off (20 s at most); how many turns it took.
int ServeUntilStopped(CBFSimDlg &panel) {
  int polls = 0;
  while (panel.Stopping() && polls < 2000) {
    panel.OnTimer(TIMER_STATUS);
    panel.OnTimer(CBFSimDlg::TIMER_STOP_WAIT);
    usleep(10000);
    ++polls;
  }
  return polls;
}

// With the real firmware thread in its start-up animation, "Off" returns at once with the
// power button disabled; the clock texts go on; once the thread has ended the button is
// enabled again and shows "On", and the log ends with "LogOFF".
TEST(PanelOffTest, OffDuringTheAnimationReturnsAtOnceAndFinishesWhenTheFirmwareHasEnded) {
  const fwtest::TempDir scratch("simoff");
  const std::string &root = scratch.Path();
  fwtest_ResetAll();
  ServingWidgets widgets;
  {
    CBFSimDlg panel(widgets, root + "/cfg", root + "/logs");
    panel.OnInitDialog();
    panel.OnCommand(IDOK);
    ASSERT_TRUE(panel.Running());
    for (int i = 0; i < 20; ++i) {  // 300 ms of ticks into the animation
      panel.OnTimer(TIMER_TICK);
      usleep(15000);
    }
    panel.OnCommand(IDOK);
    EXPECT_TRUE(panel.Stopping());
    EXPECT_FALSE(widgets.enabled[IDOK]);
    EXPECT_TRUE(widgets.TimerRunning(CBFSimDlg::TIMER_STOP_WAIT));
    // A click on the disabled button, as a queued one would be, changes nothing.
    panel.OnCommand(IDOK);
    EXPECT_FALSE(panel.Running());
    const int polls = ServeUntilStopped(panel);
    EXPECT_FALSE(panel.Stopping());
    EXPECT_GT(polls, 10) << "the animation holds the firmware for a while";
    EXPECT_TRUE(widgets.enabled[IDOK]);
    EXPECT_EQ(widgets.text[IDOK], "On");
    EXPECT_FALSE(widgets.TimerRunning(CBFSimDlg::TIMER_STOP_WAIT));
    const auto log = simtest::ParseLog(simtest::ReadFile(panel.History().FileName()));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().name, "LogOFF");
  }
  fwcore_Close();
  fwtest_ResetAll();
}

// A lock file that cannot be used is named in the title, not taken for a full disk.
TEST_F(PanelTest, SettingsProblemNamesALockFileThatCannotBeUsed) {
  Restart(std::string("[UserData]\nAquaTemp=260\n"));
  const std::string lock = ConfigPath() + ".lock";
  std::remove(lock.c_str());
  ASSERT_EQ(symlink(ConfigPath().c_str(), lock.c_str()), 0);
  widgets.problems.clear();
  Click(IDOK);
  Click(IDOK);
  ASSERT_FALSE(widgets.problems.empty());
  EXPECT_EQ(widgets.problems.back(),
            "settings not saved: the lock file is not usable: " + lock + " is a symbolic link");
  EXPECT_EQ(widgets.problemDetails.back(),
            "Settings: cannot write the configuration file " + ConfigPath() +
                ": the lock file is not usable: " + lock + " is a symbolic link");
  ASSERT_EQ(std::remove(lock.c_str()), 0);
  Click(IDOK);
  Click(IDOK);
  EXPECT_EQ(widgets.problems.back(), "");
}

// Another process holds the configuration file's lock through a power off: "Off" returns
// at once, the window is served while the settings and the EEPROM wait for the lock once,
// and the title names the holder.
TEST(PanelOffTest, OffWithTheConfigurationLockedWaitsOnceOffTheEventLoopAndNamesTheHolder) {
  using Clock = std::chrono::steady_clock;
  const fwtest::TempDir scratch("simlock");
  const std::string config = scratch.Path() + "/cfg";
  fwtest::WriteText(config, "[UserData]\nAquaTemp=260\n");
  fwtest_ResetAll();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  fwtest::Child holder = fwtest::Child::Fork([&] {
    close(ready[0]);
    const int fd = open((config + ".lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || flock(fd, LOCK_EX) != 0 || write(ready[1], "y", 1) != 1) return 2;
    for (;;) pause();
  });
  close(ready[1]);
  char said = 0;
  ASSERT_EQ(read(ready[0], &said, 1), 1);
  close(ready[0]);
  const int shippedWait = CBFSimDlg::settingsSaveWaitMs;
  CBFSimDlg::settingsSaveWaitMs = 500;
  fwtest_SetDelayDivisor(10);  // the start-up animation in 0.3 s
  ServingWidgets widgets;
  {
    CBFSimDlg panel(widgets, config, scratch.Path() + "/logs");
    panel.OnInitDialog();
    panel.OnCommand(IDOK);
    ASSERT_TRUE(panel.Running());
    widgets.SetTrackbarPos(IDC_AQUA_TEMP, 270);
    widgets.problems.clear();
    const Clock::time_point off = Clock::now();
    panel.OnCommand(IDOK);
    EXPECT_TRUE(panel.Stopping());
    EXPECT_TRUE(widgets.problems.empty()) << "the save waits on the panel's thread, not here";
    const int polls = ServeUntilStopped(panel);
    const auto stopped = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - off);
    EXPECT_FALSE(panel.Stopping());
    EXPECT_GE(polls, 2) << "the window was served while the lock was waited for";
    // Ten writes that each waited would take five seconds.
    EXPECT_LT(stopped.count(), 4000) << "the lock was waited for more than once";
    ASSERT_FALSE(widgets.problems.empty());
    EXPECT_EQ(widgets.problems.back(),
              "settings not saved: the configuration is locked by process " +
                  std::to_string(holder.Pid()));
  }
  CBFSimDlg::settingsSaveWaitMs = shippedWait;
  EXPECT_EQ(fwtest::ReadText(config), "[UserData]\nAquaTemp=260\n");
  holder.Signal(SIGKILL);
  holder.Wait();
  fwcore_Close();
  fwtest_ResetAll();
}

}  // namespace
