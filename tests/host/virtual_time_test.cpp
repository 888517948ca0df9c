// virtual_time_test.cpp - deterministic virtual time: pauses that pass as virtual
// milliseconds, the host's step, and the calls refused while a virtual run is active.
#include <stdint.h>

#include <string>
#include <vector>

#include "host_fixture.h"

namespace {

using hosttest::HostTest;
using hosttest::UseVirtual;

constexpr int64_t T0 = 1'361'793'600;  // 2013-02-25 12:00 UTC

// A main program with a start-up of two pauses, then 1 ms passes; it logs what it sees.
std::string trace;
int VirtualMain() {
  trace += "S" + std::to_string(fwcore_GetRtcTime() - T0);
  hal_DelayMs(3);
  hal_DelayMs(0);
  hal_DelayMs(2);
  for (;;) {
    trace += "P";
    if (hal_ExitRequested() != 0) return 0;
    hal_DelayMs(1);
  }
}

struct Stepper {
  std::vector<int64_t> elapsed;
  int64_t stopAt = 10;
  int64_t resetAt = -1;
  std::vector<int> refused;  // results of the forbidden calls
};

int Step(intptr_t ctx, int64_t elapsed) {
  auto *s = reinterpret_cast<Stepper *>(ctx);
  s->elapsed.push_back(elapsed);
  trace += "." + std::to_string(elapsed);
  if (elapsed == s->resetAt) fwcore_ResetCPU();
  return elapsed >= s->stopAt ? 1 : 0;
}

class VirtualTimeTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    trace.clear();
    fwtest_SetMainProgram(&VirtualMain);
  }
};

TEST_F(VirtualTimeTest, RunIsRefusedWhenClosedRunningOrWithoutTheVirtualClock) {
  Stepper s;
  EXPECT_EQ(fwcore_RunVirtual(&Step, 0), 0);  // closed
  OpenWith("");
  EXPECT_EQ(fwcore_RunVirtual(&Step, reinterpret_cast<intptr_t>(&s)), 0);  // clock off
  UseVirtual(T0);
  EXPECT_EQ(fwcore_RunVirtual(nullptr, 0), 0);
  EXPECT_EQ(fwcore_Start(), 0);  // the virtual clock is on
  UseVirtual(0);
  ASSERT_EQ(fwcore_Start(), 1);
  EXPECT_EQ(fwcore_UseVirtualClock(static_cast<uint32_t>(T0), 0), 0);  // a thread runs
  EXPECT_EQ(fwcore_RunVirtual(&Step, reinterpret_cast<intptr_t>(&s)), 0);
  fwcore_Stop();
  EXPECT_TRUE(s.elapsed.empty());
}

TEST_F(VirtualTimeTest, EachPausedMillisecondMovesTheClockThenSteps) {
  OpenWith("");
  UseVirtual(T0);
  fwcore_Init(1);
  Stepper s;
  s.stopAt = 7;
  ASSERT_EQ(fwcore_RunVirtual(&Step, reinterpret_cast<intptr_t>(&s)), 1);
  // The stop asked for at 7 ms lets that pause finish; the pass then ends the program.
  EXPECT_EQ(trace, "S0.1.2.3.4.5P.6P.7P");
  EXPECT_EQ(fwcore_GetRtcTime(), T0);  // 7 ms: not yet a second
  EXPECT_EQ(hal_ExitRequested(), 0);   // requests are cleared after the run
}

TEST_F(VirtualTimeTest, AStopDuringTheStartUpStillPlaysItOutAndEndsAfterOnePass) {
  OpenWith("");
  UseVirtual(T0);
  Stepper s;
  s.stopAt = 2;
  ASSERT_EQ(fwcore_RunVirtual(&Step, reinterpret_cast<intptr_t>(&s)), 1);
  EXPECT_EQ(trace, "S0.1.2.3.4.5P");
}

