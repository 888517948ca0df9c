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

// Every this many virtual milliseconds the main program waits for the tick thread to tick
// once more, so that the ticks are spread over the whole run however the two threads are
// scheduled (a virtual run may otherwise end before the other thread ticks at all).
constexpr int64_t HANDSHAKE_MS = 100;
constexpr int64_t RUN_MS = 4500;

struct TickShare {
  std::atomic<long> ticks{0};
  long seen = 0;  // main-program side: the count at the last handshake
};

// Presses Down after the start-up and ends the run at 4.5 virtual seconds.
int Step(intptr_t ctx, int64_t elapsed) {
  auto *share = reinterpret_cast<TickShare *>(ctx);
  if (elapsed % HANDSHAKE_MS == 0) {
    while (share->ticks.load() == share->seen) std::this_thread::yield();
    share->seen = share->ticks.load();
  }
  if (elapsed == 3200) fwcore_SetADCValue(0, fwtest::KeyLevel(KEY_DOWN));
  if (elapsed == 3400) fwcore_SetADCValue(0, 0);
  return elapsed >= RUN_MS ? 1 : 0;
}

TEST_F(ConcurrencyTest, TickOnAnotherThreadRunsAlongsideTheMainLoop) {
  LoadImage(DefaultImage());
  ASSERT_EQ(fwcore_UseVirtualClock(1'361'793'600u, 0), 1);
  SetSpeed(100);  // device seconds pass quickly, so the second step runs too
  fwcore_SetupIoPortNotify(nullptr, 0);

  TickShare share;
  std::atomic<bool> done{false};
  int result = 0;
  std::thread firmware([&] {
    result = fwcore_RunVirtual(&Step, reinterpret_cast<intptr_t>(&share));
    done.store(true);
  });
  while (!done.load()) {
    fwcore_Timer1_ISR();
    share.ticks.fetch_add(1);
  }
  firmware.join();

  EXPECT_EQ(result, 1);
  // One tick at least between handshakes: guaranteed by the handshake, not by timing.
  EXPECT_GE(share.ticks.load(), RUN_MS / HANDSHAKE_MS);
}

}  // namespace
}  // namespace rttest
