// soak_test.cpp - the chaos soak: a fixed-seed user plays with the panel for at least a
// simulated year (keys with random holds, both sliders over their whole range, the
// sensor boxes, Auto Temp, the speed, the clock set anywhere from 2010 to the last
// minute of 2025, the log selection, Reset, power cycles and restarts of the program)
// while every invariant is checked as the device runs.
//
// FWCORE_SOAK_DAYS sets the simulated days (default 366; 31 with the address sanitizer, 3
// with the thread sanitizer) and FWCORE_SOAK_SEED the seed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "CVovororuLogSelectDlg.h"
#include "PanelLayout.h"
#include "e2e.h"
#include "fwcore.h"
#include "rig.h"
#include "ui/ui.h"

namespace rel {
namespace {

// The virtual-time soak runs on one thread, so the thread sanitizer has little to see.
constexpr int64_t DEFAULT_DAYS = THREAD_SANITIZER ? 3 : ADDRESS_SANITIZER ? 31 : 366;

constexpr int64_t DAY_MS = 86'400'000;
// Longest time without a main-loop pass: the 3 s start-up after a power on or Reset.
constexpr int64_t STALL_MS = 3600;

int64_t EnvNumber(const char *name, int64_t def) {
  const char *v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtoll(v, nullptr, 10) : def;
}

using e2e::KnownScreen;

// What the soak did and saw, for the report.
struct Figures {
  int64_t virtualMs = 0;
  int64_t simulatedMs = 0;
  int64_t passes = 0;
  int64_t clicks = 0, holds = 0, drags = 0, boxes = 0, autoTemps = 0, speeds = 0;
  int64_t clockSets = 0, logSelections = 0, resets = 0, powerCycles = 0, restarts = 0;
  int64_t informs = 0, logFiles = 0, logLines = 0, savesChecked = 0;
  int64_t longestGapMs = 0;
};

enum class Leave { None, PowerCycle, Restart, Fault };

class ChaosSoak {
 public:
  ChaosSoak(uint64_t seed, int64_t days) : rng_(seed), targetMs_(days * DAY_MS) {}

  void Run() {
    WriteText(config_, ForeignConfig());
    SetStartingScale();
    StartProgram(LocalSeconds(2013, 2, 25, 12, 0, 0));
    while (fault_.empty() && f_.simulatedMs < targetMs_) {
      if (!rig_->Panel().Running()) {
        OffActions();
        if (!rig_->Power()) Fail("the power command did not switch the panel on");
        lastPass_ = rig_->Now();
        runStart_ = rig_->Now();
      }
      leave_ = Leave::None;
      const bool ran = rig_->Run([this](int64_t now) { return Step(now); });
      if (!ran) Fail("the firmware did not run in virtual time");
      if (leave_ == Leave::PowerCycle) PowerOff();
      if (leave_ == Leave::Restart) RestartProgram();
    }
    if (fault_.empty() && rig_->Panel().Running()) {
      leave_ = Leave::None;
      PowerOff();
    }
    if (rig_->Widgets().ProblemCount() != 0) Fail("the panel showed " + rig_->Widgets().Problem());
    rig_.reset();
  }

  const std::string &Fault() const { return fault_; }
  const Figures &Stats() const { return f_; }

 private:
  int Pick(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }
  bool Chance(int percent) { return Pick(1000) < percent * 10; }

  void Fail(const std::string &what) {
    if (!fault_.empty()) return;
    char where[96];
    std::snprintf(where, sizeof where, " (virtual %" PRId64 " ms, simulated day %" PRId64 ")",
                  rig_ ? rig_->Now() : 0, f_.simulatedMs / DAY_MS);
    fault_ = what + where;
  }

  // The program starts at speed 1000, as a long run is set up.
  void SetStartingScale() {
    fwcore_Open(config_.c_str());
    fwcore_SetConfigInt(CBFSimDlg::KEY_TIME_SCALE, 1000);
    fwcore_Close();
  }

  void StartProgram(int64_t seconds) {
    rig_ = std::make_unique<PanelRig>(config_, logDir_, seconds);
    // The new program's time starts at 0.
    nextAction_ = 0;
    holdKey_ = 0;
    scaleBurstEnd_ = 0;
    fwcore_SetupGetter(&Getter, reinterpret_cast<intptr_t>(this));
    fwcore_SetupInformerNotify(&Informer, reinterpret_cast<intptr_t>(this));
  }

