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

// Presses Down after the start-up and ends the run at 4.5 virtual seconds.
int Step(intptr_t /*ctx*/, int64_t elapsed) {
  if (elapsed == 3200) fwcore_SetADCValue(0, fwtest::KeyLevel(KEY_DOWN));
  if (elapsed == 3400) fwcore_SetADCValue(0, 0);
  return elapsed >= 4500 ? 1 : 0;
}

TEST_F(ConcurrencyTest, TickOnAnotherThreadRunsAlongsideTheMainLoop) {
  LoadImage(DefaultImage());
  ASSERT_EQ(fwcore_UseVirtualClock(1'361'793'600u, 0), 1);
  SetSpeed(100);  // device seconds pass quickly, so the second step runs too
  fwcore_SetupIoPortNotify(nullptr, 0);

  std::atomic<bool> done{false};
  int result = 0;
  std::thread firmware([&] {
    result = fwcore_RunVirtual(&Step, 0);
    done.store(true);
  });
  long ticks = 0;
  while (!done.load()) {
    fwcore_Timer1_ISR();
    ++ticks;
  }
  firmware.join();

  EXPECT_EQ(result, 1);
  EXPECT_GT(ticks, 0);
}

}  // namespace
}  // namespace rttest
