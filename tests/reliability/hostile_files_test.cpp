// hostile_files_test.cpp - the program among hostile files: a configuration path that is
// a folder, files and folders without permission, folders that vanish, a full disk, a
// link planted where the next log file goes, configuration files of random bytes and of
// 50 MB. The program starts (or says in one line what it cannot do), never crashes,
// never writes through the link, and keeps every line of a file it writes into.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "CBFSimApp.h"
#include "PanelLayout.h"
#include "child_process.h"
#include "data/data.h"
#include "fwcore.h"
#include "host/testing.h"
#include "ordinary_user.h"
#include "rig.h"

namespace rel {
namespace {

constexpr int64_t START = 1'361'793'600;  // 2013-02-25 12:00 UTC

using fwtest::AsOrdinaryUser;

// Writes may not make a file grow past `bytes` while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit small = saved_;
    small.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }
  FileSizeLimit(const FileSizeLimit &) = delete;
  FileSizeLimit &operator=(const FileSizeLimit &) = delete;

 private:
  rlimit saved_{};
};

// The window's program start (locale, signals, the panel) on throw-away folders.
void ProgramStart(const std::string &root) {
  setenv("XDG_CONFIG_HOME", (root + "/xdg-config").c_str(), 1);
  setenv("XDG_STATE_HOME", (root + "/xdg-state").c_str(), 1);
  fwtest_ResetAll();
  vhost::VirtualWidgets w;
  CBFSimApp::Run(w, [](CBFSimDlg &) { return IDCANCEL; });
  fwtest_ResetAll();
  std::setlocale(LC_ALL, "C");
}

class HostileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir(configDir.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(logDir.c_str(), 0700), 0);
    // A configuration file after a session: lines of the user's own, the EEPROM, the
    // settings, a water of 30.0.
    WriteText(config, ForeignConfig());
    PanelRig rig(config, logDir, START);
    rig.Drag(IDC_AQUA_TEMP, 300);
    Session(rig, 4000);
    lived = ReadText(config);
    ASSERT_EQ(FileUserInt(lived, CBFSimDlg::KEY_AQUA_TEMP, 0), 300);
  }

  // Power on, ms of running with a key pressed now and then, power off.
  void Session(PanelRig &rig, int64_t ms, const std::function<void(int64_t)> &during = {}) {
    ASSERT_TRUE(rig.Power());
    const int64_t end = rig.Now() + ms;
    passes = 0;
    ASSERT_TRUE(rig.Run([&](int64_t now) {
      if (now % 700 == 0) rig.Click(IDC_KEY_DOWN);
      if (during) during(now);
      ++passes;
      return now >= end ? 1 : 0;
    }));
    ASSERT_FALSE(rig.Power());
  }

  // The problem the panel shows: one line.
  static std::string Shown(PanelRig &rig) {
    const std::string &p = rig.Widgets().Problem();
    EXPECT_EQ(p.find('\n'), std::string::npos) << p;
    return p;
  }

  TempDir dir{"reltest"};
  const std::string configDir = dir.File("config");
  const std::string logDir = dir.File("logs");
  const std::string config = configDir + "/fwcore_Vovororu.cfg";
  std::string lived;
  int64_t passes = 0;
};

TEST_F(HostileFiles, AConfigurationPathThatIsAFolderRunsOnDefaultsAndSaysSoInOneLine) {
  const std::string folder = configDir + "/as-folder";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  WriteText(folder + "/inside", "x");
  PanelRig rig(folder, logDir, START);
  EXPECT_EQ(rig.Widgets().GetTrackbarPos(IDC_AQUA_TEMP), 250);
  Session(rig, 4000);
  EXPECT_GT(passes, 3000);
  EXPECT_EQ(Shown(rig), "Settings: cannot write the configuration file " + folder);
  EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"inside"});
  EXPECT_EQ(ReadText(folder + "/inside"), "x");
}

