// The event log: file naming and creation, line format, the repeat test, the mask,
// failures, and lines written from two threads at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "CBFHistory.h"
#include "fw_harness.h"
#include "fwcore.h"
#include "host/testing.h"
#include "panel_fixture.h"
#include "temp_dir.h"
#include "time_split.h"

namespace {

using simtest::LogLine;
using simtest::ParseLog;
using simtest::ReadFile;

class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fwtest_ResetAll();
    // The simulated clock stands at 1 February 2013, 09:00:05 while nothing runs.
    fwtest::UseVirtualClock(fwtest::LocalSeconds(2013, 2, 1, 9, 0, 5));
    fwcore_Open("");
    fwcore_Init(1);
  }
  void TearDown() override {
    fwcore_Close();
    fwtest_ResetAll();
  }
  std::vector<LogLine> Lines(const CBFHistory &h) const { return ParseLog(ReadFile(h.FileName())); }
  // The file names the log would choose during the next few wall-clock seconds.
  std::vector<std::string> NextBaseNames(int seconds) const {
    std::vector<std::string> names;
    const time_t now = std::time(nullptr);
    for (int i = 0; i < seconds; ++i) {
      const time_t t = now + i;
      std::tm tm{};
      localtime_r(&t, &tm);
      char buf[64];
      std::snprintf(buf, sizeof buf, "%s/BF_%04d%02d%02d_%02d%02d%02d", dir.c_str(),
                    tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
      names.push_back(buf);
    }
    return names;
  }
  fwtest::TempDir scratch_{"histtest"};
  const std::string dir = scratch_.Path();
};

TEST_F(HistoryTest, OpenAndCloseWriteLogOnAndLogOffAsTabSeparatedLines) {
  CBFHistory h(dir);
  ASSERT_TRUE(h.Open());
  EXPECT_TRUE(h.IsOpen());
  EXPECT_TRUE(h.Write(LOG_LIGHT, 1, 0));
  h.Close();
  EXPECT_FALSE(h.IsOpen());
  // The second column is empty for these events, but its tab is still written, so each line ends
  // in a tab and a line feed.
  EXPECT_EQ(ReadFile(h.FileName()),
            "2013.02.01\t09:00:05\tLogON\t1\t\n"
            "2013.02.01\t09:00:05\tLight\t1\t\n"
            "2013.02.01\t09:00:05\tLogOFF\t1\t\n");
  const std::string name = std::filesystem::path(h.FileName()).filename().string();
  // A fresh folder has no taken names, so no number is added and the length is that of the plain
  // pattern, 22 characters. The digits themselves depend on the wall clock.
  EXPECT_EQ(name.size(), std::string("BF_20130201_090005.txt").size());
  EXPECT_EQ(name.rfind("BF_", 0), 0u);
  EXPECT_EQ(
      std::filesystem::status(h.FileName()).permissions() & std::filesystem::perms::others_all,
      std::filesystem::perms::none);
}

TEST_F(HistoryTest, EveryEventHasItsNameAndColumnFormats) {
  struct Case {
    int event;
    uint16_t v1, v2;
    const char *name, *col1, *col2;
  };
  const Case cases[] = {
      {LOG_LIGHT, 1, 0, "Light", "1", ""},
      {LOG_USER, 1, 0, "User", "1", ""},
      {LOG_FAN, 1, 0, "Fan", "1", ""},
      {LOG_HEATER, 1, 0, "Heater", "1", ""},
      {LOG_FILTER, 1, 0, "Filter", "1", ""},
      {LOG_AIR, 1, 0, "Air", "1", ""},
      {LOG_SENSOR1, 1, 0, "Sensor1", "1", ""},
      {LOG_SENSOR2, 7, 0, "Sensor2", "7", ""},
      {LOG_AIR_T, 230, 0, "AirT", "23.0", ""},
      {LOG_AQUA_T, 253, 0, "AquaT", "25.3", ""},
      {LOG_AQUA_T, 5, 0, "AquaT", "0.5", ""},
      {LOG_ALARM, 0x0104, 0, "Alarm", "0x0104", ""},
      {LOG_SERVICE, 0xABCD, 0, "Service", "0xABCD", ""},
      {LOG_STATE, 3, 0, "State", "3", ""},
      {LOG_MOON, 1020, 0, "Moon", "1020", ""},
      {LOG_EERD, 4, 0x1F, "EERD", "(4) Addr4_L", "0x1F"},
      {LOG_EEWR, 5, 0x00, "EEWR", "Addr5_H", "0x00"},
  };
  CBFHistory h(dir);
  ASSERT_TRUE(h.Open());
  for (const Case &c : cases) EXPECT_TRUE(h.Write(c.event, c.v1, c.v2));
  const auto lines = Lines(h);
  ASSERT_EQ(lines.size(), 1 + std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const LogLine &l = lines[i + 1];
    EXPECT_EQ(l.date, "2013.02.01");
    EXPECT_EQ(l.time, "09:00:05");
    EXPECT_EQ(l.name, cases[i].name);
    EXPECT_EQ(l.column1, cases[i].col1);
    EXPECT_EQ(l.column2, cases[i].col2);
  }
  EXPECT_EQ(ReadFile(h.FileName()).find('\r'), std::string::npos);
}

