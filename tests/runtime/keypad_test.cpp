// keypad_test.cpp - the keypad: scaling of the analog input, the key range table, the
// debouncing state machine with its press, release and repeat counts, and the power-up
// check of a held key.
#include <vector>

#include "fw_harness.h"
#include "fwcore.h"
#include "runtime_fixture.h"

namespace rttest {
namespace {

class KeypadTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    fw_KeypadInit();
    fw_KeyStateReset();
  }

  // Runs passes reading one scaled value, taking the event of each pass as the main loop
  // does; returns the 1-based pass numbers (counted over the test) and keys of events.
  void Passes(uint16_t scaled, int count) {
    for (int i = 0; i < count; ++i) {
      Keys.scaled = scaled;
      fw_KeypadDecode();
      ++pass_;
      const int key = fw_TakeKeyEvent();
      if (key != 0) events.push_back({pass_, key});
    }
  }

  struct Event {
    int pass;
    int key;
    bool operator==(const Event &) const = default;
  };
  std::vector<Event> events;

 private:
  int pass_ = 0;
};

// Scaled readings in the middle of a key's range.
constexpr uint16_t LIGHT = 460, USER = 420, UP = 190, DOWN = 150, NO_KEY = 0;

TEST_F(KeypadTest, RangeTableFindsTheFirstMatchingRow) {
  struct Case {
    uint16_t scaled;
    int key;
  };
  const Case cases[] = {
      // Every row's bounds are inclusive.
      {0, 0},
      {15, 0},
      {25, 12},
      {55, 12},
      {70, 11},
      {99, 11},
      {100, 10},
      {130, 10},
      {135, 9},
      {165, 9},
      {175, 8},
      {205, 8},
      {210, 7},
      {240, 7},
      {250, 6},
      {280, 6},
      {285, 5},
      {315, 5},
      {325, 4},
      {355, 4},
      {365, 3},
      {395, 3},
      {405, 2},
      {435, 2},
      {445, 1},
      {475, 1},
      // The gaps between the ranges, and readings above the last key, are no key.
      {16, 0},
      {20, 0},
      {24, 0},
      {56, 0},
      {69, 0},
      {131, 0},
      {134, 0},
      {166, 0},
      {174, 0},
      {206, 0},
      {209, 0},
      {241, 0},
      {249, 0},
      {281, 0},
      {284, 0},
      {316, 0},
      {324, 0},
      {356, 0},
      {364, 0},
      {396, 0},
      {404, 0},
      {436, 0},
      {444, 0},
      {476, 0},
      {499, 0},
      {65535, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.scaled);
    EXPECT_EQ(fw_KeyLookup(c.scaled), c.key);
  }
}

TEST_F(KeypadTest, SampleScalesChannel0ToFiveHundredths) {
  struct Case {
    int raw;
    uint16_t scaled;
    int key;
  };
  const Case cases[] = {
      {941, 459, 1}, {388, 189, 8},  {81, 39, 12}, {0, 0, 0},
      {1, 0, 0},     {1022, 499, 0}, {1023, 0, 0},  // full scale counts as no key
      {-5, 0, 0},    {5000, 0, 0},                  // stored clamped to 0 and 1023
  };
  // Another channel is selected and holds a key level: the sample reads channel 0.
  fwcore_SetADCValue(3, 941);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.raw);
    fwcore_SetADCValue(0, c.raw);
    hal_SelectAdcChannel(3);
    fw_KeypadSample();
    EXPECT_EQ(Keys.scaled, c.scaled);
    EXPECT_EQ(fw_KeyLookup(Keys.scaled), c.key);
  }
}

TEST_F(KeypadTest, PanelKeyLevelsDecodeAsTheirKeys) {
  for (int key = 1; key <= 12; ++key) {
    SCOPED_TRACE(key);
    fwcore_SetADCValue(0, fwtest::KeyLevel(key));
    fw_KeypadSample();
    EXPECT_EQ(fw_KeyLookup(Keys.scaled), key);
  }
}

TEST_F(KeypadTest, HeldUpKeyGivesAnEventOnTheSixthPassThenRepeats) {
  Passes(UP, 1200);
  // The press, the first repeat 500 passes later, then one every 200 passes.
  EXPECT_EQ(events, (std::vector<Event>{{6, 8}, {506, 8}, {706, 8}, {906, 8}, {1106, 8}}));
}

TEST_F(KeypadTest, HeldLightKeyGivesOneEventOnly) {
  Passes(LIGHT, 1200);
  EXPECT_EQ(events, (std::vector<Event>{{6, 1}}));
}

TEST_F(KeypadTest, KeyReadFivePassesThenReleasedGivesNoEvent) {
  Passes(LIGHT, 5);
  Passes(NO_KEY, 30);
  EXPECT_TRUE(events.empty());
  // A change of key before the sixth reading starts the count again.
  Passes(LIGHT, 3);
  Passes(USER, 6);
  EXPECT_EQ(events, (std::vector<Event>{{44, 2}}));
}

TEST_F(KeypadTest, ReleaseCountsOnlyAfterTwentyPassesWithoutAKey) {
  Passes(LIGHT, 6);
  Passes(NO_KEY, 19);
  Passes(LIGHT, 10);  // still the same press: no new event
  EXPECT_EQ(events, (std::vector<Event>{{6, 1}}));
  Passes(NO_KEY, 20);
  Passes(LIGHT, 6);
  EXPECT_EQ(events, (std::vector<Event>{{6, 1}, {61, 1}}));
}

TEST_F(KeypadTest, SlidingFromUpToDownKeepsRepeatingUp) {
  Passes(UP, 10);
  Passes(DOWN, 700);
  EXPECT_EQ(events, (std::vector<Event>{{6, 8}, {506, 8}, {706, 8}}));
}

TEST_F(KeypadTest, RepeatSwitchedOffGivesOnePressEvent) {
  fw_SetKeyRepeat(0);
  Passes(UP, 1200);
  EXPECT_EQ(events, (std::vector<Event>{{6, 8}}));
  // Power-up's reset allows repeats again.
  Passes(NO_KEY, 20);
  fw_KeyStateReset();
  Passes(UP, 506);
  EXPECT_EQ(events, (std::vector<Event>{{6, 8}, {1226, 8}, {1726, 8}}));
}

TEST_F(KeypadTest, TakeKeyEventHandsEachEventOutOnce) {
  Keys.scaled = LIGHT;
  for (int i = 0; i < 6; ++i) fw_KeypadDecode();
  EXPECT_EQ(fw_TakeKeyEvent(), 1);
  EXPECT_EQ(fw_TakeKeyEvent(), 0);
}

TEST_F(KeypadTest, IsKeyHeldReadsTheInputNowAndDropsAPendingEvent) {
  Passes(LIGHT, 5);
  Keys.scaled = LIGHT;
  fw_KeypadDecode();  // the event is pending
  fwcore_SetADCValue(0, fwtest::KeyLevel(KEY_UP));
  EXPECT_TRUE(fw_IsKeyHeld(KEY_UP));
  EXPECT_EQ(fw_TakeKeyEvent(), 0);
  EXPECT_FALSE(fw_IsKeyHeld(KEY_DOWN));
  fwcore_SetADCValue(0, 0);
  EXPECT_FALSE(fw_IsKeyHeld(KEY_UP));
  EXPECT_TRUE(fw_IsKeyHeld(KEY_NONE));
}

}  // namespace
}  // namespace rttest