TEST_F(HostileFiles, AFileWithoutReadOrWritePermissionIsNeverOverwritten) {
  struct Case {
    const char *name;
    mode_t mode;
    int water;  // what the panel starts with
  };
  const Case cases[] = {
      {"no read permission", 0200, 250},
      {"no write permission", 0444, 300},
      {"no permission at all", 0000, 250},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(config, lived);
    ASSERT_EQ(::chmod(config.c_str(), c.mode), 0);
    {
      const AsOrdinaryUser user;
      if (!AsOrdinaryUser::Enforced(dir)) GTEST_SKIP() << "file permissions are not enforced";
      PanelRig rig(config, logDir, START);
      EXPECT_EQ(rig.Widgets().GetTrackbarPos(IDC_AQUA_TEMP), c.water);
      rig.Drag(IDC_AQUA_TEMP, 222);
      Session(rig, 4000);
      EXPECT_EQ(Shown(rig), "Settings: cannot write the configuration file " + config);
    }
    ::chmod(config.c_str(), 0600);
    EXPECT_EQ(ReadText(config), lived);
    EXPECT_EQ(FolderNames(configDir),
              (std::vector<std::string>{"fwcore_Vovororu.cfg", "fwcore_Vovororu.cfg.lock"}));
  }
}

TEST_F(HostileFiles, AReadOnlyConfigurationFolderKeepsTheFileWhole) {
  ASSERT_EQ(::chmod(configDir.c_str(), 0500), 0);
  {
    const AsOrdinaryUser user;
    if (!AsOrdinaryUser::Enforced(dir)) GTEST_SKIP() << "file permissions are not enforced";
    PanelRig rig(config, logDir, START);
    EXPECT_EQ(rig.Widgets().GetTrackbarPos(IDC_AQUA_TEMP), 300);
    rig.Drag(IDC_AQUA_TEMP, 222);
    Session(rig, 4000);
    EXPECT_EQ(Shown(rig), "Settings: cannot write the configuration file " + config);
  }
  ::chmod(configDir.c_str(), 0700);
  EXPECT_EQ(ReadText(config), lived);
}

TEST_F(HostileFiles, AReadOnlyLogFolderLeavesTheDeviceRunningAndSaysSoInOneLine) {
  ASSERT_EQ(::chmod(logDir.c_str(), 0500), 0);
  {
    const AsOrdinaryUser user;
    if (!AsOrdinaryUser::Enforced(dir)) GTEST_SKIP() << "file permissions are not enforced";
    PanelRig rig(config, logDir, START);
    rig.Drag(IDC_AQUA_TEMP, 222);
    Session(rig, 4000);
    EXPECT_GT(passes, 3000);
    EXPECT_EQ(Shown(rig).rfind("Log: cannot create " + logDir + "/BF_", 0), 0u) << Shown(rig);
  }
  ::chmod(logDir.c_str(), 0700);
  EXPECT_EQ(FileUserInt(ReadText(config), CBFSimDlg::KEY_AQUA_TEMP, 0), 222);
}

TEST_F(HostileFiles, FoldersThatVanishWhileTheDeviceRunsAreReportedAndTheLogComesBack) {
  PanelRig rig(config, logDir, START);
  Session(rig, 4000, [&](int64_t now) {
    if (now != 3500) return;
    std::filesystem::remove_all(configDir);
    std::filesystem::remove_all(logDir);
  });
  EXPECT_EQ(Shown(rig), "Settings: cannot write the configuration file " + config);
  // The next power on makes the log folder anew and logs into it.
  Session(rig, 4000);
  ASSERT_EQ(FolderNames(logDir).size(), 1u);
  const LogFileCheck log = CheckLogFile(logDir + "/" + FolderNames(logDir)[0], true);
  EXPECT_EQ(log.fault, "");
  EXPECT_GT(log.lines, 100u);
}

TEST_F(HostileFiles, ProgramStartMakesWritesPastAFileSizeLimitFailInsteadOfEndingIt) {
  ProgramStart(dir.Path());
  struct sigaction now {};
  ASSERT_EQ(sigaction(SIGXFSZ, nullptr, &now), 0);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
}

