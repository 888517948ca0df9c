// frame_fixture.cpp - the control tests' library host.
#include "frame_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "fwcore.h"
#include "host/testing.h"

namespace frametest {

// The control and data state is reset before the library opens, and the hooks are set after
// fwcore_Init(). They carry this fixture as a raw pointer, so it must outlive the library session
// that TearDown() closes.
void ControlTest::SetUp() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "fwctl-XXXXXX").string();
  // mkdtemp() replaces the X characters in place, so it needs the string's writable buffer, and
  // tmpl then holds the real directory name.
  if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = tmpl;
  fwtest_ResetAll();
  fw_ControlResetForTest();
  fw_DataResetForTest();
  fwcore_Open((dir_ + "/fwcore_Vovororu.cfg").c_str());
  fwcore_Init(1);
  const auto ctx = reinterpret_cast<intptr_t>(this);
  fwcore_SetupInformerNotify(&OnInform, ctx);
  fwcore_SetupEeWriteNotify(&OnEeWrite, ctx);
  fwcore_SetupGetter(&OnGet, ctx);
  FactoryParameters();
  ClockDate = Date(2013, 2, 25);
  ClockTime = Time(12, 0);
  // FactoryParameters() must come first, because the slot choice reads EE_ID_OPTIONS from the
  // mirror.
  SetWater(260);
  SetAir(230);
}

void ControlTest::TearDown() {
  fwcore_Close();
  fwtest_ResetAll();
  std::error_code ec;
  // The library is closed before its directory goes; the error_code overload keeps a failed
  // removal from throwing.
  std::filesystem::remove_all(dir_, ec);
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
// Option bit 1 set puts water in slot 0 and air in slot 1; clear swaps them. The bit is read on
// each call, so readings stored before it changes stay in their old slots.
int WaterSlot() { return fw_ParamBit(EE_ID_OPTIONS, 1) ? 0 : 1; }
}  // namespace

void ControlTest::SetWater(int tenths) { SetSlot(WaterSlot(), tenths); }
void ControlTest::SetAir(int tenths) { SetSlot(1 - WaterSlot(), tenths); }
void ControlTest::RemoveWaterSensor() { TempBus.slots[WaterSlot()] = TempSlot{}; }

void ControlTest::PowerUp() {
  fw_ControlInit();
  // Cleared after the init, so traffic it causes is not counted.
  ClearRecords();
}

void ControlTest::PowerUpToAuto() {
  PowerUp();
  Seconds(5);
  ASSERT_EQ(Control.mode, MODE_AUTO);
  ClearRecords();
}

int ControlTest::Count(int code, int value) const {
  int n = 0;
  for (const Inform &i : informs) {
    // A negative value matches any value.
    if (i.code == code && (value < 0 || i.value == value)) ++n;
  }
  return n;
}

int ControlTest::WritesOf(int param) const {
  int n = 0;
  for (const EeWrite &w : eeWrites) {
    // Only the address 2 * param counts: parameter 3 matches 6, not 7.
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
  // Requests other than 10 are answered with 0.
  return request == 10 ? reinterpret_cast<ControlTest *>(ctx)->sensorInputs : 0;
}

}  // namespace frametest
