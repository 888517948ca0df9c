// lifecycle_test.cpp - open, init, start, stop, close, restart and the forcible end of the
// firmware thread, driven by scripted main programs.
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "host/host_state.h"
#include "host_fixture.h"

namespace {

using hosttest::HostTest;
using Clock = std::chrono::steady_clock;

std::atomic<int> startups{0};
std::atomic<int> passes{0};
std::atomic<int> threadChanges{0};
std::atomic<int> returns{0};
std::atomic<bool> startupUntilStop{false};
pthread_t firstThread;

// A main program shaped like the firmware's: a start-up, then 1 ms passes that return
// when an exit is requested. With startupUntilStop the start-up lasts until a stop is
// asked for, as a long start-up outlasts a quick stop.
int ScriptedMain() {
  if (startups.fetch_add(1) == 0) {
    firstThread = pthread_self();
  } else if (pthread_equal(firstThread, pthread_self()) == 0) {
    threadChanges.fetch_add(1);
  }
  if (startupUntilStop.load()) {
    while (Host.life.stopRequest.load() == 0) hal_DelayMs(1);
  }
  for (;;) {
    passes.fetch_add(1);
    hal_NotifyVref(0);
    if (hal_ExitRequested() != 0) {
      returns.fetch_add(1);
      return 0;
    }
    hal_DelayMs(1);
  }
}

// Waits for the other thread to get there; gives up only after a minute, which is a hang,
// not a slow machine.
bool WaitFor(const std::atomic<int> &value, int atLeast, int ms = 60000) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (value.load() < atLeast) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class LifecycleTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    startups = 0;
    passes = 0;
    threadChanges = 0;
    returns = 0;
    startupUntilStop = false;
    fwtest_SetMainProgram(&ScriptedMain);
  }
};

TEST_F(LifecycleTest, CallsThatNeedTheLibraryOpenReportZeroWhenClosed) {
  hal_EeRead(1);
  EXPECT_EQ(fwcore_GetEeReadCounter(), 1);
  EXPECT_EQ(fwcore_Init(1), 0);
  EXPECT_EQ(fwcore_GetEeReadCounter(), 0);  // zeroed even when closed
  EXPECT_EQ(fwcore_Start(), 0);
  EXPECT_EQ(fwcore_Stop(), 0);
  fwcore_Close();
  EXPECT_EQ(fwcore_GetLCDBuffer(), nullptr);
  fwcore_Timer2_ISR();
}

TEST_F(LifecycleTest, SecondOpenIsRefusedAndKeepsTheFirstPath) {
  OpenWith("[EEProm]\nAddr0=1\n");
  EXPECT_EQ(fwcore_Open("/nonexistent/other.cfg"), 0);
  fwcore_Init(1);
  EXPECT_EQ(fwcore_GetEeByte(0), 1);
  // A null path on a later open keeps the path of the earlier one.
  fwcore_Close();
  EXPECT_EQ(fwcore_Open(nullptr), 1);
  fwcore_Init(1);
  EXPECT_EQ(fwcore_GetEeByte(0), 1);
}

TEST_F(LifecycleTest, FirstOpenWithNullPathMeansNoFile) {
  ASSERT_EQ(fwcore_Open(nullptr), 1);
  ASSERT_EQ(fwcore_Init(1), 1);
  EXPECT_EQ(fwcore_GetEeByte(0), 255);
  EXPECT_EQ(fwcore_GetEeByte(255), 255);
  hal_EeWrite(0, 1);
  EXPECT_EQ(fwcore_Stop(), 1);
  EXPECT_EQ(fwcore_SetConfigInt("Speed", 1), 0);
  EXPECT_EQ(fwcore_GetConfigInt("Speed", 9), 9);
}

TEST_F(LifecycleTest, OverLongPathIsRefusedAndAPathAtTheLimitKeptWhole) {
  const std::string tooLong(PATH_MAX, 'a');
  EXPECT_EQ(fwcore_Open(tooLong.c_str()), 0);
  EXPECT_EQ(fwcore_Init(1), 0);  // still closed

  // A long path that exists: the library must use it whole, not cut at 255 characters.
  std::string deep = dir.Path();
  while (deep.size() < 600) {
    deep += "/" + std::string(60, 'd');
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
  }
  const std::string path = deep + "/fwcore_Vovororu.cfg";
  fwtest::WriteText(path, "[EEProm]\nAddr3=33\n");
  ASSERT_EQ(fwcore_Open(path.c_str()), 1);
  fwcore_Init(1);
  EXPECT_EQ(fwcore_GetEeByte(3), 33);
}