TEST_F(HistoryTest, RepeatTestDropsALineWhoseValuesEqualTheEventsLastLine) {
  CBFHistory h(dir);
  ASSERT_TRUE(h.Open());
  EXPECT_TRUE(h.Write(LOG_FAN, 0, 0));  // right after open the last values are 0: dropped
  EXPECT_TRUE(h.Write(LOG_HEATER, 1, 0));
  EXPECT_TRUE(h.Write(LOG_HEATER, 1, 0));
  EXPECT_TRUE(h.Write(LOG_HEATER, 0, 0));
  EXPECT_TRUE(h.Write(LOG_EERD, 4, 0x1F));
  EXPECT_TRUE(h.Write(LOG_EERD, 4, 0x1F));
  EXPECT_TRUE(h.Write(LOG_EERD, 6, 0x1F));
  EXPECT_TRUE(h.Write(LOG_EERD, 4, 0x1F));
  EXPECT_TRUE(h.Write(LOG_EERD, 4, 0x20));  // same address, other byte
  std::vector<std::string> got;
  for (const auto &l : Lines(h)) got.push_back(l.name + " " + l.column1 + " " + l.column2);
  EXPECT_EQ(got, (std::vector<std::string>{"LogON 1 ", "Heater 1 ", "Heater 0 ",
                                           "EERD (4) Addr4_L 0x1F", "EERD (6) Addr6_L 0x1F",
                                           "EERD (4) Addr4_L 0x1F", "EERD (4) Addr4_L 0x20"}));
  // A new file forgets the last values.
  ASSERT_TRUE(h.Open());
  EXPECT_TRUE(h.Write(LOG_HEATER, 0, 0));
  EXPECT_TRUE(h.Write(LOG_HEATER, 1, 0));
  const auto second = Lines(h);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[1].name, "Heater");
}

// False means the event was refused, true that it was written or was a repeat. Event numbers run
// from 0 to 17, so 18 is the first one past the end, and 40 is also beyond the width of a 32-bit
// mask. Three lines remain: LogON, one State and LogOFF.
TEST_F(HistoryTest, WriteIsRefusedWhenClosedUnselectedOrNotAnEvent) {
  CBFHistory h(dir);
  EXPECT_FALSE(h.Write(LOG_LIGHT, 1, 0));  // nothing open
  ASSERT_TRUE(h.Open());
  h.SetMask(LOG_MASK_ALL & ~(1u << LOG_MOON));
  EXPECT_FALSE(h.Write(LOG_MOON, 5, 0));
  EXPECT_FALSE(h.Write(-1, 5, 0));
  EXPECT_FALSE(h.Write(18, 5, 0));
  EXPECT_FALSE(h.Write(40, 5, 0));
  EXPECT_TRUE(h.Write(LOG_STATE, 1, 0));
  EXPECT_TRUE(h.Write(LOG_STATE, 1, 0));  // a repeat still counts as done
  h.Close();
  EXPECT_FALSE(h.Write(LOG_STATE, 2, 0));
  EXPECT_EQ(Lines(h).size(), 3u);
}

