// config_lock_test.cpp - writers of one configuration file in different processes take
// turns through the lock file beside it: nobody's keys are lost, the file is always whole,
// and the lock file is never opened through a link. A save of several writes waits for a
// held lock once, and a failed write tells its cause: the holder, or the lock file.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "child_process.h"
#include "host_fixture.h"

namespace {

using hosttest::HostTest;

constexpr int WRITES = 200;
constexpr int EEPROM_EVERY = 20;  // the second writer also saves the EEPROM this often

// The keys of a file every line of which is a known section header or a decimal key; false
// for anything else (a torn or interleaved write).
bool ParseWhole(const std::string &text, std::map<std::string, int> *keys) {
  if (text.empty() || text.back() != '\n') return false;
  int headers[2] = {0, 0};
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find('\n', pos);
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (line == "[UserData]" || line == "[EEProm]") {
      if (++headers[line == "[EEProm]"] > 1) return false;
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0 || eq + 1 == line.size() ||
        line.find_first_not_of("0123456789", eq + 1) != std::string::npos)
      return false;
    (*keys)[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
  }
  return true;
}

// A child's writes through the library; after each, its own keys so far are all in the
// file, which is whole. The exit status names the first fault.
int Writer(const std::string &config, char prefix, bool eeprom) {
  for (int i = 0; i < WRITES; ++i) {
    if (fwcore_SetConfigInt((prefix + std::to_string(i)).c_str(), i) != 1) return 10;
    if (eeprom && i % EEPROM_EVERY == 0) {
      hal_EeWrite(static_cast<uint16_t>(i), static_cast<uint8_t>(i));
      if (fwcore_Stop() != 1) return 11;
    }
    std::map<std::string, int> keys;
    if (!ParseWhole(fwtest::ReadText(config), &keys)) return 12;
    for (int k = 0; k <= i; ++k) {
      const auto it = keys.find(prefix + std::to_string(k));
      if (it == keys.end() || it->second != k) return 13;
    }
  }
  return 0;
}

class ConfigLockTest : public HostTest {};

TEST_F(ConfigLockTest, TwoProcessesWritingTheirOwnKeysBothFindAllOfThemAtTheEnd) {
  OpenWith("[UserData]\n");
  fwcore_Init(1);  // an image of 255s, saved by the second writer
  std::vector<fwtest::Child> writers;
  for (int c = 0; c < 2; ++c) {
    writers.push_back(
        fwtest::Child::Fork([&] { return Writer(Config(), c == 0 ? 'a' : 'b', c == 1); }));
    ASSERT_TRUE(writers.back().Started());
  }
  for (int c = 0; c < 2; ++c) {
    const fwtest::Outcome o = writers[c].Wait();
    ASSERT_TRUE(o.Exited()) << o.err;
    EXPECT_EQ(o.status, 0) << "writer " << c;
  }
  std::map<std::string, int> keys;
  ASSERT_TRUE(ParseWhole(ConfigText(), &keys));
  for (int i = 0; i < WRITES; ++i) {
    EXPECT_EQ(keys["a" + std::to_string(i)], i);
    EXPECT_EQ(keys["b" + std::to_string(i)], i);
  }
  for (int i = 0; i < 256; ++i) {
    const int expected = i % EEPROM_EVERY == 0 && i < WRITES ? i : 255;
    EXPECT_EQ(keys["Addr" + std::to_string(i)], expected) << i;
  }
  struct stat st {};
  ASSERT_EQ(lstat((Config() + ".lock").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A link planted at the lock file's name is not followed: the write is refused and the
// link's target stays as it was.
TEST_F(ConfigLockTest, ALinkAtTheLockFilesNameRefusesTheWrite) {
  OpenWith("[UserData]\nA=1\n");
  fwtest::WriteText(dir.File("victim"), "keep\n");
  ASSERT_EQ(symlink(dir.File("victim").c_str(), (Config() + ".lock").c_str()), 0);
  ASSERT_EQ(symlink(dir.File("absent").c_str(), dir.File("other.cfg.lock").c_str()), 0);
  EXPECT_EQ(fwcore_SetConfigInt("A", 2), 0);
  fwcore_Init(1);
  hal_EeWrite(0, 0);
  EXPECT_EQ(fwcore_Stop(), 1);  // a failed save is not reported
  EXPECT_EQ(ConfigText(), "[UserData]\nA=1\n");
  EXPECT_EQ(fwtest::ReadText(dir.File("victim")), "keep\n");

  fwcore_Close();
  fwtest_ResetAll();
  ASSERT_EQ(fwcore_Open(dir.File("other.cfg").c_str()), 1);
  EXPECT_EQ(fwcore_SetConfigInt("A", 2), 0);
  EXPECT_EQ(dir.Listing(), "fwcore_Vovororu.cfg fwcore_Vovororu.cfg.lock other.cfg.lock victim");
}

// A child that holds the writers' lock of `config` until it is killed.
fwtest::Child LockHolder(const std::string &config) {
  int ready[2];
  if (pipe(ready) != 0) return fwtest::Child::Fork([] { return 1; });
  fwtest::Child child = fwtest::Child::Fork([&] {
    close(ready[0]);
    const int fd = open((config + ".lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) return 2;
    if (write(ready[1], "y", 1) != 1) return 3;
    for (;;) pause();
  });
  close(ready[1]);
  char said = 0;
  if (read(ready[0], &said, 1) != 1) said = 0;
  close(ready[0]);
  EXPECT_EQ(said, 'y');
  return child;
}

std::string Problem(int *kind) {
  char text[256] = "unset";
  *kind = fwcore_GetConfigProblem(text, sizeof text);
  return text;
}

// Nine settings and the EEPROM, as a power off writes them, while another process holds
// the lock: the save waits once, for its own time, fails whole, and names the holder.
TEST_F(ConfigLockTest, ASaveWaitsForAHeldLockOnceAndNamesTheHolder) {
  using Clock = std::chrono::steady_clock;
  OpenWith("[UserData]\nA=1\n");
  fwcore_Init(1);
  fwtest::Child holder = LockHolder(Config());
  ASSERT_TRUE(holder.Started());
  constexpr int WAIT_MS = 300;
  const Clock::time_point start = Clock::now();
  ASSERT_EQ(fwcore_BeginConfigSave(WAIT_MS), 1);
  EXPECT_EQ(fwcore_BeginConfigSave(WAIT_MS), 0) << "a save is already on";
  int written = 0;
  for (int i = 0; i < 9; ++i) written += fwcore_SetConfigInt(("K" + std::to_string(i)).c_str(), i);
  hal_EeWrite(0, 0x12);
  EXPECT_EQ(fwcore_Stop(), 1);
  fwcore_EndConfigSave();
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  EXPECT_EQ(written, 0);
  // Ten writes that each waited would take ten times as long.
  EXPECT_LT(waited.count(), 5 * WAIT_MS) << "the lock was waited for more than once";
  int kind = -1;
  EXPECT_EQ(Problem(&kind),
            "the configuration is locked by process " + std::to_string(holder.Pid()));
  EXPECT_EQ(kind, FWCORE_CONFIG_LOCKED);
  EXPECT_EQ(ConfigText(), "[UserData]\nA=1\n");

  // Once the holder is gone the same writes go through, the EEPROM kept for them.
  holder.Signal(SIGKILL);
  holder.Wait();
  EXPECT_EQ(fwcore_SetConfigInt("K0", 7), 1);
  EXPECT_EQ(Problem(&kind), "");
  EXPECT_EQ(kind, FWCORE_CONFIG_OK);
  EXPECT_EQ(fwcore_Stop(), 1);
  EXPECT_NE(ConfigText().find("Addr0=18"), std::string::npos) << ConfigText();
}

// What sits at the lock file's name is told, and nothing blocks on it.
TEST_F(ConfigLockTest, ALockFileThatCannotBeUsedIsNamedInTheProblem) {
  struct Case {
    const char *name;
    std::function<bool(const std::string &lock)> make;
    const char *seen;
  };
  const Case cases[] = {
      {"a link", [&](const std::string &l) { return symlink(Config().c_str(), l.c_str()) == 0; },
       " is a symbolic link"},
      {"a dangling link", [](const std::string &l) { return symlink("nowhere", l.c_str()) == 0; },
       " is a symbolic link"},
      {"a FIFO", [](const std::string &l) { return mkfifo(l.c_str(), 0600) == 0; }, " is a FIFO"},
      {"a folder", [](const std::string &l) { return mkdir(l.c_str(), 0700) == 0; },
       " is a directory"},
      {"another user's file",
       [](const std::string &l) {
         fwtest::WriteText(l, "");
         return geteuid() == 0 && chown(l.c_str(), 65534, 65534) == 0;
       },
       " belongs to another user (uid 65534)"},
  };
  OpenWith("[UserData]\nA=1\n");
  const std::string lock = Config() + ".lock";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(lock.c_str());
    rmdir(lock.c_str());
    if (!c.make(lock)) continue;  // another user needs root
    EXPECT_EQ(fwcore_SetConfigInt("A", 2), 0);
    int kind = -1;
    EXPECT_EQ(Problem(&kind), "the lock file is not usable: " + lock + c.seen);
    EXPECT_EQ(kind, FWCORE_CONFIG_LOCK_UNUSABLE);
    EXPECT_EQ(ConfigText(), "[UserData]\nA=1\n");
  }
  std::remove(lock.c_str());
  rmdir(lock.c_str());
  EXPECT_EQ(fwcore_SetConfigInt("A", 2), 1);
  char small[8];
  EXPECT_EQ(fwcore_GetConfigProblem(small, sizeof small), FWCORE_CONFIG_OK);
  EXPECT_STREQ(small, "");
}

}  // namespace
