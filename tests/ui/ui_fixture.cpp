// ui_fixture.cpp - the user-interface tests' set-up and display reading.
#include "ui_fixture.h"

#include "DeviceFace.h"
#include "host/testing.h"

namespace uitest {

std::string Pic(const std::string &label) {
  uint8_t digits[4] = {};
  // Characters past the fourth are dropped; a shorter label leaves its remaining digits zero.
  for (int i = 0; i < 4 && i < static_cast<int>(label.size()); ++i)
    digits[i] = face::SegmentsOf(label[i]);
  return face::TextOf(digits);
}

void UiTest::SetUp() {
  fwtest_ResetAll();
  for (int i = 0; i < PARAM_COUNT; ++i) ParamMirror[i] = ParamTable[i].def;
  // Day in the low byte (0x1A = 26), month in the next nibble (6), years past 2010 in the top one
  // (3).
  ClockDate = 0x361A;  // 2013-06-26
  ClockTime = 0x0B05;  // 11:05
}

void UiTest::TearDown() { fwtest_ResetAll(); }

void UiTest::Step(int event) {
  // Cleared before the pass, so a nonzero Beep() afterwards comes from this step alone.
  Beeper.countdown.store(0);
  fw_UiStep(event);
}

void UiTest::Idle(int passes) {
  for (int i = 0; i < passes; ++i) Step();
}

void UiTest::Start(int screen) {
  fw_UiInit();
  Beeper.countdown.store(0);
  fw_UiSwitch(screen);
}

void UiTest::AtMenuItem(uint16_t id) {
  const uint8_t row = fw_UiMenuFind(id);
  // A failed assert leaves only this helper; the calling test carries on.
  ASSERT_NE(row, 0xFF) << id;
  Start(SCR_MENU);
  Menu.pos = row;
  UiScreenPrevious = SCR_MENU;
  Beeper.countdown.store(0);
  fw_UiDispatch(EVT_NONE);  // draws the label
}

std::string UiTest::Text() const {
  uint8_t digits[4];
  for (int i = 0; i < 4; ++i) digits[i] = Display.buffer[i].load();
  return face::TextOf(digits);
}

void UiTest::SetWater(TempTenths t) {
  TempBus.slots[0].present = true;
  TempBus.slots[0].temp = t;
}

void UiTest::SetAir(TempTenths t) {
  // Zero unplugs the air sensor, whereas SetWater(0) keeps its slot present.
  TempBus.slots[1].present = t != 0;
  TempBus.slots[1].temp = t;
}

}  // namespace uitest
