// alarms_fixture.cpp - the controller tests' library host.
#include "alarms_fixture.h"

#include "fwcore.h"
#include "host/testing.h"

namespace ctl2 {

// Opens and initialises the library for every test, hooks its callbacks to the fixture object and
// puts the controllers' global state at a known start. The callbacks get the fixture back from ctx
// and append to its records, which the tests read. TearDown closes the library before resetting
// it, so no state passes to the next test.
void ControllerTest::SetUp() {
  fwtest_ResetAll();
  ASSERT_EQ(fwcore_Open(""), 1);
  ASSERT_EQ(fwcore_Init(1), 1);
  const auto ctx = reinterpret_cast<intptr_t>(this);
  fwcore_SetupInformerNotify(&OnInform, ctx);
  fwcore_SetupGetter(&OnGet, ctx);
  fwcore_SetupEeWriteNotify(&OnEeWrite, ctx);
  for (int i = 0; i < PARAM_COUNT; ++i) ParamMirror[i] = ParamTable[i].def;
  Control.mode = MODE_AUTO;
  // The mask 0xFD keeps bit 1 out of the automatic channels.
  Control.autoMask = static_cast<ChannelSet>(ParamMirror[EE_ID_DEVICE_CPU] & 0xFD);
  ClockDate = Date(2013, 6, 10);
  ClockTime = Time(12, 0);
  Control.phase = PHASE_DAY;
  SetWater(250);
  SetAir(220);
  // Comes last, because the callbacks are already recording while the lines above run.
  ClearRecords();
}

void ControllerTest::TearDown() {
  fwcore_Close();
  fwtest_ResetAll();
}

void ControllerTest::SetWater(TempTenths t) {
  TempBus.slots[0].present = true;
  TempBus.slots[0].temp = t;
}

void ControllerTest::SetAir(TempTenths t) {
  TempBus.slots[1].present = true;
  TempBus.slots[1].temp = t;
}

std::vector<int> ControllerTest::InformValues(int code) const {
  std::vector<int> values;
  for (const Inform &i : informs) {
    if (i.code == code) values.push_back(i.value);
  }
  return values;
}

void ControllerTest::ClearRecords() {
  informs.clear();
  eeWriteAddresses.clear();
}

void ControllerTest::OnInform(intptr_t ctx, int code, int value) {
  reinterpret_cast<ControllerTest *>(ctx)->informs.push_back({code, value});
}

int ControllerTest::OnGet(intptr_t ctx, int request, int /*argument*/) {
  auto *t = reinterpret_cast<ControllerTest *>(ctx);
  // Requests other than 10 are answered with 0.
  return request == 10 ? t->sensorInputs : 0;
}

void ControllerTest::OnEeWrite(intptr_t ctx, int address, int /*value*/) {
  reinterpret_cast<ControllerTest *>(ctx)->eeWriteAddresses.push_back(address);
}

}  // namespace ctl2