TEST_F(HistoryTest, EmptyMaskStillWritesLogOnAndLogOff) {
  CBFHistory h(dir);
  h.SetMask(0);
  // Bits 0 and 1, LogON and LogOFF, are put back by SetMask whatever the caller passes.
  EXPECT_EQ(h.Mask(), 3u);
  ASSERT_TRUE(h.Open());
  EXPECT_FALSE(h.Write(LOG_LIGHT, 1, 0));
  h.Close();
  const auto lines = Lines(h);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].name, "LogON");
  EXPECT_EQ(lines[1].name, "LogOFF");
}

TEST_F(HistoryTest, OpeningAgainClosesTheOpenFileWithLogOff) {
  CBFHistory h(dir);
  ASSERT_TRUE(h.Open());
  const std::string first = h.FileName();
  ASSERT_TRUE(h.Open());
  // Both opens usually fall within the same second; the names still differ because the second one
  // gets a number.
  EXPECT_NE(h.FileName(), first);
  const auto lines = ParseLog(ReadFile(first));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].name, "LogOFF");
}

// LogOFF comes from Close or from opening again, not from the destructor. The name is copied out
// because the log is gone when the file is read.
TEST_F(HistoryTest, DestroyingAnOpenLogWritesNoLogOff) {
  std::string name;
  {
    CBFHistory h(dir);
    ASSERT_TRUE(h.Open());
    name = h.FileName();
  }
  const auto lines = ParseLog(ReadFile(name));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].name, "LogON");
}

// A taken name, a planted link or an existing file, is never opened: the log counts on.
TEST_F(HistoryTest, TakenNameGetsANumberAndLinksAreNeverFollowed) {
  const std::string victim = dir + "/victim";
  std::ofstream(victim) << "keep";
  // Four seconds of names are blocked because the clock may tick between this loop and Open.
  // Whichever of those seconds Open meets, the plain name is a link and "_1" is a file, so the log
  // must land on "_2.txt".
  for (const std::string &base : NextBaseNames(4)) {
    ASSERT_EQ(symlink(victim.c_str(), (base + ".txt").c_str()), 0);
    std::ofstream(base + "_1.txt") << "taken";
  }
  CBFHistory h(dir);
  ASSERT_TRUE(h.Open());
  h.Close();
  const std::string name = h.FileName();
  EXPECT_EQ(name.substr(name.size() - 6), "_2.txt");
  EXPECT_EQ(ParseLog(ReadFile(name)).size(), 2u);
  EXPECT_EQ(ReadFile(victim), "keep");
}

// A regular file stands where a parent folder is needed, so creation fails for every user, root
// included. The refused Write and the Close add no second problem.
TEST_F(HistoryTest, FolderThatCannotHoldAFileReportsOneProblemAndWritesNothing) {
  std::ofstream(dir + "/plain") << "x";
  CBFHistory h(dir + "/plain/logs");
  EXPECT_FALSE(h.Open());
  EXPECT_FALSE(h.IsOpen());
  EXPECT_FALSE(h.Write(LOG_LIGHT, 1, 0));
  h.Close();
  EXPECT_EQ(h.ProblemCount(), 1u);
  EXPECT_NE(h.ProblemText().find("cannot create"), std::string::npos) << h.ProblemText();

  CBFHistory none("");
  EXPECT_FALSE(none.Open());
  EXPECT_EQ(none.ProblemCount(), 1u);
}

