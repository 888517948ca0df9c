// runtime_fixture.cpp - the runtime tests' library host.
#include "runtime_fixture.h"

#include "DeviceFace.h"
#include "data/data.h"
#include "fwcore.h"
#include "host/testing.h"

namespace rttest {

namespace {

// The select pins of port 2 in position order.
constexpr const uint8_t (&SELECT_BITS)[DISPLAY_POSITIONS] = face::SELECT_POSITIONS;

}  // namespace

// The reset comes first so that state left by an earlier test cannot reach this one. The object's
// own address goes along as the context, which is how the static callbacks find the vectors to
// fill.
void RuntimeTest::SetUp() {
  fwtest_ResetAll();
  ASSERT_EQ(fwcore_Open(path_.c_str()), 1);
  const auto ctx = reinterpret_cast<intptr_t>(this);
  fwcore_SetupIoPortNotify(&OnPort, ctx);
  fwcore_SetupPwmNotify(&OnPwm, ctx);
  fwcore_SetupVrefNotify(&OnVref, ctx);
}

void RuntimeTest::TearDown() {
  fwcore_Close();
  fwtest_ResetAll();
}

// A failed assertion returns from this helper only; the calling test carries on.
void RuntimeTest::LoadImage(const Image &image) {
  fwtest::WriteText(path_, fwtest::ConfigText(image));
  ASSERT_EQ(fwcore_Init(1), 1);
}

void RuntimeTest::SetSpeed(int speed) { fwcore_RtcInit(0, 0, speed); }

// Earlier records are dropped first, so the result covers these steps alone.
std::vector<Latch> RuntimeTest::Mux(int steps) {
  ClearRecords();
  for (int i = 0; i < steps; ++i) fw_DisplayMux();
  return Latches();
}

std::vector<Latch> RuntimeTest::Ticks(int count) {
  ClearRecords();
  for (int i = 0; i < count; ++i) fw_TimerTick();
  return Latches();
}

std::vector<Latch> RuntimeTest::Latches() const {
  std::vector<Latch> latches;
  for (const PortWrite &w : ports) {
    if (w.port != 2) continue;
    for (int p = 0; p < DISPLAY_POSITIONS; ++p) {
      // The mask limits the match to pins this write touched, and the value to those driven high:
      // value 0x20 with mask 0x20 gives position 1, while value 0 with mask 0x10 lowers a pin and
      // gives nothing.
      if ((w.mask & SELECT_BITS[p]) != 0 && (w.value & SELECT_BITS[p]) != 0) {
        latches.push_back({p, w.port1});
      }
    }
  }
  return latches;
}

std::vector<PortWrite> RuntimeTest::WritesOf(int port) const {
  std::vector<PortWrite> writes;
  for (const PortWrite &w : ports)
    if (w.port == port) writes.push_back(w);
  return writes;
}

void RuntimeTest::ClearRecords() {
  ports.clear();
  pwm.clear();
  vref.clear();
}

void RuntimeTest::OnPort(intptr_t ctx, int port, int value, int mask) {
  // Port 1 is read inside the callback because later multiplexer steps replace its byte.
  reinterpret_cast<RuntimeTest *>(ctx)->ports.push_back({port, value, mask, fwcore_GetPortByte(1)});
}

void RuntimeTest::OnPwm(intptr_t ctx, int channel, int duty) {
  reinterpret_cast<RuntimeTest *>(ctx)->pwm.push_back({channel, duty});
}

void RuntimeTest::OnVref(intptr_t ctx, int value) {
  reinterpret_cast<RuntimeTest *>(ctx)->vref.push_back(value);
}

}  // namespace rttest
