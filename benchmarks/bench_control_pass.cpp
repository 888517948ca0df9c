// bench_control_pass - the cost of the firmware's main-loop pass with every controller
// running and the six callbacks a front panel registers: the control pass alone, the
// control pass in a pass that also carries the device second, and the whole main-loop
// pass with the timer tick of its millisecond.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "DeviceFace.h"
#include "control/control.h"
#include "fwcore.h"
#include "host/testing.h"
#include "runtime/runtime.h"

namespace {

// What a panel keeps from the callbacks: the decoded face, the PWM duties, the last
// informer events and the EEPROM traffic counts.
struct Panel {
  face::DeviceFace face;
  int pwm[2] = {};
  int informs = 0;
  int lastAlarmCode = 0;
  int eeReads = 0;
  int eeWrites = 0;
  int water = 25 * 256;  // below the heater's band: the thermostat has work to do
  int air = 23 * 256;
};
Panel ThePanel;

void OnPort(intptr_t ctx, int port, int value, int mask) {
  reinterpret_cast<Panel *>(ctx)->face.OnPortWrite(port, value, mask, fwcore_GetPortByte(1));
}
void OnPwm(intptr_t ctx, int channel, int duty) {
  reinterpret_cast<Panel *>(ctx)->pwm[channel & 1] = duty;
}
void OnInform(intptr_t ctx, int code, int value) {
  auto *p = reinterpret_cast<Panel *>(ctx);
  ++p->informs;
  if (code == 2) p->lastAlarmCode = value;
}
int OnGet(intptr_t ctx, int request, int /*argument*/) {
  auto *p = reinterpret_cast<Panel *>(ctx);
  if (request == 0) return p->air;
  if (request == 1) return p->water;
  return 0;  // sensor inputs: active with the default inversion
}
void OnEeRead(intptr_t ctx, int, int) { ++reinterpret_cast<Panel *>(ctx)->eeReads; }
void OnEeWrite(intptr_t ctx, int, int) { ++reinterpret_cast<Panel *>(ctx)->eeWrites; }

// A powered-up device in automatic mode on a fixed virtual clock (2013-02-25 12:00), its
// sensors taught and read, with the panel's callbacks registered.
class Device {
 public:
  Device() {
    setenv("TZ", "UTC", 1);
    tzset();
    std::string tmpl = (std::filesystem::temp_directory_path() / "fwbench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) != nullptr) dir_ = tmpl;
    fwtest_ResetAll();
    fwcore_Open((dir_ + "/fwcore_Vovororu.cfg").c_str());
    fwcore_UseVirtualClock(1361793600u, 0);
    fwcore_Init(1);
    const auto ctx = reinterpret_cast<intptr_t>(&ThePanel);
    fwcore_SetupIoPortNotify(&OnPort, ctx);
    fwcore_SetupPwmNotify(&OnPwm, ctx);
    fwcore_SetupInformerNotify(&OnInform, ctx);
    fwcore_SetupGetter(&OnGet, ctx);
    fwcore_SetupEeReadNotify(&OnEeRead, ctx);
    fwcore_SetupEeWriteNotify(&OnEeWrite, ctx);
    fwcore_RtcInit(1361793600u, 0, 1);
    fw_InitOutputs();
    fw_PowerUp();
    // Startup seconds and a few bus cycles, one tick per pass as at speed 1.
    for (int ms = 0; ms < 12000; ++ms) {
      fwcore_Timer1_ISR();
      fw_MainLoopPass();
    }
  }
  ~Device() {
    fwcore_Close();
    fwtest_ResetAll();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  Device(const Device &) = delete;
  Device &operator=(const Device &) = delete;

 private:
  std::string dir_;
};

void BM_ControlPass(benchmark::State &state) {
  Device device;
  if (Control.mode != MODE_AUTO) state.SkipWithError("the device did not reach automatic mode");
  for (auto _ : state) {
    fw_ControlPass(0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ControlPass);

void BM_ControlPassWithSecond(benchmark::State &state) {
  Device device;
  for (auto _ : state) {
    Control.secondElapsed.store(1, std::memory_order_relaxed);
    fw_ControlPass(0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ControlPassWithSecond);

void BM_MainLoopPassWithTick(benchmark::State &state) {
  Device device;
  ThePanel.informs = 0;
  for (auto _ : state) {
    fwcore_Timer1_ISR();
    fw_MainLoopPass();
    benchmark::ClobberMemory();
  }
  state.counters["informs/pass"] =
      benchmark::Counter(ThePanel.informs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MainLoopPassWithTick);

}  // namespace