// A full disk: every later line fails too, but the failure is reported once per file
// and the program goes on.
TEST_F(HistoryTest, FailedWritesAreReportedOncePerFileAndNeverEndTheProgram) {
  CBFHistory h(dir);
  struct sigaction ignore {
  }, old{};
  // Passing the file size limit raises SIGXFSZ, which ends the process by default. When it is
  // ignored, the write call fails with an error instead, much as on a full disk.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 100;
  setrlimit(RLIMIT_FSIZE, &small);

  const bool opened = h.Open();
  // Counting from 1 makes each value differ from the one before, so the repeat test drops none and
  // each call tries to write.
  for (uint16_t i = 1; i <= 50; ++i) h.Write(LOG_MOON, i, 0);
  const uint32_t problems = h.ProblemCount();
  const std::string text = h.ProblemText();

  // The limit and the signal action belong to the whole process, so they are restored before the
  // first ASSERT, which could return early and leave them in force for later tests.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &old, nullptr);

  ASSERT_TRUE(opened);
  EXPECT_EQ(problems, 1u);
  EXPECT_NE(text.find("writing failed"), std::string::npos) << text;
  EXPECT_LE(ReadFile(h.FileName()).size(), 100u);
  EXPECT_TRUE(h.IsOpen());
}

// The firmware thread and the GUI thread write at once; every line stays whole.
TEST_F(HistoryTest, LinesFromTwoThreadsNeverInterleave) {
  CBFHistory h(dir);
  ASSERT_TRUE(h.Open());
  constexpr int LINES = 4000;
  std::thread firmware([&] {
    for (int i = 0; i < LINES; ++i)
      h.Write(LOG_EERD, static_cast<uint16_t>(i % 256), (i + 1) & 0xFF);
  });
  for (int i = 0; i < LINES; ++i) h.Write(LOG_LIGHT, static_cast<uint16_t>(i & 1 ? 0 : 1), 0);
  firmware.join();
  h.Close();
  const auto lines = Lines(h);
  ASSERT_EQ(lines.size(), 2u + 2 * LINES);
  int eerd = 0, light = 0;
  for (const auto &l : lines) {
    ASSERT_EQ(l.date, "2013.02.01");
    ASSERT_EQ(l.time, "09:00:05");
    if (l.name == "EERD") {
      ++eerd;
      ASSERT_EQ(l.column1.rfind('(', 0), 0u) << l.column1;
      ASSERT_EQ(l.column2.size(), 4u) << l.column2;
    } else if (l.name == "Light") {
      ++light;
      ASSERT_TRUE(l.column1 == "0" || l.column1 == "1") << l.column1;
      ASSERT_EQ(l.column2, "");
    } else {
      ASSERT_TRUE(l.name == "LogON" || l.name == "LogOFF") << l.name;
    }
  }
  EXPECT_EQ(eerd, LINES);
  EXPECT_EQ(light, LINES);
}

// A run's log: in blocks, the lines reach the file at Flush (and at Close) and not
// before; written not at all, the file stays empty; in both the repeats drop as before
// and an observer sees every offer.
TEST_F(HistoryTest, BlocksReachTheFileAtFlushAndNoneWritesNothing) {
  struct Seen : ILogObserver {
    int offers = 0;
    void OnLogEvent(int, uint16_t, uint16_t) override { ++offers; }
  };
  for (const LogWriting writing : {LogWriting::Blocks, LogWriting::None}) {
    SCOPED_TRACE(writing == LogWriting::Blocks ? "blocks" : "none");
    CBFHistory h(dir);
    h.SetWriting(writing);
    Seen seen;
    h.SetObserver(&seen);
    ASSERT_TRUE(h.Open());
    EXPECT_TRUE(h.Write(LOG_LIGHT, 1, 0));
    EXPECT_TRUE(h.Write(LOG_LIGHT, 1, 0));  // a repeat, dropped
    EXPECT_TRUE(h.Write(LOG_LIGHT, 0, 0));
    EXPECT_EQ(seen.offers, 4);  // LogON and the three offers
    EXPECT_EQ(ReadFile(h.FileName()), "");
    h.Flush();
    const std::string lines = writing == LogWriting::None ? ""
                                                          : "2013.02.01\t09:00:05\tLogON\t1\t\n"
                                                            "2013.02.01\t09:00:05\tLight\t1\t\n"
                                                            "2013.02.01\t09:00:05\tLight\t0\t\n";
    EXPECT_EQ(ReadFile(h.FileName()), lines);
    h.Close();
    EXPECT_EQ(ReadFile(h.FileName()),
              writing == LogWriting::None ? "" : lines + "2013.02.01\t09:00:05\tLogOFF\t1\t\n");
  }
}

}  // namespace
