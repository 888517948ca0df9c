// config_lock_test.cpp - writers of one configuration file in different processes take
// turns through the lock file beside it: nobody's keys are lost, the file is always whole,
// and the lock file is never opened through a link.
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace
