// lifecycle_race_test.cpp - two host threads calling the lifecycle at the same moment:
// stop with stop, stop with close, start with start, repeated many times.
#include <atomic>
#include <thread>

#include "host_fixture.h"

namespace {

using hosttest::HostTest;

constexpr int CYCLES = 100;

std::atomic<int> entries{0};  // main programs begun
std::atomic<int> alive{0};    // main programs not yet returned

// One firmware pass per millisecond until an exit is asked for.
int CountingMain() {
  entries.fetch_add(1);
  alive.fetch_add(1);
  while (hal_ExitRequested() == 0) hal_DelayMs(1);
  alive.fetch_sub(1);
  return 0;
}

// Runs a and b on two threads released together; their results go to ra and rb.
template <typename A, typename B>
void AtOnce(A a, B b, int *ra, int *rb) {
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  auto wrap = [&](auto call, int *result) {
    return [&ready, &go, call, result] {
      ready.fetch_add(1);
      while (!go.load()) {
      }
      *result = call();
    };
  };
  std::thread ta(wrap(a, ra));
  std::thread tb(wrap(b, rb));
  while (ready.load() < 2) {
  }
  go.store(true);
  ta.join();
  tb.join();
}

int Stop() { return fwcore_Stop(); }
int Close() {
  fwcore_Close();
  return 1;
}
int Start() { return fwcore_Start(); }

class LifecycleRaceTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    entries = 0;
    alive = 0;
    fwtest_SetMainProgram(&CountingMain);
  }
};

// Each call returns once the firmware has ended, and the library can be started again.
TEST_F(LifecycleRaceTest, StopWithStopAndStopWithCloseBothReturnWithTheFirmwareEnded) {
  struct Case {
    const char *name;
    int (*second)();
  };
  const Case cases[] = {{"stop and stop", &Stop}, {"stop and close", &Close}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (int cycle = 0; cycle < CYCLES; ++cycle) {
      SCOPED_TRACE(cycle);
      fwcore_Open(Config().c_str());  // again after a close
      ASSERT_EQ(fwcore_Start(), 1);
      int first = -1;
      int second = -1;
      AtOnce(&Stop, c.second, &first, &second);
      EXPECT_EQ(alive.load(), 0);
      if (c.second == &Stop) {
        EXPECT_EQ(first, 1);
        EXPECT_EQ(second, 1);
      } else {
        EXPECT_GE(first, 0);           // 1 before the close, 0 after it
        EXPECT_EQ(fwcore_Start(), 0);  // closed
      }
    }
  }
  EXPECT_EQ(entries.load(), 2 * CYCLES);
}

// Exactly one of the two starts the firmware; the other finds it running. One stop then
// ends the only firmware thread.
TEST_F(LifecycleRaceTest, StartWithStartStartsOneFirmwareThread) {
  OpenWith("");
  for (int cycle = 0; cycle < CYCLES; ++cycle) {
    SCOPED_TRACE(cycle);
    const int before = entries.load();
    int a = -1;
    int b = -1;
    AtOnce(&Start, &Start, &a, &b);
    EXPECT_EQ(a + b, 1) << a << " " << b;
    ASSERT_EQ(fwcore_Stop(), 1);
    EXPECT_EQ(alive.load(), 0);
    EXPECT_EQ(entries.load() - before, 1);
  }
}

}  // namespace