TEST_F(LifecycleTest, StartTwiceThenStopEndsTheThread) {
  OpenWith("");
  EXPECT_EQ(fwcore_Start(), 1);
  EXPECT_EQ(fwcore_Start(), 0);
  ASSERT_TRUE(WaitFor(passes, 3));
  EXPECT_EQ(fwcore_Stop(), 1);
  const int after = passes.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(passes.load(), after);
  EXPECT_EQ(startups.load(), 1);
  // The library can be started again after a stop.
  EXPECT_EQ(fwcore_Start(), 1);
  ASSERT_TRUE(WaitFor(startups, 2));
  EXPECT_EQ(fwcore_Stop(), 1);
}

TEST_F(LifecycleTest, ResetCpuRunsTheStartUpAgainOnTheSameThread) {
  OpenWith("");
  ASSERT_EQ(fwcore_Start(), 1);
  ASSERT_TRUE(WaitFor(passes, 2));
  fwcore_ResetCPU();
  ASSERT_TRUE(WaitFor(startups, 2));
  fwcore_ResetCPU();
  ASSERT_TRUE(WaitFor(startups, 3));
  EXPECT_EQ(fwcore_Stop(), 1);
  EXPECT_EQ(threadChanges.load(), 0);
}

TEST_F(LifecycleTest, ResetThenStopBeforeTheRequestIsSeenRestartsOnceForOnePass) {
  startupUntilStop = true;
  OpenWith("");
  ASSERT_EQ(fwcore_Start(), 1);
  ASSERT_TRUE(WaitFor(startups, 1));
  fwcore_ResetCPU();  // during the start-up: seen only after the first pass
  EXPECT_EQ(fwcore_Stop(), 1);
  EXPECT_EQ(startups.load(), 2);
  EXPECT_EQ(passes.load(), 2);  // one pass before the restart, one after
}

TEST_F(LifecycleTest, StopWithoutThreadStillSavesADirtyImage) {
  OpenWith("");
  fwcore_Init(1);
  hal_EeWrite(5, 55);
  EXPECT_EQ(fwcore_Stop(), 1);
  EXPECT_NE(ConfigText().find("Addr5=55"), std::string::npos);
}

TEST_F(LifecycleTest, CloseOnARunningLibraryEndsTheThreadWithoutSaving) {
  OpenWith("[EEProm]\nAddr5=1\n");
  fwcore_Init(1);
  ASSERT_EQ(fwcore_Start(), 1);
  hal_EeWrite(5, 55);
  fwcore_Close();
  EXPECT_EQ(ConfigText(), "[EEProm]\nAddr5=1\n");
  const int after = passes.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(passes.load(), after);
  EXPECT_EQ(fwcore_Start(), 0);  // closed
}

// ---- Forcible end after the time-out ----

std::atomic<int> blocking{0};
std::atomic<int> blockingDone{0};
std::atomic<int> releaseSpin{0};
std::atomic<int> spinReturned{0};