TEST_F(VirtualTimeTest, RestartRunsTheStartUpAgainOnTheCallingThread) {
  OpenWith("");
  UseVirtual(T0);
  fwcore_Init(1);
  Stepper s;
  s.resetAt = 6;
  // Stop after the second start-up's first pass.
  s.stopAt = 12;
  ASSERT_EQ(fwcore_RunVirtual(&Step, reinterpret_cast<intptr_t>(&s)), 1);
  EXPECT_EQ(trace, "S0.1.2.3.4.5P.6PS0.7.8.9.10.11P.12P");
  ASSERT_EQ(s.elapsed.size(), 12u);
  EXPECT_EQ(s.elapsed.back(), 12);  // elapsed counts across the restart
}

TEST_F(VirtualTimeTest, TheClockRunsInVirtualSecondsAndIsRepeatable) {
  auto run = [this]() {
    fwtest_ResetAll();
    fwtest_SetMainProgram(&VirtualMain);
    trace.clear();
    EXPECT_EQ(fwcore_Open(Config().c_str()), 1);
    UseVirtual(T0);
    fwcore_Init(1);
    hosttest::RtcInit(T0, 3);
    Stepper s;
    s.stopAt = 2500;
    EXPECT_EQ(fwcore_RunVirtual(&Step, reinterpret_cast<intptr_t>(&s)), 1);
    return trace + " " + std::to_string(fwcore_GetRtcTime() - T0);
  };
  const std::string first = run();
  EXPECT_EQ(first.substr(first.size() - 2), " 7");  // 2.5 s at speed 3: 7.5 s, whole seconds
  EXPECT_EQ(run(), first);
}

// At speed 1000 the simulated clock moves one second per virtual millisecond rather than
// a thousand seconds at every whole second, so no minute of the device's day is skipped.
std::vector<int64_t> rtcSeen;
int RecordRtc(intptr_t, int64_t elapsed) {
  rtcSeen.push_back(fwcore_GetRtcTime() - T0);
  return elapsed >= 5 ? 1 : 0;
}

TEST_F(VirtualTimeTest, HighSpeedClockMovesEvenlyWithTheMilliseconds) {
  OpenWith("");
  UseVirtual(T0);
  fwcore_Init(1);
  hosttest::RtcInit(T0, 1000);
  rtcSeen.clear();
  ASSERT_EQ(fwcore_RunVirtual(&RecordRtc, 0), 1);
  ASSERT_GE(rtcSeen.size(), 5u);
  EXPECT_EQ(std::vector<int64_t>(rtcSeen.begin(), rtcSeen.begin() + 5),
            (std::vector<int64_t>{1, 2, 3, 4, 5}));
}

// Inside the step a host may call everything except the four calls that would wait for
// the run or start another one.
std::vector<int> insideResults;
int ForbiddenStep(intptr_t, int64_t elapsed) {
  if (elapsed == 2) {
    insideResults.push_back(fwcore_Start());
    insideResults.push_back(fwcore_Stop());
    fwcore_Close();
    insideResults.push_back(fwcore_RunVirtual(&ForbiddenStep, 0));
    insideResults.push_back(fwcore_UseVirtualClock(0, 0));  // the run needs its clock
    // Allowed: moving the clock, the ports, the settings, init.
    insideResults.push_back(fwcore_UseVirtualClock(static_cast<uint32_t>(T0 + 60), 0));
    insideResults.push_back(fwcore_SetConfigInt("Inside", 1));
    insideResults.push_back(fwcore_Init(0));
  }
  return elapsed >= 8 ? 1 : 0;
}

