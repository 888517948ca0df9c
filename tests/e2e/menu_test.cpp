// The settings menus seen from outside: keys on analog channel 0, the display decoded
// from the port writes, parameters read back from the EEPROM image.
#include <gtest/gtest.h>

#include <functional>

#include "data/data.h"
#include "e2e.h"
#include "runtime/runtime.h"
#include "ui/ui.h"

namespace e2e {
namespace {

std::string LabelText(const MenuItem &row) {
  std::string s;
  for (uint8_t g : row.label.glyph) {
    for (char c : std::string("0123456789bcdhnoqrtuACEFGHIJLOPSUVXYZ- ?[]"))
      if (fw_GlyphOf(c) == g) {
        s += c;
        break;
      }
  }
  return Pic(s);
}

TEST(MenuE2E, TopLevelWalkEndsInDashesAndARefusalBeep) {
  UiDevice d;
  d.Boot();
  d.Key(KEY_ENTER);
  EXPECT_EQ(d.Text(), Pic("LIGh"));
  for (const char *label : {"HEAt", "FAn ", "AIr ", "FILt", "USEr", "SErV", "ALAr", "ConF"}) {
    d.ClearRecords();
    d.Key(KEY_DOWN);
    EXPECT_EQ(d.Text(), Pic(label));
    EXPECT_EQ(d.Beeps(), std::vector<int>{UI_BEEP_KEY}) << label;
  }
  d.ClearRecords();
  d.Press(KEY_DOWN, 100);
  EXPECT_EQ(d.Text(), "----");
  d.Advance(400);
  EXPECT_EQ(d.Beeps(), std::vector<int>{UI_BEEP_REFUSED});
  EXPECT_EQ(d.Text(), Pic("ConF"));  // the dashes stay for 200 passes only

  for (int i = 0; i < 8; ++i) d.Key(KEY_UP);
  EXPECT_EQ(d.Text(), Pic("LIGh"));
  d.Press(KEY_UP, 100);
  EXPECT_EQ(d.Text(), "----");
}

TEST(MenuE2E, MorningTimeIsEditedAndStoredInItsTwoEepromBytes) {
  UiDevice d;
  d.Boot();
  d.Key(KEY_ENTER);
  d.Key(KEY_ENTER);
  EXPECT_EQ(d.Text(), Pic("tInE"));
  d.Key(KEY_ENTER);
  EXPECT_EQ(d.Text(), Pic("norn"));
  d.Key(KEY_ENTER);
  EXPECT_EQ(d.Lit(), Pic("  7H"));
  d.Key(KEY_UP);
  EXPECT_EQ(d.Lit(), Pic("  8H"));
  d.Key(KEY_ENTER);
  EXPECT_EQ(d.Lit(), Pic(" 30n"));
  d.Key(KEY_DOWN);
  EXPECT_EQ(d.EeParam(EE_ID_MORNING_TIME), 0x071E);  // nothing stored before Enter
  d.ClearRecords();
  d.Key(KEY_ENTER);
  EXPECT_EQ(d.Text(), Pic("norn"));
  EXPECT_EQ(d.EeByte(2 * EE_ID_MORNING_TIME), 0x14);
  EXPECT_EQ(d.EeByte(2 * EE_ID_MORNING_TIME + 1), 0x08);
  ASSERT_EQ(d.eeWrites.size(), 2u);
  EXPECT_EQ(d.eeWrites[0].address, 2 * EE_ID_MORNING_TIME);
  EXPECT_EQ(d.Beeps(), std::vector<int>{UI_BEEP_CONFIRM});

  // Opened again, changed and left with Return: nothing changes.
  d.Key(KEY_ENTER);
  EXPECT_EQ(d.Lit(), Pic("  8H"));
  d.Key(KEY_UP);
  d.Key(KEY_RETURN);
  EXPECT_EQ(d.Text(), Pic("norn"));
  EXPECT_EQ(d.EeParam(EE_ID_MORNING_TIME), 0x0814);
}

TEST(MenuE2E, FactoryDefaultsAskFirstThenResetAndRestart) {
  UiDevice d(UiConfig({{EE_ID_TARGET_AQUA_TEMP, 280}, {EE_ID_FAN_PIN, 6}}));
  d.Boot();
  d.GoToItem(98);
  EXPECT_EQ(d.Text(), Pic("dEFA"));
  d.Key(KEY_ENTER);
  EXPECT_EQ(d.Lit(), Pic(" nO?"));
  d.Key(KEY_ENTER);  // no: nothing changes
  EXPECT_EQ(d.Text(), Pic("dEFA"));
  EXPECT_EQ(d.EeParam(EE_ID_TARGET_AQUA_TEMP), 280);

  d.Key(KEY_ENTER);
  d.Key(KEY_UP);
  EXPECT_EQ(d.Lit(), Pic("YES?"));
  d.Press(KEY_ENTER, 100);
  EXPECT_EQ(d.EeParam(EE_ID_TARGET_AQUA_TEMP), 260);
  EXPECT_EQ(d.EeParam(EE_ID_FAN_PIN), 4);
  // Blinking dashes and points for a second, then the start-up animation lights every
  // segment again.
  EXPECT_EQ(Display.blinkMask.load(), 0x0F);
  EXPECT_EQ(Display.dots.load(), 0x0F0F);
  d.face.ResetSeen();
  d.Advance(850);
  EXPECT_EQ(d.face.SeenText(), "----");
  d.face.ResetSeen();
  d.Advance(3000);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d.face.SeenDigits()[i], 0xFF) << i;
  d.Advance(3000);
  EXPECT_EQ(UiScreenCurrent, SCR_STATUS);
}

// Walks the whole tree by keys: every heading is entered and left again, every sibling
// reached with Down; the labels must appear in the order of the table.
TEST(MenuE2E, EveryItemIsReachedByKeysInTableOrder) {
  UiDevice d;
  d.recordPorts = false;
  d.recordEvents = false;
  d.Boot();
  d.Key(KEY_ENTER);
  int next = 0;  // the row that must show next
  std::function<void(uint16_t)> walk = [&](uint16_t first) {
    for (uint16_t id = first;; ++id) {
      ASSERT_LT(next, MENU_ITEM_COUNT);
      const MenuItem &row = MenuTable[next];
      ASSERT_EQ(row.id, id);
      ASSERT_EQ(d.Text(), LabelText(row)) << "item " << id;
      ++next;
      const bool heading = row.target == TARGET_HEADING || row.target == TARGET_CLOCK_HEADING;
      if (heading && fw_UiMenuFind(static_cast<uint16_t>(id * 10)) != 0xFF) {
        d.Key(KEY_ENTER);
        walk(static_cast<uint16_t>(id * 10));
        d.Key(KEY_RETURN);
        ASSERT_EQ(d.Text(), LabelText(row)) << "back at " << id;
      }
      if (id % 10 == 9 || fw_UiMenuFind(static_cast<uint16_t>(id + 1)) == 0xFF) return;
      d.Key(KEY_DOWN);
    }
  };
  walk(1);
  EXPECT_EQ(next, MENU_ITEM_COUNT);
}

TEST(MenuE2E, TenThousandPassesWithoutAKeyLeaveTheMenu) {
  UiDevice d;
  d.Boot();
  d.GoToItem(42);
  EXPECT_EQ(d.Text(), Pic("nIGH"));
  d.Advance(9500);
  EXPECT_EQ(UiScreenCurrent, SCR_MENU);
  d.Advance(1000);
  EXPECT_EQ(UiScreenCurrent, SCR_STATUS);
  d.Key(KEY_ENTER);
  EXPECT_EQ(d.Text(), Pic("LIGh"));
}

TEST(MenuE2E, ClockItemsStartFromThePresentAndSetTheClock) {
  UiDevice d;
  d.SetClock(fwtest::LocalSeconds(2014, 7, 9, 16, 20, 0));
  d.Boot();
  d.GoToItem(900);
  EXPECT_EQ(d.Text(), Pic("CLOC"));
  EXPECT_EQ(d.EeParam(EE_ID_NEW_DATE), 0x4709);
  EXPECT_EQ(d.EeParam(EE_ID_NEW_TIME), 0x1014);
  d.Key(KEY_ENTER);
  EXPECT_EQ(d.Lit(), Pic(" 16H"));
  d.Key(KEY_UP);
  d.Key(KEY_ENTER);
  d.Key(KEY_ENTER);  // 17:20
  d.Key(KEY_DOWN);
  d.Key(KEY_DOWN);
  EXPECT_EQ(d.Text(), Pic("SEt "));
  d.Key(KEY_ENTER);
  EXPECT_EQ(d.Lit(), Pic("YES?"));
  d.Key(KEY_ENTER);
  EXPECT_EQ(ClockTime, 0x1114);
  EXPECT_EQ(ClockDate, 0x4709);
  EXPECT_EQ(d.EeParam(EE_ID_OPTIONS) & 0x0004, 0x0004);
  const int64_t t = fwcore_GetRtcTime();
  EXPECT_GE(t, fwtest::LocalSeconds(2014, 7, 9, 17, 20, 0));
  EXPECT_LT(t, fwtest::LocalSeconds(2014, 7, 9, 17, 21, 0));
}

// On the panel's default date, 1 February 2013, below the date item's minimum: the hour
// changed in "CLOC" and "SEt " move the clock to that hour on its own date.
TEST(UiMenuE2E, SetAfterChangingOnlyTheHourKeepsTheClocksDate) {
  UiDevice d;
  d.SetClock(fwtest::LocalSeconds(2013, 2, 1, 9, 0, 0));
  d.Boot();
  d.GoToItem(900);
  EXPECT_EQ(d.EeParam(EE_ID_NEW_DATE), 0x330F) << "the factory date: today was refused";
  d.Key(KEY_ENTER);
  d.Key(KEY_UP);
  d.Key(KEY_ENTER);
  d.Key(KEY_ENTER);  // 10:00
  d.Key(KEY_DOWN);
  d.Key(KEY_DOWN);
  EXPECT_EQ(d.Text(), Pic("SEt "));
  d.Key(KEY_ENTER);
  d.Key(KEY_ENTER);
  const int64_t t = fwcore_GetRtcTime();
  EXPECT_GE(t, fwtest::LocalSeconds(2013, 2, 1, 10, 0, 0));
  EXPECT_LT(t, fwtest::LocalSeconds(2013, 2, 1, 10, 1, 0));
}

}  // namespace
}  // namespace e2e
