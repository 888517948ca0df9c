// Random key sequences through the front panel: the interface stays on a known screen
// and leaves every parameter within its range.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "data/data.h"
#include "e2e.h"
#include "runtime/fw_types.h"
#include "ui/ui.h"

namespace e2e {
namespace {

// In range, or one of the four dates whose factory value lies below the minimum.
bool Acceptable(int index, uint16_t value) {
  const ParamDef &def = ParamTable[index];
  if (fw_ParamCheck(static_cast<uint8_t>(index), value)) return true;
  const bool lowDefault = index == EE_ID_USER_DATE || index == EE_ID_FAN_DATE ||
                          index == EE_ID_AIR_DATE || index == EE_ID_NEW_DATE;
  return lowDefault && (value == def.def || value == 0);
}

TEST(RandomKeysE2E, RandomKeysKeepScreensKnownAndParametersInRange) {
  UiDevice d;
  d.recordPorts = false;
  d.recordEvents = false;
  // Checked between every two main-loop passes, on the firmware thread.
  std::set<int> screens;
  std::string fault;
  d.everyMs = [&](int64_t ms) {
    if (!fault.empty()) return;
    screens.insert(UiScreenCurrent);
    if (!KnownScreen(UiScreenCurrent)) fault = "screen " + std::to_string(UiScreenCurrent);
    if (Menu.pos >= MENU_ITEM_COUNT) fault = "menu position " + std::to_string(Menu.pos);
    for (int i = 0; i < PARAM_COUNT && ms % 16 == 0; ++i)
      if (!Acceptable(i, ParamMirror[i]))
        fault = std::string(ParamTable[i].name) + " = " + std::to_string(ParamMirror[i]);
    if (!fault.empty()) fault += " at " + std::to_string(ms) + " ms";
  };
  d.Boot();
  std::mt19937 rng(20130225);
  // Mostly the navigation keys, now and then a channel, Stop or Pause key.
  const int keys[] = {KEY_ENTER,  KEY_ENTER, KEY_ENTER, KEY_DOWN,   KEY_DOWN,
                      KEY_DOWN,   KEY_UP,    KEY_UP,    KEY_UP,     KEY_RETURN,
                      KEY_RETURN, KEY_LIGHT, KEY_USER,  KEY_HEATER, KEY_FAN,
                      KEY_FILTER, KEY_AIR,   KEY_STOP,  KEY_PAUSE};
  std::uniform_int_distribution<int> pick(0, std::size(keys) - 1);
  std::uniform_int_distribution<int> row(0, MENU_ITEM_COUNT - 1);
  std::uniform_int_distribution<int> burst(5, 40);
  std::uniform_int_distribution<int> hold(3, 60);
  std::uniform_int_distribution<int> gap(0, 40);
  std::uniform_int_distribution<int> percent(0, 99);
  int presses = 0;
  while (d.Now() < 600000 && fault.empty()) {
    // Each round starts on a random menu item, reached from the status screen by keys, and
    // goes on with a burst of random keys at random speed.
    for (int i = 0; i < 12 && UiScreenCurrent != SCR_STATUS; ++i) d.Key(KEY_RETURN);
    if (UiScreenCurrent == SCR_STATUS) d.GoToItem(MenuTable[row(rng)].id);
    for (int n = burst(rng); n > 0 && fault.empty(); --n) {
      const int key = keys[pick(rng)];
      const int r = percent(rng);
      // Now and then a long hold (auto-repeat) or a long pause (time-outs).
      const int down = r < 3 ? 700 + 10 * hold(rng) : hold(rng);
      const int up = r >= 98 ? 2000 + 160 * hold(rng) : gap(rng);
      d.Press(key, down);
      d.Advance(up);
      ++presses;
    }
  }
  EXPECT_EQ(fault, "");
  // The walk went everywhere: every editor and the notice screen were current at times.
  EXPECT_GT(presses, 1000);
  for (int screen :
       {SCR_STATUS, SCR_MENU, SCR_VALUE_EDITOR, SCR_TIME_EDITOR, SCR_DATE_EDITOR, SCR_NOTICE})
    EXPECT_TRUE(screens.count(screen)) << screen;
}

}  // namespace
}  // namespace e2e