// Blocks in sleeps, as a host waiting for something that never comes.
void BlockingVref(intptr_t, int) {
  blocking = 1;
  for (int i = 0; i < 30000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  blockingDone = 1;
}

// Spins without ever reaching a cancellation point until the test lets it go.
void SpinningVref(intptr_t, int) {
  blocking = 1;
  while (releaseSpin.load() == 0) {
  }
  spinReturned = 1;
}

TEST_F(LifecycleTest, StopEndsACallbackBlockedPastTheTimeOutAndTheLibraryStaysUsable) {
  blocking = 0;
  blockingDone = 0;
  fwtest_SetStopTimeoutMs(100);
  OpenWith("");
  fwcore_Init(1);
  hal_EeWrite(9, 99);  // the image is dirty: the stop must still save it
  fwcore_SetupVrefNotify(&BlockingVref, 0);
  ASSERT_EQ(fwcore_Start(), 1);
  ASSERT_TRUE(WaitFor(blocking, 1));
  EXPECT_EQ(fwcore_Stop(), 1);
  EXPECT_EQ(blockingDone.load(), 0);  // ended in the callback, not waited out
  EXPECT_NE(ConfigText().find("Addr9=99"), std::string::npos);

  // Nothing was left locked: the ports, the EEPROM and a new run all work.
  fwcore_SetPortByte(1, 0x42, 0);
  EXPECT_EQ(fwcore_GetPortByte(1), 0x42);
  EXPECT_EQ(fwcore_GetEeByte(9), 99);
  fwcore_SetupVrefNotify(nullptr, 0);
  fwtest_SetStopTimeoutMs(15000);
  const int before = passes.load();
  ASSERT_EQ(fwcore_Start(), 1);
  ASSERT_TRUE(WaitFor(passes, before + 3));
  EXPECT_EQ(fwcore_Stop(), 1);
  EXPECT_EQ(returns.load(), 1);  // the new run ended on its own, not forcibly
}

TEST_F(LifecycleTest, StopDoesNotHangOnACallbackThatNeverReachesACancellationPoint) {
  blocking = 0;
  releaseSpin = 0;
  spinReturned = 0;
  fwtest_SetStopTimeoutMs(50);
  OpenWith("");
  fwcore_Init(1);
  fwcore_SetupVrefNotify(&SpinningVref, 0);
  ASSERT_EQ(fwcore_Start(), 1);
  ASSERT_TRUE(WaitFor(blocking, 1));
  // Returning at all is the point: the callback spins until it is released below.
  EXPECT_EQ(fwcore_Stop(), 1);
  // The abandoned thread ends at its next sleep once the callback lets go.
  fwcore_SetupVrefNotify(nullptr, 0);
  releaseSpin = 1;
  ASSERT_TRUE(WaitFor(spinReturned, 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const int after = passes.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_LE(passes.load(), after + 1);
  ASSERT_EQ(fwcore_Start(), 1);
  EXPECT_EQ(fwcore_Stop(), 1);
}

TEST_F(LifecycleTest, ResetAllReturnsTheLibraryToItsLoadTimeState) {
  OpenWith("[EEProm]\nAddr0=1\n");
  fwcore_Init(1);
  fwcore_SetPortByte(0, 0xFF, 0);
  fwcore_SetADCValue(3, 300);
  fwcore_SetupPwmNotify([](intptr_t, int, int) { FAIL(); }, 0);
  hosttest::UseVirtual(2'000'000'000);
  hosttest::RtcInit(5000, 7);
  hal_EeRead(0);
  fwtest_ResetAll();
  EXPECT_EQ(fwcore_GetPortByte(0), 0);
  EXPECT_EQ(fwcore_GetADCValue(3), 0);
  EXPECT_EQ(fwcore_GetEeByte(0), 0);
  EXPECT_STREQ(fwcore_GetEeName(0), "");
  EXPECT_EQ(fwcore_GetEeReadCounter(), 0);
  EXPECT_EQ(hal_RtcScale(), 1);
  fwcore_SetPwmDuty(0, 1);       // no callback any more
  EXPECT_EQ(fwcore_Init(1), 0);  // closed
  EXPECT_EQ(fwcore_Open(nullptr), 1);
  EXPECT_EQ(fwcore_GetConfigInt("A", 3), 3);  // the path was forgotten
  EXPECT_EQ(fwcore_RunVirtual([](intptr_t, int64_t) { return 1; }, 0), 0);  // clock off
}

// ---- The firmware's own lifecycle services ----

TEST_F(LifecycleTest, ResetCauseIsTwelveAndRequestsAreOred) {
  EXPECT_EQ(hal_ResetCause(), 12);
  EXPECT_EQ(hal_ExitRequested(), 0);
  hal_RequestReset();
  EXPECT_NE(hal_ExitRequested(), 0);
}

std::atomic<int> stopFromInside{-1};
void StopFromCallback(intptr_t, int) {
  if (stopFromInside.load() == -1) stopFromInside = fwcore_Stop();
}

TEST_F(LifecycleTest, StopCalledOnTheFirmwareThreadIsRefusedInsteadOfWaitingForItself) {
  stopFromInside = -1;
  OpenWith("");
  fwcore_SetupVrefNotify(&StopFromCallback, 0);
  ASSERT_EQ(fwcore_Start(), 1);
  const auto end = Clock::now() + std::chrono::seconds(60);  // a hang, not a slow machine
  while (stopFromInside.load() == -1 && Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(stopFromInside.load(), 0);
  fwcore_SetupVrefNotify(nullptr, 0);
  EXPECT_EQ(fwcore_Stop(), 1);
}

}  // namespace