TEST_F(VirtualTimeTest, LifecycleCallsFromInsideTheStepAreRefused) {
  insideResults.clear();
  OpenWith("");
  UseVirtual(T0);
  fwcore_Init(1);
  ASSERT_EQ(fwcore_RunVirtual(&ForbiddenStep, 0), 1);
  EXPECT_EQ(insideResults, (std::vector<int>{0, 0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(trace.back(), 'P');
  EXPECT_EQ(fwcore_GetRtcTime(), T0 + 60);
  // The library is still open and usable after the run.
  EXPECT_EQ(fwcore_GetConfigInt("Inside", 0), 1);
  EXPECT_EQ(fwcore_Stop(), 1);
  UseVirtual(0);
  EXPECT_EQ(fwcore_Start(), 1);
  EXPECT_EQ(fwcore_Stop(), 1);
}

// ---- Times at the ends of the range ----

constexpr int64_t MAX_SECONDS = INT64_MAX / 1000;  // the last whole second in milliseconds

// A time whose milliseconds do not fit in 64 bits is refused and the clock stays where it
// was; every other positive time is taken, and zero or less returns to the wall clock.
TEST_F(VirtualTimeTest, TimesBeyondTheMillisecondRangeAreRefusedAndChangeNothing) {
  struct Case {
    const char *name;
    uint32_t low;
    int32_t high;
    int result;
    int64_t clock;  // fwcore_GetRtcTime afterwards; -1 = the wall clock
  };
  const Case cases[] = {
      // taken
      {"one second", 1, 0, 1, 1},
      {"low half with its top bit set", 0x80000000u, 0, 1, 0x80000000LL},
      {"the last second that fits", static_cast<uint32_t>(MAX_SECONDS),
       static_cast<int32_t>(MAX_SECONDS >> 32), 1, MAX_SECONDS},
      // refused
      {"one second more", static_cast<uint32_t>(MAX_SECONDS + 1),
       static_cast<int32_t>((MAX_SECONDS + 1) >> 32), 0, T0},
      {"both halves 0x7FFFFFFF", 0x7FFFFFFFu, 0x7FFFFFFF, 0, T0},
      {"the largest 64-bit value", 0xFFFFFFFFu, 0x7FFFFFFF, 0, T0},
      // back to the wall clock
      {"zero", 0, 0, 1, -1},
      {"minus one", 0xFFFFFFFFu, -1, 1, -1},
      {"the most negative value", 0, INT32_MIN, 1, -1},
  };
  OpenWith("");
  UseVirtual(T0);
  fwcore_Init(1);  // the clock counts from T0 at speed 1
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    UseVirtual(T0);
    EXPECT_EQ(fwcore_UseVirtualClock(c.low, c.high), c.result);
    if (c.clock >= 0) {
      EXPECT_EQ(fwcore_GetRtcTime(), c.clock);
    }
  }
}

// The virtual clock stops at the last millisecond it can count instead of wrapping round
// to the distant past.
TEST_F(VirtualTimeTest, ARunAtTheEndOfTheRangeKeepsTheClockThere) {
  OpenWith("");
  UseVirtual(MAX_SECONDS);
  fwcore_Init(1);
  Stepper s;
  s.stopAt = 1500;  // past the 807 ms left in the range
  ASSERT_EQ(fwcore_RunVirtual(&Step, reinterpret_cast<intptr_t>(&s)), 1);
  EXPECT_EQ(s.elapsed.back(), s.stopAt);
  EXPECT_EQ(fwcore_GetRtcTime(), MAX_SECONDS);
}

// The simulated clock set to the largest time it takes stops there as the run goes on, at
// any speed, instead of wrapping round to a negative time.
TEST_F(VirtualTimeTest, TheLargestClockTimeStaysTheLargestThroughAVirtualRun) {
  OpenWith("");
  UseVirtual(T0);
  fwcore_Init(1);
  for (const int speed : {1, 1000, INT32_MAX}) {
    SCOPED_TRACE(speed);
    fwcore_RtcInit(0xFFFFFFFFu, 0x7FFFFFFF, speed);
    EXPECT_EQ(fwcore_GetRtcTime(), INT64_MAX);
    Stepper s;
    s.stopAt = 2500;
    ASSERT_EQ(fwcore_RunVirtual(&Step, reinterpret_cast<intptr_t>(&s)), 1);
    EXPECT_EQ(fwcore_GetRtcTime(), INT64_MAX);
    // A clock a second short of the end reaches it and stays.
    fwcore_RtcInit(0xFFFFFFFEu, 0x7FFFFFFF, speed);
    ASSERT_EQ(fwcore_RunVirtual(&Step, reinterpret_cast<intptr_t>(&s)), 1);
    EXPECT_EQ(fwcore_GetRtcTime(), INT64_MAX);
  }
}

}  // namespace
