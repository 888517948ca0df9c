// threads_test.cpp - the library's lifecycle on real threads: a thousand cycles of open,
// init, start, reset, stop and close with random short pauses, the panel's callbacks
// registered and its tick running on the host thread meanwhile. Built with the thread
// sanitizer this shows no race; with the address sanitizer no leak; always no hang.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "PanelLayout.h"
#include "fwcore.h"
#include "host/testing.h"
#include "rig.h"

namespace rel {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int CYCLES = 1000;
// The firmware's real pauses are cut a thousandfold: its 3 s start-up takes 3 ms, so
// that stops land before, during and after it.
constexpr int DELAY_DIVISOR = 1000;
// Far beyond any stop: a cycle that takes this long has hung.
constexpr int HANG_SECONDS = 60;

// Ends the test program with a message when the cycle count stops moving.
class Watchdog {
 public:
  explicit Watchdog(const std::atomic<int> &progress) : progress_(progress) {
    thread_ = std::thread([this] {
      int last = -1;
      auto since = Clock::now();
      while (!done_.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const int now = progress_.load();
        if (now != last) {
          last = now;
          since = Clock::now();
        } else if (Clock::now() - since > std::chrono::seconds(HANG_SECONDS)) {
          std::fprintf(stderr, "threads: cycle %d hangs for %d s\n", now, HANG_SECONDS);
          std::abort();
        }
      }
    });
  }
  ~Watchdog() {
    done_.store(true);
    thread_.join();
  }
  Watchdog(const Watchdog &) = delete;
  Watchdog &operator=(const Watchdog &) = delete;

 private:
  const std::atomic<int> &progress_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// Lets `us` microseconds pass the way the window's thread spends them while the device
// runs: ticks (15 per timer 1 expiry), now and then a key click and its release, the
// status refresh.
void RunFor(CBFSimDlg &panel, std::mt19937 &rng, int us) {
  const auto end = Clock::now() + std::chrono::microseconds(us);
  do {
    if (panel.Running()) panel.OnTimer(TIMER_TICK);
    switch (rng() % 64) {
      case 0: panel.OnCommand(KEY_BUTTONS[rng() % 12]); break;
      case 1: panel.OnTimer(TIMER_KEY); break;
      case 2: panel.OnTimer(TIMER_STATUS); break;
      default: break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 300));
  } while (Clock::now() < end);
}

struct CycleFigures {
  int starts = 0, resets = 0, powerOffs = 0, closedRunning = 0, logFiles = 0;
  int64_t logLines = 0;
};

TEST(RealThreads, AThousandLifecycleCyclesWithCallbacksEndEveryThreadCleanly) {
  TempDir dir{"reltest"};
  const std::string config = dir.File("fwcore_Vovororu.cfg");
  const std::string logDir = dir.File("logs");
  WriteText(config, ForeignConfig());
  fwtest_ResetAll();
  fwtest_SetDelayDivisor(DELAY_DIVISOR);

  std::mt19937 rng(1000u);
  std::atomic<int> progress{0};
  CycleFigures f;
  std::string fault;
  const auto t0 = Clock::now();
  {
    Watchdog watchdog(progress);
    for (int cycle = 0; cycle < CYCLES && fault.empty(); ++cycle) {
      vhost::VirtualWidgets w;
      auto panel = std::make_unique<CBFSimDlg>(w, config, logDir);  // fwcore_Open
      panel->OnInitDialog();  // fwcore_Init(1), the six callbacks
      if (rng() % 8 == 0) RunFor(*panel, rng, static_cast<int>(rng() % 2000));

      panel->OnCommand(IDOK);  // power on: fwcore_Stop, fwcore_Init(1), fwcore_Start
      ++f.starts;
      if (!panel->Running() || fwcore_Start() != 0) fault = "the firmware did not start";
      RunFor(*panel, rng, static_cast<int>(rng() % 8000));
      if (rng() % 2 == 0) {
        ++f.resets;
        panel->OnCommand(IDC_RESET);  // fwcore_ResetCPU
        RunFor(*panel, rng, static_cast<int>(rng() % 6000));
      }

      const std::string logFile = panel->History().FileName();
      bool poweredOff = false;
      if (rng() % 5 != 0) {
        panel->OnCommand(IDOK);  // power off: settings, fwcore_Stop, fwcore_Init(1)
        poweredOff = true;
        ++f.powerOffs;
        if (panel->Running()) fault = "the firmware did not stop";
      } else {
        ++f.closedRunning;  // the window closed while the device runs
      }
      panel.reset();  // stops a running firmware, unregisters the callbacks
      fwcore_Close();
      if (fwcore_Stop() != 0) fault = "the library stayed open";

      const LogFileCheck log = CheckLogFile(logFile, poweredOff);
      if (!log.fault.empty()) fault = "cycle " + std::to_string(cycle) + ": " + log.fault;
      ++f.logFiles;
      f.logLines += static_cast<int64_t>(log.lines);
      ::unlink(logFile.c_str());
      progress.store(cycle + 1);
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  fwtest_ResetAll();

  EXPECT_EQ(fault, "");
  EXPECT_EQ(progress.load(), CYCLES);
  const std::string text = ReadText(config);
  EXPECT_EQ(MissingForeignLine(text), "");
  for (int b : FileEeprom(text)) EXPECT_GE(b, 0);
  EXPECT_GT(f.resets, CYCLES / 3);
  EXPECT_GT(f.closedRunning, CYCLES / 10);
  std::printf(
      "threads: %d cycles in %.1f s: %d starts, %d resets, %d power offs, %d closed "
      "while running; %d log files with %lld lines checked\n",
      CYCLES, seconds, f.starts, f.resets, f.powerOffs, f.closedRunning, f.logFiles,
      static_cast<long long>(f.logLines));
}

}  // namespace
}  // namespace rel
