// crash_test.cpp - crash safety of the configuration file: a process that saves the
// EEPROM image and the panel's settings over and over is killed with SIGKILL at random
// moments, hundreds of times; the file it leaves is always whole, holding either the
// content before the save in progress or the content after it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "CBFSimDlg.h"
#include "child_process.h"
#include "fwcore.h"
#include "host/testing.h"
#include "rig.h"
#include "runtime/hal.h"

namespace rel {
namespace {

constexpr int KILLS = THREAD_SANITIZER ? 150 : 400;

// The panel's nine settings; the saves take turns with them and with the EEPROM.
const char *const KEYS[] = {
    CBFSimDlg::KEY_AQUA_TEMP, CBFSimDlg::KEY_AIR_TEMP,  CBFSimDlg::KEY_SENSOR1,
    CBFSimDlg::KEY_SENSOR2,   CBFSimDlg::KEY_AUTO_TEMP, CBFSimDlg::KEY_LOG_MASK,
    CBFSimDlg::KEY_RTC_YMD,   CBFSimDlg::KEY_RTC_HM,    CBFSimDlg::KEY_TIME_SCALE,
};
constexpr int KEY_COUNT = 9;

// Save number k (from 1): odd numbers save the whole EEPROM image, whose bytes 0 and 1
// hold k and every other byte i holds k + i; even numbers write one setting with the
// value k. Every file state is thereby the state after one exact number of saves.
bool SavesEeprom(int64_t k) { return k % 2 == 1; }
int KeyOf(int64_t k) { return static_cast<int>((k / 2) % KEY_COUNT); }
uint8_t ByteOf(int64_t k, int i) {
  if (i == 0) return static_cast<uint8_t>(k);
  if (i == 1) return static_cast<uint8_t>(k >> 8);
  return static_cast<uint8_t>(k + i);
}

// The file's content after the first n saves, compared with a text; "" when they agree.
std::string Differs(const std::string &text, int64_t n) {
  if (!MissingForeignLine(text).empty()) return "lost the line `" + MissingForeignLine(text) + "`";
  const std::vector<int> ee = FileEeprom(text);
  const int64_t lastEe = n % 2 == 1 ? n : n - 1;
  for (int i = 0; i < 256; ++i) {
    const int want = lastEe >= 1 ? ByteOf(lastEe, i) : -1;
    if (ee[i] != want)
      return "Addr" + std::to_string(i) + " is " + std::to_string(ee[i]) + ", not " +
             std::to_string(want);
  }
  for (int j = 0; j < KEY_COUNT; ++j) {
    // The last even save up to n that wrote key j.
    int64_t last = -1;
    for (int64_t k = n - (n % 2); k >= 2 && last < 0; k -= 2)
      if (KeyOf(k) == j) last = k;
    const int got = FileUserInt(text, KEYS[j], -1);
    if (got != last)
      return std::string(KEYS[j]) + " is " + std::to_string(got) + ", not " + std::to_string(last);
  }
  // Every key once: a second copy of a line would mean two contents mixed.
  for (int i = 0; i < 256; ++i) {
    const std::string key = "\nAddr" + std::to_string(i) + "=";
    const size_t first = text.find(key);
    if (first != std::string::npos && text.find(key, first + 1) != std::string::npos)
      return "Addr" + std::to_string(i) + " twice";
  }
  return "";
}

struct Progress {
  std::atomic<int64_t> started;  // the save in progress
  std::atomic<int64_t> done;     // the last save completed
};

// The child: saves from number `from` on until it is killed.
[[noreturn]] void SaveForever(const std::string &config, Progress *p, int64_t from) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  fwcore_Open(config.c_str());
  fwcore_Init(1);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int64_t k = from; std::chrono::steady_clock::now() < giveUp; ++k) {
    if (SavesEeprom(k)) {
      for (int i = 0; i < 256; ++i) hal_EeWrite(static_cast<uint16_t>(i), ByteOf(k, i));
      p->started.store(k);
      fwcore_Stop();  // no firmware thread: only the save of the dirty image
    } else {
      p->started.store(k);
      fwcore_SetConfigInt(KEYS[KeyOf(k)], static_cast<int>(k));
    }
    p->done.store(k);
  }
  _exit(3);
}