  // Every main-loop pass asks for the sensor inputs once.
  static int Getter(intptr_t ctx, int request, int argument) {
    auto *soak = reinterpret_cast<ChaosSoak *>(ctx);
    if (request == 10) {
      ++soak->f_.passes;
      soak->lastPass_ = soak->rig_->Now();
    }
    return CBFSimDlg::OnGetter(reinterpret_cast<intptr_t>(&soak->rig_->Panel()), request, argument);
  }

  static void Informer(intptr_t ctx, int code, int value) {
    auto *soak = reinterpret_cast<ChaosSoak *>(ctx);
    ++soak->f_.informs;
    if (code < 0 || code > 2)
      soak->Fail("informer code " + std::to_string(code));
    else if (code == 0 && (value < 0 || value > 3))
      soak->Fail("operating mode " + std::to_string(value));
    CBFSimDlg::OnInformer(reinterpret_cast<intptr_t>(&soak->rig_->Panel()), code, value);
  }

  // One virtual millisecond of a running device.
  int Step(int64_t now) {
    if (leave_ != Leave::None) return 1;
    const int scale = rig_->Panel().TimeScale();
    ++f_.virtualMs;
    f_.simulatedMs += scale;

    if (!KnownScreen(UiScreenCurrent)) Fail("screen " + std::to_string(UiScreenCurrent));
    if (Menu.pos >= MENU_ITEM_COUNT) Fail("menu position " + std::to_string(Menu.pos));
    const int64_t gap = now - lastPass_;
    if (gap > f_.longestGapMs && now - runStart_ > 0) f_.longestGapMs = gap;
    if (gap > STALL_MS) Fail("no main-loop pass for " + std::to_string(gap) + " ms");
    if (now % 1000 == 0) {
      const std::string bad = EepromOutOfRange();
      if (!bad.empty()) Fail("EEPROM: " + bad);
    }
    if (!fault_.empty()) {
      leave_ = Leave::Fault;
      return 1;
    }

    if (holdKey_ != 0) {
      // A held key: the panel's button is clicked again before its release timer ends.
      if (now >= holdEnd_) {
        holdKey_ = 0;
      } else if (now >= nextReclick_) {
        rig_->Click(KEY_BUTTONS[holdKey_ - 1]);
        nextReclick_ = now + 100;
      }
    }
    if (scaleBurstEnd_ != 0 && now >= scaleBurstEnd_) {
      // Only the configuration file gives speeds above 200: the user restarts the program.
      scaleBurstEnd_ = 0;
      leave_ = Leave::Restart;
      return 1;
    }
    if (now >= nextAction_ && holdKey_ == 0) {
      RunningAction(now);
      nextAction_ = now + 1 + Pick(400);
    }
    return leave_ != Leave::None ? 1 : 0;
  }

  void RunningAction(int64_t now) {
    const int r = Pick(1000);
    if (r < 420) {
      ++f_.clicks;
      rig_->Click(KEY_BUTTONS[Pick(12)]);
    } else if (r < 520) {
      ++f_.holds;
      holdKey_ = 1 + Pick(12);
      holdEnd_ = now + 200 + Pick(Chance(20) ? 6000 : 1200);
      nextReclick_ = now;
    } else if (r < 950) {
      CommonAction();
    } else if (r < 962) {
      ++f_.resets;
      rig_->Click(IDC_RESET);
      lastPass_ = now;  // the start-up runs again
    } else if (r < 970 && scaleBurstEnd_ == 0) {
      ++f_.speeds;
      rig_->Spin(1 + Pick(200));
      scaleBurstEnd_ = now + 100 + Pick(1500);
    } else if (r < 975) {
      ++f_.powerCycles;
      leave_ = Leave::PowerCycle;
    } else if (r < 977) {
      leave_ = Leave::Restart;
    }
  }