TEST_F(HostileFiles, AFullDiskFailsWritesOnlyAndLosesNothingOnceThereIsRoomAgain) {
  ProgramStart(dir.Path());
  PanelRig rig(config, logDir, START);
  {
    // Files may grow to 1 KB: every save and the log's lines past the first kilobyte fail.
    const FileSizeLimit full(1024);
    rig.Drag(IDC_AQUA_TEMP, 333);
    Session(rig, 4000, [](int64_t now) {
      // The user sets a new target temperature in the menus.
      if (now == 3500) fw_ParamSet(EE_ID_TARGET_AQUA_TEMP, 300, 0);
    });
    EXPECT_EQ(ReadText(config), lived);
    EXPECT_EQ(Shown(rig), "Settings: cannot write the configuration file " + config);
    EXPECT_EQ(rig.Widgets().ProblemCount(), 2);  // the log's failed write, then the settings
  }
  // Room again: the next power off saves what the device and the user changed meanwhile.
  Session(rig, 4000);
  const std::string text = ReadText(config);
  EXPECT_EQ(FileUserInt(text, CBFSimDlg::KEY_AQUA_TEMP, 0), 333);
  const std::vector<int> ee = FileEeprom(text);
  EXPECT_EQ(ee[2 * EE_ID_TARGET_AQUA_TEMP] | ee[2 * EE_ID_TARGET_AQUA_TEMP + 1] << 8, 300);
  EXPECT_EQ(FolderNames(configDir),
            (std::vector<std::string>{"fwcore_Vovororu.cfg", "fwcore_Vovororu.cfg.lock"}));
}

#ifdef VOVSIM_PROGRAM
// Runs `vovsim run scenario` with files limited to fileLimit bytes (0: no limit); its
// standard output and error together in out.
fwtest::Outcome RunVovsim(const std::string &scenario, long fileLimit) {
  return fwtest::RunCommand({.program = VOVSIM_PROGRAM,
                             .args = {"run", scenario},
                             .errToOut = true,
                             .fileSizeLimit = fileLimit});
}

// The log is written only for a run that reads it: here its last step.
TEST_F(HostileFiles, TheRunnerReportsAFullDiskInOneLineInsteadOfDying) {
  const std::string scenario = dir.File("full.yaml");
  WriteText(scenario,
            "name: full disk\nsteps:\n  - power: on\n  - wait: 5s\n  - power: off\n"
            "  - expect-log: {event: LogON}\n");
  const fwtest::Outcome run = RunVovsim(scenario, 4096);
  const std::string &text = run.out;
  ASSERT_TRUE(run.Exited()) << text;
  EXPECT_NE(text.find("vovsim: Log: writing failed: "), std::string::npos) << text;
  EXPECT_EQ(text.find("signal"), std::string::npos) << text;
}

