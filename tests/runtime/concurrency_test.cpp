// concurrency_test.cpp - the tick on one host thread while the main program runs on
// another, as a panel drives them: the shared display, beeper and countdowns hand over
// without a lock (a ThreadSanitizer build checks that no access races).
#include <atomic>
#include <thread>

#include "control/control.h"
#include "fw_harness.h"
#include "runtime_fixture.h"

namespace rttest {
namespace {

class ConcurrencyTest : public RuntimeTest {};

// Ticks given by the test thread so far.
std::atomic<long> ticksGiven{0};

// Presses Down after the start-up and ends the run at 4.5 virtual seconds. Virtual time
// runs as fast as the machine allows, so the run waits once, half-way, until the tick has
// come at least once: the two threads then surely overlap, however they are scheduled.
int Step(intptr_t /*ctx*/, int64_t elapsed) {
  if (elapsed == 2000) {
    while (ticksGiven.load() == 0) std::this_thread::yield();
  }
  if (elapsed == 3200) fwcore_SetADCValue(0, fwtest::KeyLevel(KEY_DOWN));
  if (elapsed == 3400) fwcore_SetADCValue(0, 0);
  return elapsed >= 4500 ? 1 : 0;
}

TEST_F(ConcurrencyTest, TickOnAnotherThreadRunsAlongsideTheMainLoop) {
  LoadImage(DefaultImage());
  ASSERT_EQ(fwcore_UseVirtualClock(1'361'793'600u, 0), 1);
  SetSpeed(100);  // device seconds pass quickly, so the second step runs too
  fwcore_SetupIoPortNotify(nullptr, 0);

  ticksGiven.store(0);
  std::atomic<bool> done{false};
  int result = 0;
  std::thread firmware([&] {
    result = fwcore_RunVirtual(&Step, 0);
    done.store(true);
  });
  while (!done.load()) {
    fwcore_Timer1_ISR();
    ticksGiven.fetch_add(1);
  }
  firmware.join();

  EXPECT_EQ(result, 1);
  EXPECT_GT(ticksGiven.load(), 0);
}

}  // namespace
}  // namespace rttest