  // What the user may do whether the device is on or off.
  void CommonAction() {
    vhost::VirtualWidgets &w = rig_->Widgets();
    const int r = Pick(430);
    if (r < 150) {
      ++f_.drags;
      const int id = Pick(2) == 0 ? IDC_AQUA_TEMP : IDC_AIR_TEMP;
      if (!w.IsEnabled(id)) return;
      const int pos = Chance(15) ? (Pick(2) == 0 ? 150 : 450) : 150 + Pick(301);
      rig_->Drag(id, pos);
    } else if (r < 300) {
      ++f_.boxes;
      const int id = Pick(2) == 0 ? IDC_SENSOR1 : IDC_SENSOR2;
      rig_->Check(id, !w.GetCheck(id));
    } else if (r < 340) {
      ++f_.autoTemps;
      rig_->Check(IDC_AUTO_TEMP, !w.GetCheck(IDC_AUTO_TEMP));
    } else if (r < 400) {
      ++f_.clockSets;
      SetPickers();
      rig_->Click(IDC_SET_CLOCK);
    } else {
      ++f_.logSelections;
      rig_->LogChoice().clear();
      if (!Chance(10)) {
        const bool all = Chance(50);
        for (const auto &box : CVovororuLogSelectDlg::BOXES)
          rig_->LogChoice()[box.id] = all || Pick(2) == 0;
      }
      rig_->Click(IDC_SET_LOG);
    }
  }

  // Any date the device's one-byte year and 4-bit stored year can meet, with the first
  // day of 2010 and the last minute of 2025 often.
  void SetPickers() {
    LocalDateTime t;
    const int r = Pick(10);
    if (r == 0) {
      t = {2010, 1, 1, 0, 0, 0};
    } else if (r <= 2) {
      t = {2025, 12, 31, 23, 59, 0};
    } else if (r == 3) {
      t = {2010 + Pick(16), 1 + Pick(12), 28 + Pick(4), 23, 59, 0};  // month ends, carried over
    } else {
      t = {2010 + Pick(16), 1 + Pick(12), 1 + Pick(31), Pick(24), Pick(60), 0};
    }
    rig_->Widgets().SetDateTime(IDC_DATE, t);
    rig_->Widgets().SetDateTime(IDC_TIME, t);
  }

  // With the device off: a few things done, a while waited.
  void OffActions() {
    for (int n = Pick(4); n > 0; --n) {
      if (Pick(3) == 0) {
        ++f_.clicks;
        rig_->Click(KEY_BUTTONS[Pick(12)]);
      } else {
        CommonAction();
      }
      rig_->Idle(Pick(3000));
    }
  }

  // Power off: the settings and the EEPROM are saved and the image reloaded from the
  // file; nothing the firmware or the user changed may be lost on the way.
  void PowerOff() {
    uint8_t image[256];
    for (int i = 0; i < 256; ++i) image[i] = static_cast<uint8_t>(fwcore_GetEeByte(i));
    const std::string logFile = rig_->Panel().History().FileName();
    if (rig_->Power()) Fail("the power command did not switch the panel off");
    for (int i = 0; i < 256; ++i)
      if (fwcore_GetEeByte(i) != image[i]) Fail("EEPROM byte " + std::to_string(i) + " lost");
    const std::string text = ReadText(config_);
    const std::vector<int> saved = FileEeprom(text);
    for (int i = 0; i < 256; ++i)
      if (saved[i] != image[i]) Fail("EEPROM byte " + std::to_string(i) + " not in the file");
    CheckSettings(text);
    const std::string missing = MissingForeignLine(text);
    if (!missing.empty()) Fail("the configuration file lost the line `" + missing + "`");
    ++f_.savesChecked;
    CheckLog(logFile, true);
  }

  void CheckSettings(const std::string &text) {
    vhost::VirtualWidgets &w = rig_->Widgets();
    CBFSimDlg &p = rig_->Panel();
    const LocalDateTime d = w.GetDateTime(IDC_DATE);
    const LocalDateTime t = w.GetDateTime(IDC_TIME);
    const struct {
      const char *key;
      int want;
    } keys[] = {
        {CBFSimDlg::KEY_AQUA_TEMP, w.GetTrackbarPos(IDC_AQUA_TEMP)},
        {CBFSimDlg::KEY_AIR_TEMP, w.GetTrackbarPos(IDC_AIR_TEMP)},
        {CBFSimDlg::KEY_SENSOR1, p.Sensor1()},
        {CBFSimDlg::KEY_SENSOR2, p.Sensor2()},
        {CBFSimDlg::KEY_AUTO_TEMP, p.AutoTemp()},
        {CBFSimDlg::KEY_LOG_MASK, static_cast<int>(p.LogMask())},
        {CBFSimDlg::KEY_RTC_YMD, CBFSimDlg::PackedYmd(d)},
        {CBFSimDlg::KEY_RTC_HM, CBFSimDlg::PackedHm(t)},
        {CBFSimDlg::KEY_TIME_SCALE, p.TimeScale()},
    };
    for (const auto &k : keys) {
      const int got = FileUserInt(text, k.key, INT32_MIN);
      if (got != k.want)
        Fail(std::string("setting ") + k.key + " saved as " + std::to_string(got) + ", not " +
             std::to_string(k.want));
    }
  }