TEST_F(HostileFiles, TheRunnerQuotesControlCharactersOfAScenarioAsPrintableText) {
  struct Case {
    const char *name;
    std::string scenario;
    const char *quoted;  // how the error shows the offending text
  };
  const Case cases[] = {
      {"a raw control byte after a backslash", "steps:\n  - press: \"a\\\x01\"\n",
       "unknown escape character: \\x01"},
      {"a terminal escape in a step name", "steps:\n  - \"\\e[2Jpress\": Heater\n",
       "unknown step `\\x1B[2Jpress`"},
      {"a C1 control in a key name", "steps:\n  - press: \"\\u009B2J\"\n", "\\u009B2J"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string scenario = dir.File("control.yaml");
    WriteText(scenario, c.scenario);
    const fwtest::Outcome run = RunVovsim(scenario, 0);
    const std::string &text = run.out;
    ASSERT_TRUE(run.Exited()) << text;
    EXPECT_EQ(run.status, 2) << text;  // the scenario cannot be read
    EXPECT_NE(text.find(c.quoted), std::string::npos) << text;
    for (const char ch : text) {
      const auto u = static_cast<unsigned char>(ch);
      EXPECT_TRUE(u >= 0x20 || u == '\n') << "byte " << static_cast<int>(u) << " in " << text;
    }
    // The error, then the closing line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
  }
}
#endif

TEST_F(HostileFiles, ALinkPlantedWhereTheNextLogFileGoesIsNeverWrittenThrough) {
  const std::string victim = dir.File("victim.txt");
  WriteText(victim, "not a log\n");
  const std::string nowhere = dir.File("nowhere.txt");
  for (const std::string &name : FolderNames(logDir)) ::unlink((logDir + "/" + name).c_str());
  // The names of the next few wall-clock seconds, each a link: to a file, or dangling.
  const time_t t0 = std::time(nullptr);
  std::vector<std::string> links;
  for (int s = 0; s < 5; ++s) {
    const time_t t = t0 + s;
    std::tm tm{};
    localtime_r(&t, &tm);
    char name[64];
    std::snprintf(name, sizeof name, "/BF_%04d%02d%02d_%02d%02d%02d.txt", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    links.push_back(logDir + name);
    ASSERT_EQ(::symlink((s % 2 == 0 ? victim : nowhere).c_str(), links.back().c_str()), 0);
  }
  PanelRig rig(config, logDir, START);
  Session(rig, 4000);
  const std::string logFile = rig.Panel().History().FileName();
  EXPECT_EQ(ReadText(victim), "not a log\n");
  EXPECT_FALSE(Exists(nowhere));
  struct stat st {};
  ASSERT_EQ(::lstat(logFile.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode)) << logFile;
  EXPECT_EQ(CheckLogFile(logFile, true).fault, "");
  for (const std::string &link : links) {
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
  }
}

TEST_F(HostileFiles, AConfigurationOfRandomBytesKeepsEveryByteAndGetsItsSectionsAppended) {
  std::mt19937 rng(50u);
  std::string junk(64 * 1024, '\0');
  for (char &c : junk) c = static_cast<char>(rng());
  WriteText(config, junk);
  PanelRig rig(config, logDir, START);
  EXPECT_EQ(rig.Widgets().GetTrackbarPos(IDC_AQUA_TEMP), 250);
  rig.Drag(IDC_AQUA_TEMP, 222);
  Session(rig, 4000);
  EXPECT_EQ(Shown(rig), "");
  const std::string text = ReadText(config);
  ASSERT_GT(text.size(), junk.size());
  EXPECT_EQ(text.compare(0, junk.size(), junk), 0);
  EXPECT_EQ(FileUserInt(text, CBFSimDlg::KEY_AQUA_TEMP, 0), 222);
  for (int b : FileEeprom(text)) EXPECT_GE(b, 0);
}

TEST_F(HostileFiles, AFiftyMegabyteConfigurationKeepsEveryLine) {
  // The lived-in file with 50 MB of lines the program does not know between its sections
  // (5 MB with the thread sanitizer, which makes the text handling twenty times slower).
  const size_t size = (THREAD_SANITIZER ? 5u : 50u) * 1024 * 1024;
  std::string archive = "[Archive]\n";
  for (int i = 0; archive.size() < size; ++i)
    archive += "entry" + std::to_string(i) + "=a note the program knows nothing about\n";
  const size_t user = lived.find("[UserData]");
  ASSERT_NE(user, std::string::npos);
  WriteText(config, lived.substr(0, user) + archive + lived.substr(user));
  PanelRig rig(config, logDir, START);
  EXPECT_EQ(rig.Widgets().GetTrackbarPos(IDC_AQUA_TEMP), 300);
  rig.Drag(IDC_AQUA_TEMP, 222);
  Session(rig, 4000);
  EXPECT_EQ(Shown(rig), "");
  const std::string text = ReadText(config);
  EXPECT_NE(text.find(archive), std::string::npos);
  EXPECT_EQ(FileUserInt(text, CBFSimDlg::KEY_AQUA_TEMP, 0), 222);
  EXPECT_EQ(MissingForeignLine(text), "");
}

}  // namespace
}  // namespace rel
