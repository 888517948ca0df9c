// The Heater key in automatic mode, step by step as the panel sees it: the pause event,
// the saved outputs, the lamp, and the thermostat taking over after the hold.
#include <gtest/gtest.h>

#include "e2e.h"

namespace e2e {
namespace {

TEST(TypicalEventE2E, HeaterKeyInAutomaticModePausesTogglesHoldsAndReturns) {
  fwtest::FwHarness h(QuietConfig());
  h.raw[WATER] = Raw(250);  // the thermostat wants the heater on
  ASSERT_TRUE(PowerOnToAuto(h));
  ASSERT_TRUE(h.AdvanceUntil([&] { return h.Lamp("Heater"); }, 5000, 10));

  h.ClearRecords();
  const int64_t pressed = h.Now();
  h.Press(KEY_HEATER);
  // Pause, reported once as informer code 0 with 3.
  ASSERT_EQ(CountInform(h, 0, 3), 1);
  EXPECT_EQ(LastInform(h, 0), 3);
  // The new outputs saved to EE_ID_DEVICE_STATE: its two bytes, low byte first.
  std::vector<fwtest::EeEvent> state;
  for (const auto &w : h.eeWrites) {
    if (w.address == 2 * EE_ID_DEVICE_STATE || w.address == 2 * EE_ID_DEVICE_STATE + 1) {
      state.push_back(w);
    }
  }
  ASSERT_EQ(state.size(), 2u);
  EXPECT_EQ(state[0].address, 2 * EE_ID_DEVICE_STATE);
  EXPECT_EQ(state[0].value & CH_HEATER, 0);
  EXPECT_EQ(state[1].value, 0);
  // Indicator group A shows the heater off (only a 100 ms flash every 3.1 s, since it is
  // forced against the thermostat), and the pause LED blinks.
  h.face.ResetSeen();
  h.Advance(3200);
  EXPECT_NE(h.face.SeenOffA() & CH_HEATER, 0);
  EXPECT_NE(h.face.SeenOnB() & IND_PAUSE, 0);
  EXPECT_NE(h.face.SeenOffB() & IND_PAUSE, 0);
  EXPECT_EQ(h.face.GroupB() & IND_STOP, 0);

  // Held for EE_ID_MIN_HEATER_TIME (60 s): still paused shortly before, automatic after.
  h.ClearRecords();
  h.Advance(pressed + 58000 - h.Now());
  EXPECT_EQ(LastInform(h, 0), -1) << "no mode change yet";
  EXPECT_FALSE(h.Lamp("Heater"));
  h.ClearRecords();
  ASSERT_TRUE(h.AdvanceUntil([&] { return LastInform(h, 0) == 1; }, 3000, 5));
  EXPECT_LE(h.Now() - pressed, 61000);
  // The thermostat has the heater again: on, steady, and no further save.
  ASSERT_TRUE(h.AdvanceUntil([&] { return h.Lamp("Heater"); }, 100));
  h.face.ResetSeen();
  h.Advance(3200);
  EXPECT_EQ(h.face.SeenOffA() & CH_HEATER, 0);
  EXPECT_EQ(h.face.SeenOnB() & (IND_PAUSE | IND_STOP), 0);
  EXPECT_EQ(h.EeParam(EE_ID_DEVICE_STATE) & CH_HEATER, 0);
}

}  // namespace
}  // namespace e2e