  // A finished log file: every line in the documented format. It is removed once checked,
  // so that a long soak keeps its disk use small.
  void CheckLog(const std::string &path, bool closedByPowerOff) {
    if (path.empty()) return;
    const LogFileCheck c = CheckLogFile(path, closedByPowerOff);
    if (!c.fault.empty()) Fail("log: " + c.fault);
    ++f_.logFiles;
    f_.logLines += static_cast<int64_t>(c.lines);
    ::unlink(path.c_str());
  }

  // The window is closed (a running firmware stopped and its EEPROM saved, no settings
  // saved, no "LogOFF") and the program started again on the same files.
  void RestartProgram() {
    ++f_.restarts;
    const bool wasRunning = rig_->Panel().Running();
    const std::string logFile = wasRunning ? rig_->Panel().History().FileName() : "";
    const int64_t wallSeconds = rig_->LibraryMs() / 1000 + 1;
    uint8_t image[256];
    for (int i = 0; i < 256; ++i) image[i] = static_cast<uint8_t>(fwcore_GetEeByte(i));
    rig_.reset();
    CheckLog(logFile, false);
    SetStartingScale();
    StartProgram(wallSeconds);
    for (int i = 0; i < 256; ++i)
      if (fwcore_GetEeByte(i) != image[i])
        Fail("EEPROM byte " + std::to_string(i) + " lost across a restart of the program");
    const std::string missing = MissingForeignLine(ReadText(config_));
    if (!missing.empty()) Fail("the configuration file lost the line `" + missing + "`");
  }

  TempDir dir_{"reltest"};
  const std::string config_ = dir_.File("fwcore_Vovororu.cfg");
  const std::string logDir_ = dir_.File("logs");
  std::mt19937_64 rng_;
  const int64_t targetMs_;
  std::unique_ptr<PanelRig> rig_;
  Figures f_;
  std::string fault_;
  Leave leave_ = Leave::None;
  int64_t lastPass_ = 0;
  int64_t runStart_ = 0;
  int64_t nextAction_ = 0;
  int holdKey_ = 0;
  int64_t holdEnd_ = 0;
  int64_t nextReclick_ = 0;
  int64_t scaleBurstEnd_ = 0;
};

TEST(ChaosSoak, ASimulatedYearOfRandomUseKeepsEveryInvariantAndLosesNothing) {
  const int64_t days = EnvNumber("FWCORE_SOAK_DAYS", DEFAULT_DAYS);
  const auto seed = static_cast<uint64_t>(EnvNumber("FWCORE_SOAK_SEED", 20130225));
  ChaosSoak soak(seed, days);
  soak.Run();
  EXPECT_EQ(soak.Fault(), "");

  const Figures &f = soak.Stats();
  EXPECT_GE(f.simulatedMs, days * DAY_MS);
  std::printf("soak: seed %" PRIu64 ", %.1f simulated days in %" PRId64 " virtual s, %" PRId64
              " passes; %" PRId64 " clicks, %" PRId64 " holds, %" PRId64 " slider moves, %" PRId64
              " sensor boxes, %" PRId64 " Auto Temp, %" PRId64 " speed changes, %" PRId64
              " clock sets, %" PRId64 " log selections, %" PRId64 " resets, %" PRId64
              " power cycles, %" PRId64 " program restarts; %" PRId64 " informer events, %" PRId64
              " saves checked, %" PRId64 " log files with %" PRId64
              " lines checked; longest gap "
              "between passes %" PRId64 " ms\n",
              seed, static_cast<double>(f.simulatedMs) / DAY_MS, f.virtualMs / 1000, f.passes,
              f.clicks, f.holds, f.drags, f.boxes, f.autoTemps, f.speeds, f.clockSets,
              f.logSelections, f.resets, f.powerCycles, f.restarts, f.informs, f.savesChecked,
              f.logFiles, f.logLines, f.longestGapMs);
  // A month's walk goes through all of it.
  if (days < 30) return;
  EXPECT_GT(f.resets, 0);
  EXPECT_GT(f.powerCycles, 0);
  EXPECT_GT(f.restarts, 0);
  EXPECT_GT(f.clockSets, 0);
  EXPECT_GT(f.speeds, 0);
}

}  // namespace
}  // namespace rel
