// ini_test.cpp - the configuration file's reader and writer: the rules of reading, writes
// that keep everything else, and the atomic replacement of the file.
#include "host/ini.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "host_fixture.h"

namespace {

using hosttest::HostTest;

// ---- Reading ----

struct ReadCase {
  const char *name;
  std::string text;
  const char *key;
  int expected;  // read with default -7
};

// Each text is searched for section UserData. A header's name runs to the last ']' of its line, so
// "[UserData] x ]" names a different section and K stays missing. Values wrap modulo 2^32:
// 4294967297 gives 1, and the 23 nines give 0xF67FFFFF. The NUL case passes its length, 22,
// because a plain literal would end at the first NUL; there "\0K" is another key than K, and the
// value 2 ends at the NUL after it.
const ReadCase ReadCases[] = {
    // What a key is
    {"plain", "[UserData]\nK=12\n", "K", 12},
    {"names ignore case", "[userdata]\nkEy=12\n", "KEY", 12},
    {"names and lines are trimmed", "  [ UserData ]  \n\t K \t=  12  \n", "K", 12},
    {"missing section", "[Other]\nK=12\n", "K", -7},
    {"missing key", "[UserData]\nJ=12\n", "K", -7},
    {"key before any section", "K=12\n[UserData]\n", "K", -7},
    {"line without '=' is no key", "[UserData]\nK\n", "K", -7},
    {"comment line", "[UserData]\n;K=12\n  ; K=13\n", "K", -7},
    {"no inline comments", "[UserData]\nK=12 ; twelve\n", "K", 12},
    {"first key wins", "[UserData]\nK=1\nK=2\n", "K", 1},
    {"first section wins", "[UserData]\nJ=1\n[UserData]\nK=2\n", "K", -7},
    {"header to the last bracket", "[User]Data]\nK=1\n[UserData] x ]\nK=2\n", "K", -7},
    {"header with text after it", "[UserData] trailing\nK=3\n", "K", 3},
    {"unclosed header is no header", "[UserData]\n[Other\nK=4\n", "K", 4},
    {"key ends at the first '='", "[UserData]\nK=5=6\n", "K", 5},
    // Line endings
    {"CRLF", "[UserData]\r\nK=12\r\n", "K", 12},
    {"CR only", "[UserData]\rJ=1\rK=12\r", "K", 12},
    {"no final line ending", "[UserData]\nK=12", "K", 12},
    {"byte-order mark", "\xEF\xBB\xBF[UserData]\nK=12\n", "K", 12},
    // Numbers
    {"sign", "[UserData]\nK=-12\n", "K", -12},
    {"plus sign", "[UserData]\nK=+12\n", "K", 12},
    {"digits up to another character", "[UserData]\nK=12abc\n", "K", 12},
    {"not a number", "[UserData]\nK=abc\n", "K", 0},
    {"empty value", "[UserData]\nK=\n", "K", 0},
    {"sign alone", "[UserData]\nK=-\n", "K", 0},
    {"wraps modulo 2^32", "[UserData]\nK=4294967297\n", "K", 1},
    {"unsigned top half", "[UserData]\nK=4294967295\n", "K", -1},
    {"huge number", "[UserData]\nK=99999999999999999999999\n", "K", static_cast<int>(0xF67FFFFF)},
    // Malformed input
    {"NUL bytes", std::string("[UserData]\n\0K=1\nK=2\0x\n", 22), "K", 2},
    {"binary bytes", "[UserData]\n\xFF\xFE\n\x80\x81=1\nK=\x01\x02\n", "K", 0},
    {"empty file", "", "K", -7},
    {"only a byte-order mark", "\xEF\xBB\xBF", "K", -7},
};

TEST(IniRead, FileTextsReadAsTheRulesSay) {
  for (const ReadCase &c : ReadCases) {
    SCOPED_TRACE(c.name);
    std::string_view value;
    // A key that is found but holds no number parses as 0, so -7 appears only when the section or
    // the key was not found.
    const int got = ini::Find(c.text, "UserData", c.key, &value) ? ini::ParseInt(value) : -7;
    EXPECT_EQ(got, c.expected);
  }
}

TEST(IniRead, OverLongLinesAndLargeTextsAreReadInFull) {
  // A line of 1048576 characters without '=' must be passed over as no key, however long it is.
  std::string text = "[UserData]\n" + std::string(1 << 20, 'x') + "\n";
  // The leading zeros add nothing to the value, so 42 comes out only if all 100002 digits are
  // read.
  text += "K=" + std::string(100000, '0') + "42\n";
  std::string_view value;
  ASSERT_TRUE(ini::Find(text, "UserData", "K", &value));
  EXPECT_EQ(ini::ParseInt(value), 42);
}

// ---- Writing ----

struct WriteCase {
  const char *name;
  std::string before;
  std::string after;  // after K=5
};

// A replacement swaps only what follows the '=' and its spacing, so "  k = 12 junk" becomes "  k =
// 5". A new key goes after the section's last line that isn't blank, comments included, which
// keeps the blank line before the next header. It copies the ending of the line it follows; where
// that line has none, one is added first in the style of the file.
const WriteCase WriteCases[] = {
    {"new file", "", "[UserData]\nK=5\n"},
    {"replace keeps key spelling and spacing", "[UserData]\n  k = 12 junk\nJ=1\n",
     "[UserData]\n  k = 5\nJ=1\n"},
    {"replace keeps the line ending", "[UserData]\r\nK=12\r\n; c\r\n",
     "[UserData]\r\nK=5\r\n; c\r\n"},
    {"new key after the section's last line", "[UserData]\nA=1\n; note\n\n[EEProm]\nAddr0=1\n",
     "[UserData]\nA=1\n; note\nK=5\n\n[EEProm]\nAddr0=1\n"},
    {"new key takes the ending of the line it follows", "[X]\r\nA=1\r\n[UserData]\nA=1\n",
     "[X]\r\nA=1\r\n[UserData]\nA=1\nK=5\n"},
    {"new key at the end without a final line ending", "[UserData]\r\nA=1",
     "[UserData]\r\nA=1\r\nK=5\r\n"},
    {"new key in an empty section", "[UserData]\n\n[B]\n", "[UserData]\nK=5\n\n[B]\n"},
    {"new section at the end in the file's line ending", "; c\r\n[A]\r\nX=1",
     "; c\r\n[A]\r\nX=1\r\n[UserData]\r\nK=5\r\n"},
    {"CR-only file", "[UserData]\rA=1\r", "[UserData]\rA=1\rK=5\r"},
    {"only the first matching section", "[UserData]\nA=1\n[UserData]\nK=1\n",
     "[UserData]\nA=1\nK=5\n[UserData]\nK=1\n"},
    {"first matching key", "[UserData]\nK=1\nK=2\n", "[UserData]\nK=5\nK=2\n"},
    {"byte-order mark kept", "\xEF\xBB\xBF[UserData]\nK=1\n", "\xEF\xBB\xBF[UserData]\nK=5\n"},
    {"blank line before a following section kept with CRLF", "[UserData]\nA=1\n\r\n[B]\n",
     "[UserData]\nA=1\nK=5\n\r\n[B]\n"},
};

TEST(IniWrite, WritesChangeOnlyTheirKeyAndKeepEverythingElse) {
  for (const WriteCase &c : WriteCases) {
    SCOPED_TRACE(c.name);
    const ini::Assignment a{"K", "5"};
    EXPECT_EQ(ini::Apply(c.before, "UserData", &a, 1), c.after);
  }
}

// Successive single writes are the reference here, so a batch has to handle keys it has itself
// just added.
TEST(IniWrite, OneBatchGivesExactlyWhatSuccessiveSingleWritesGive) {
  // "new1" matches the "New1" added earlier in the same batch, since names ignore case. Starting
  // from an empty text the result is A=1, New1=4, b=3, New2=5: the fourth entry changes the value
  // in place and the first spelling stays.
  const std::vector<ini::Assignment> batch = {
      {"A", "1"}, {"New1", "2"}, {"b", "3"}, {"new1", "4"}, {"New2", "5"}};
  for (const WriteCase &c : WriteCases) {
    SCOPED_TRACE(c.name);
    // No case contains a section "Fresh", so that round always has to create the section as well.
    for (const char *section : {"UserData", "Fresh"}) {
      std::string stepwise = c.before;
      for (const auto &a : batch) stepwise = ini::Apply(stepwise, section, &a, 1);
      EXPECT_EQ(ini::Apply(c.before, section, batch.data(), batch.size()), stepwise);
    }
  }
}

// ---- The file ----

class IniFileTest : public HostTest {};

// Flushed, and as a scratch file (no flush: the old file is removed before the new one
// takes its name): the same file results.
TEST_F(IniFileTest, ReplacementLeavesNoTemporaryFileAndKeepsPermissionBits) {
  for (const int flush : {1, 0}) {
    SCOPED_TRACE(flush);
    fwcore_Close();
    fwtest_ResetAll();
    OpenWith("[UserData]\nA=1\n");
    fwcore_SetConfigFlush(flush);
    ASSERT_EQ(chmod(Config().c_str(), 0640), 0);
    ASSERT_EQ(fwcore_SetConfigInt("B", 2), 1);
    fwcore_Init(1);
    hal_EeWrite(0, 0);
    ASSERT_EQ(fwcore_Stop(), 1);
    EXPECT_EQ(dir.Listing(), "fwcore_Vovororu.cfg fwcore_Vovororu.cfg.lock");
    struct stat st {};
    ASSERT_EQ(stat(Config().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ConfigText().substr(0, 37), "[UserData]\nA=1\nB=2\n[EEProm]\nAddr0=0\nA");
  }
}

TEST_F(IniFileTest, ASymbolicLinkIsFollowedAndStaysALink) {
  fwtest::WriteText(dir.File("real.cfg"), "[UserData]\nA=1\n");
  // The target is relative, so it resolves against the folder of the link, not the process's
  // working folder.
  ASSERT_EQ(symlink("real.cfg", Config().c_str()), 0);
  ASSERT_EQ(fwcore_Open(Config().c_str()), 1);
  ASSERT_EQ(fwcore_SetConfigInt("A", 2), 1);
  struct stat st {};
  // lstat looks at the link itself; stat would follow it and could not tell whether the link had
  // been replaced by a regular file.
  ASSERT_EQ(lstat(Config().c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(fwtest::ReadText(dir.File("real.cfg")), "[UserData]\nA=2\n");
  EXPECT_EQ(dir.Listing(), "fwcore_Vovororu.cfg real.cfg real.cfg.lock");  // beside the file

  // A link whose file does not exist yet: the file is created where it points.
  const std::string dangling = dir.File("dangling.cfg");
  ASSERT_EQ(symlink("made.cfg", dangling.c_str()), 0);
  // An open library refuses a second open, so it is closed and reset before it is given the other
  // path.
  fwcore_Close();
  fwtest_ResetAll();
  ASSERT_EQ(fwcore_Open(dangling.c_str()), 1);
  ASSERT_EQ(fwcore_SetConfigInt("C", 3), 1);
  EXPECT_EQ(fwtest::ReadText(dir.File("made.cfg")), "[UserData]\nC=3\n");
}

// The old text is 15 bytes and fits under the limit of 20. The new line "LongerKeyName=123456"
// adds 21 with its ending, so the full text of 36 bytes cannot be written. With SIGXFSZ ignored
// the write fails with an error instead of ending the process.
TEST_F(IniFileTest, AFailedWriteLeavesTheOldFileWhole) {
  const std::string old = "[UserData]\nA=1\n";
  OpenWith(old);
  // Files may not grow past 20 bytes: the temporary file cannot be written in full.
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again.
  small.rlim_cur = 20;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int setResult = fwcore_SetConfigInt("LongerKeyName", 123456);
  fwcore_Init(1);
  hal_EeWrite(1, 1);
  fwcore_Stop();
  // Must come before the second stop below, which has to write the whole image.
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(setResult, 0);
  EXPECT_EQ(ConfigText(), old);
  EXPECT_EQ(dir.Listing(), "fwcore_Vovororu.cfg fwcore_Vovororu.cfg.lock");
  // The image stayed dirty: the next stop saves it.
  ASSERT_EQ(fwcore_Stop(), 1);
  fwcore_Init(1);
  EXPECT_EQ(fwcore_GetEeByte(1), 1);
}

// A directory and then a FIFO stand where the file should be. Opening still succeeds and reads
// fall back to defaults, while writes report 0.
TEST_F(IniFileTest, APathThatIsNoFileGivesDefaultsAndRefusesWrites) {
  ASSERT_EQ(mkdir(Config().c_str(), 0700), 0);
  ASSERT_EQ(fwcore_Open(Config().c_str()), 1);
  EXPECT_EQ(fwcore_GetConfigInt("A", 4), 4);
  EXPECT_EQ(fwcore_SetConfigInt("A", 1), 0);
  fwcore_Init(1);
  EXPECT_EQ(fwcore_GetEeByte(0), 255);
  const std::string fifo = dir.File("fifo.cfg");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fwcore_Close();
  fwtest_ResetAll();
  ASSERT_EQ(fwcore_Open(fifo.c_str()), 1);
  EXPECT_EQ(fwcore_GetConfigInt("A", 4), 4);  // does not wait for a writer
  EXPECT_EQ(fwcore_SetConfigInt("A", 1), 0);
  // Neither refused write left a lock file or a temporary file behind.
  EXPECT_EQ(dir.Listing(), "fifo.cfg fwcore_Vovororu.cfg");
}

// One key sits before the junk and one after it, so a read cut short would lose K, and a write cut
// short would change the size.
TEST_F(IniFileTest, AFiftyMegabyteFileIsReadAndWrittenWhole) {
  std::string text = "[EEProm]\nAddr1=7\n[Junk]\n";
  const std::string junk = std::string(99, 'j') + "\n";
  while (text.size() < 50u * 1000 * 1000) text += junk;
  // K's old and new values are both one digit, which is why the size must come out unchanged.
  text += "[UserData]\nK=3\n";
  OpenWith(text);
  fwcore_Init(1);
  EXPECT_EQ(fwcore_GetEeByte(1), 7);
  EXPECT_EQ(fwcore_GetConfigInt("K", 0), 3);
  ASSERT_EQ(fwcore_SetConfigInt("K", 4), 1);
  const std::string after = ConfigText();
  EXPECT_EQ(after.size(), text.size());
  EXPECT_EQ(after.substr(after.size() - 15), "[UserData]\nK=4\n");
}

// Each call reads the whole file, changes one key and replaces the file. If two calls overlapped,
// the later replacement would drop the key the other had just added.
TEST_F(IniFileTest, ConcurrentWritersFromTwoHostThreadsLoseNoKey) {
  OpenWith("[UserData]\n");
  auto writer = [](char prefix) {
    // The prefix keeps the two threads' keys apart (a0 to a39, b0 to b39), so a missing key can
    // only be a lost update.
    for (int i = 0; i < 40; ++i) fwcore_SetConfigInt((prefix + std::to_string(i)).c_str(), i);
  };
  std::thread a(writer, 'a');
  std::thread b(writer, 'b');
  a.join();
  b.join();
  for (int i = 0; i < 40; ++i) {
    // The default is -1 because 0 is a value that was really written, for a0 and b0.
    EXPECT_EQ(fwcore_GetConfigInt(("a" + std::to_string(i)).c_str(), -1), i);
    EXPECT_EQ(fwcore_GetConfigInt(("b" + std::to_string(i)).c_str(), -1), i);
  }
  EXPECT_EQ(dir.Listing(), "fwcore_Vovororu.cfg fwcore_Vovororu.cfg.lock");
}

}  // namespace
