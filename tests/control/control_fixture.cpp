// control_fixture.cpp - the control tests' library host.
#include "control_fixture.h"

#include "fwcore.h"
#include "host/testing.h"

namespace controltest {

// The hooks receive this fixture as a raw pointer in ctx, so they are usable only between here and
// the fwcore_Close() in TearDown(). A failed ASSERT leaves SetUp() at once, with the later steps
// undone.
void ControlTest::SetUp() {
  fwtest_ResetAll();
  ASSERT_EQ(fwcore_Open(dir_.Config().c_str()), 1);
  ASSERT_EQ(fwcore_Init(1), 1);
  const auto ctx = reinterpret_cast<intptr_t>(this);
  fwcore_SetupInformerNotify(&OnInform, ctx);
  fwcore_SetupEeWriteNotify(&OnEeWrite, ctx);
  fwcore_SetupGetter(&OnGet, ctx);
  FactoryParameters();
  ClockDate = Date(2013, 2, 25);
  ClockTime = Time(12, 0);
  SetWater(260);
  SetAir(230);
}

void ControlTest::TearDown() {
  fwcore_Close();
  fwtest_ResetAll();
}

void ControllerTest::SetUp() {
  ControlTest::SetUp();
  // The base SetUp() moved three schedule dates away; this loop puts the table defaults back, so
  // the controllers meet the unmodified dates.
  for (int i = 0; i < PARAM_COUNT; ++i) ParamMirror[i] = ParamTable[i].def;
  Control.mode = MODE_AUTO;
  // The mask 0xFD drops bit 1 and keeps the other low bits: 0xFF would become 0xFD.
  Control.autoMask = static_cast<ChannelSet>(ParamMirror[EE_ID_DEVICE_CPU] & 0xFD);
  ClockDate = Date(2013, 6, 10);
  ClockTime = Time(12, 0);
  Control.phase = PHASE_DAY;
  SetWater(250);
  SetAir(220);
  ClearRecords();
}

void ControlTest::FactoryParameters() {
  for (int i = 0; i < PARAM_COUNT; ++i) ParamMirror[i] = ParamTable[i].def;
  ParamMirror[EE_ID_FAN_DATE] = 0xFC1F;
  ParamMirror[EE_ID_AIR_DATE] = 0xFC1F;
  ParamMirror[EE_ID_USER_DATE] = 0xFC1F;
}

namespace {
void SetSlot(int slot, int tenths) {
  TempBus.slots[slot].present = true;
  TempBus.slots[slot].seen = true;
  TempBus.slots[slot].temp = static_cast<TempTenths>(tenths);
}
}  // namespace

void ControlTest::SetWater(int tenths) { SetSlot(fw_WaterSlot(), tenths); }
// Two slots are in use, so 1 - slot is the other one: water in 0 puts air in 1.
void ControlTest::SetAir(int tenths) { SetSlot(1 - fw_WaterSlot(), tenths); }
void ControlTest::RemoveWaterSensor() { TempBus.slots[fw_WaterSlot()] = TempSlot{}; }

void ControlTest::PowerUp() {
  fw_ControlInit();
  ClearRecords();
}

void ControlTest::PowerUpToAuto() {
  PowerUp();
  Seconds(5);
  // A failed ASSERT ends only this helper, not the calling test, and the records then stay
  // uncleared.
  ASSERT_EQ(Control.mode, MODE_AUTO);
  ClearRecords();
}

int ControlTest::Count(int code, int value) const {
  int n = 0;
  // A negative value matches any recorded value.
  for (const Inform &i : informs) {
    if (i.code == code && (value < 0 || i.value == value)) ++n;
  }
  return n;
}

std::vector<int> ControlTest::InformValues(int code) const {
  std::vector<int> values;
  for (const Inform &i : informs) {
    if (i.code == code) values.push_back(i.value);
  }
  return values;
}

std::vector<int> ControlTest::EeWriteAddresses() const {
  std::vector<int> addresses;
  for (const EeWrite &w : eeWrites) addresses.push_back(w.address);
  return addresses;
}

int ControlTest::WritesOf(int param) const {
  int n = 0;
  for (const EeWrite &w : eeWrites) {
    // A parameter takes two bytes: number 5 counts writes to address 10 and ignores 11.
    if (w.address == 2 * param) ++n;
  }
  return n;
}

void ControlTest::ClearRecords() {
  informs.clear();
  eeWrites.clear();
}

void ControlTest::OnInform(intptr_t ctx, int code, int value) {
  reinterpret_cast<ControlTest *>(ctx)->informs.push_back({code, value});
}

void ControlTest::OnEeWrite(intptr_t ctx, int address, int value) {
  reinterpret_cast<ControlTest *>(ctx)->eeWrites.push_back({address, value});
}

int ControlTest::OnGet(intptr_t ctx, int request, int /*argument*/) {
  // sensorInputs is read on each request, so a test may change it between passes.
  return request == 10 ? reinterpret_cast<ControlTest *>(ctx)->sensorInputs : 0;
}

}  // namespace controltest