TEST(CrashSafety, SigkillDuringSavesLeavesTheOldOrTheNewFileWhole) {
  TempDir dir{"reltest"};
  const std::string config = dir.File("fwcore_Vovororu.cfg");
  WriteText(config, ForeignConfig());
  fwtest_ResetAll();
  auto *p = static_cast<Progress *>(
      mmap(nullptr, sizeof(Progress), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(p, MAP_FAILED);

  std::mt19937 rng(20130225u);
  int64_t state = 0;  // saves the file holds
  int inFlight = 0, afterSave = 0;
  unsigned windowUs = 4000;
  for (int kill = 0; kill < KILLS; ++kill) {
    p->started.store(state);
    p->done.store(state);
    const int64_t before = state;
    fwtest::Child saver = fwtest::Child::Fork([&]() -> int { SaveForever(config, p, state + 1); });
    ASSERT_TRUE(saver.Started()) << saver.Wait().err;

    // Once the first save is under way, at a random moment within the next save or two:
    // the window follows the saves' speed, which the disk and the build decide.
    while (p->started.load() == state) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % windowUs));
    saver.Signal(SIGKILL);
    ASSERT_EQ(saver.Wait().signal, SIGKILL) << "the saver ended first";

    const int64_t done = p->done.load();
    const int64_t started = p->started.load();
    const std::string text = ReadText(config);
    const std::string asOld = Differs(text, done);
    if (asOld.empty()) {
      state = done;
    } else if (started != done && Differs(text, started).empty()) {
      state = started;  // killed after the new file took the old one's place
      ++afterSave;
    } else {
      FAIL() << "kill " << kill << " during save " << started << " (" << done
             << " done): the file is neither: " << asOld << "\n"
             << text;
    }
    if (started != done) ++inFlight;
    // Wider while the kills land in the first save, narrower while several complete.
    windowUs =
        done == before ? std::min(windowUs * 5 / 4, 100000u) : std::max(windowUs * 9 / 10, 500u);
  }
  munmap(p, sizeof(Progress));
  // A killed save leaves its temporary file behind; the next save removes them all. The
  // writers' lock file stays, and a kill gives its lock up with the process.
  int leftovers = 0;
  for (const std::string &name : FolderNames(dir.Path()))
    if (name != "fwcore_Vovororu.cfg" && name != "fwcore_Vovororu.cfg.lock") ++leftovers;

  // What the last kill left is what the library loads.
  ASSERT_EQ(fwcore_Open(config.c_str()), 1);
  ASSERT_EQ(fwcore_Init(1), 1);
  const int64_t lastEe = state % 2 == 1 ? state : state - 1;
  for (int i = 0; i < 256 && lastEe >= 1; ++i) EXPECT_EQ(fwcore_GetEeByte(i), ByteOf(lastEe, i));
  EXPECT_EQ(fwcore_SetConfigInt("AfterTheKills", 1), 1);
  EXPECT_EQ(FolderNames(dir.Path()),
            (std::vector<std::string>{"fwcore_Vovororu.cfg", "fwcore_Vovororu.cfg.lock"}));
  fwtest_ResetAll();

  EXPECT_GT(state, KILLS / 4);  // the saves went on from kill to kill
  EXPECT_GT(inFlight, KILLS / 2);
  std::printf(
      "crash: %d kills during %lld saves, %d of them with a save in flight (%d "
      "after the new file was in place); %d temporary files left by the kills\n",
      KILLS, static_cast<long long>(state), inFlight, afterSave, leftovers);
}

}  // namespace
}  // namespace rel
