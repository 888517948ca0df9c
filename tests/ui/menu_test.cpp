// The menu table and the menu screen: moving through the tree, opening items and
// applying what the editors hand back.
#include <set>
#include <string>

#include "control/control.h"
#include "runtime/hal.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

// ---- The table ----

bool IsAction(uint8_t target) {
  // The targets of the actions form one run, both ends included. A target that is neither in it
  // nor a heading is taken as an index into ParamTable, so a new action has to be placed inside
  // the run.
  return target >= TARGET_SET_CLOCK && target <= TARGET_RESTART_SERVICE;
}

TEST(MenuTable, HasTwoHundredNineItemsEndedByTheEndRow) {
  // The end row itself is not counted, so the last item sits at MENU_ITEM_COUNT - 1 and the end
  // row right behind it.
  int count = 0;
  while (MenuTable[count].id != MENU_END) ++count;
  EXPECT_EQ(count, MENU_ITEM_COUNT);
  EXPECT_EQ(MenuTable[0].id, 1);
  EXPECT_EQ(MenuTable[MENU_ITEM_COUNT - 1].id, 98);
}

// An item's decimal digits are its path through the tree: 104 is a child of 10, which is a child
// of 1. The menu finds its neighbours by this arithmetic, so a wrong number makes an item
// unreachable.
TEST(MenuTable, ItemsComeInDepthFirstOrderOfTheirNumbers) {
  std::set<uint16_t> seen;
  for (int i = 0; i < MENU_ITEM_COUNT; ++i) {
    const uint16_t id = MenuTable[i].id;
    SCOPED_TRACE(id);
    EXPECT_TRUE(seen.insert(id).second) << "duplicate";
    if (i == 0) continue;
    // Each item is the first child of the previous one, or the next sibling of it or of
    // one of its ancestors.
    const uint16_t prev = MenuTable[i - 1].id;
    // The product is an int and cannot wrap: 9610 * 10 = 96100 equals no 16-bit number.
    bool follows = id == prev * 10;
    // Dropping digits climbs to the ancestors. After 104 comes 11: 104 + 1 does not match, but its
    // parent 10 gives 11. A number ending in 9 has no next sibling, because 19 + 1 = 20 belongs to
    // another parent.
    for (uint32_t a = prev; a != 0 && !follows; a /= 10) follows = id == a + 1 && a % 10 != 9;
    EXPECT_TRUE(follows) << "after " << prev;
    // A parent is listed before its children; the first child of a parent ends in 0.
    if (id >= 10) {
      EXPECT_TRUE(seen.count(id / 10)) << "parent missing";
    }
    // Children are numbered from 0 and the top level from 1, so these first ones have no elder
    // sibling.
    if (id % 10 != 0 && id != 1) {
      EXPECT_TRUE(seen.count(id - 1)) << "elder sibling missing";
    }
  }
}

TEST(MenuTable, EveryTargetFitsItsItem) {
  for (int i = 0; i < MENU_ITEM_COUNT; ++i) {
    const MenuItem &row = MenuTable[i];
    SCOPED_TRACE(row.id);
    // The first child has ten times the number of its parent, so a single search tells whether
    // there are children at all.
    const bool hasChildren = fw_UiMenuFind(static_cast<uint16_t>(row.id * 10)) != 0xFF;
    if (row.target == TARGET_HEADING || row.target == TARGET_CLOCK_HEADING) {
      // Headings without children are the "[ n]" items of the service menus.
      EXPECT_TRUE(hasChildren || (row.id >= 700 && row.id <= 780 && row.id % 10 == 0));
      continue;
    }
    EXPECT_FALSE(hasChildren);
    if (IsAction(row.target)) {
      if (row.target == TARGET_RESET_ALARM) {
        // The argument is the bit number of the alarm. Of 0..14 only 13 may not have an item.
        EXPECT_TRUE(row.arg <= 12 || row.arg == 14);
      }
      if (row.target == TARGET_RESTART_SERVICE) {
        EXPECT_LT(row.arg, SERVICE_ITEMS);
      }
      continue;
    }
    // Stops the test here, because the target is used as an index on the next line.
    ASSERT_LT(row.target, PARAM_COUNT);
    const ParamDef &def = ParamTable[row.target];
    switch (def.kind) {
      // The argument is the value that a yes writes, so the parameter has to be able to hold it.
      case KIND_CHOICE: EXPECT_LE(row.arg, def.max); break;
      case KIND_FLAGS:
        // Taking 1 away flips the lowest set bit and the zeros below it: 0x4000 & 0x3FFF is 0, but
        // 0x0006 & 0x0005 leaves 0x0004. An argument of 0 would pass as well, hence the check that
        // follows.
        EXPECT_EQ(row.arg & (row.arg - 1), 0) << "one bit";
        EXPECT_NE(row.arg, 0);
        EXPECT_LE(row.arg, def.max);
        break;
      case KIND_DATE:
      case KIND_TIME: EXPECT_EQ(row.arg, 0); break;
      default: {
        // For numbers the argument is a mask over the stored word. Pins use the low four bits, and
        // they are recognised by the end of the parameter's name, so a pin named otherwise would
        // be expected to have the full mask.
        const bool pin = std::string(def.name).ends_with("_PIN");
        EXPECT_EQ(row.arg, pin ? 0x000F : 0xFFFF);
      }
    }
  }
}

// The glyph codes are compared instead of the drawn text, since a letter and a digit can look the
// same on the display: the O of "nOOn" has to be 29 and not the digit 0.
TEST(MenuTable, LabelsUseCapitalOAndSGlyphs) {
  struct Case {
    uint16_t id;
    uint8_t glyphs[4];
  };
  const Case cases[] = {
      {1, {28, 26, 24, 13}},     // "LIGh"
      {13, {14, 29, 29, 14}},    // "nOOn"
      {1300, {32, 31, 22, 40}},  // "USE?"
      {611, {32, 37, 29, 23}},   // "U-OF"
      {700, {42, 39, 1, 43}},    // "[ 1]"
      {77, {23, 26, 28, 2}},     // "FIL2"
      {3, {23, 20, 14, 39}},     // "FAn "
      {958, {20, 19, 18, 15}},   // "Auto"
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    const uint8_t row = fw_UiMenuFind(c.id);
    ASSERT_NE(row, 0xFF);
    for (int g = 0; g < 4; ++g) EXPECT_EQ(MenuTable[row].label.glyph[g], c.glyphs[g]);
  }
}

// The row comes back in one byte, with 0xFF kept for a number that is not in the table. The table
// can therefore not grow beyond 255 items.
TEST(MenuTable, FindStopsAtTheEndRow) {
  EXPECT_EQ(fw_UiMenuFind(1), 0);
  EXPECT_EQ(fw_UiMenuFind(98), MENU_ITEM_COUNT - 1);
  for (const uint16_t id : std::initializer_list<uint16_t>{0, 14, 99, 7000, 9632, 0xFFFE, 0xFFFF})
    EXPECT_EQ(fw_UiMenuFind(id), 0xFF);
}

// ---- The screen ----

class MenuTest : public UiTest {
 protected:
  uint16_t Id() const { return MenuTable[Menu.pos].id; }
  // A refusal shows for 200 passes only. Menu.refused makes the time-out that follows draw the
  // label again instead of leaving the menu.
  void ExpectRefused() {
    EXPECT_EQ(Text(), "----");
    EXPECT_EQ(Beep(), UI_BEEP_REFUSED);
    EXPECT_EQ(UiTimeout, 200);
    EXPECT_TRUE(Menu.refused);
  }
};

TEST_F(MenuTest, DownWalksTheTopLevelAndRefusesPastItsEnd) {
  Start(SCR_STATUS);
  Step(EVT_ENTER);
  EXPECT_EQ(Text(), Pic("LIGh"));
  EXPECT_EQ(UiTimeout, 10000);
  for (const char *label : {"HEAt", "FAn ", "AIr ", "FILt", "USEr", "SErV", "ALAr", "ConF"}) {
    Step(EVT_DOWN);
    EXPECT_EQ(Text(), Pic(label));
    EXPECT_EQ(Beep(), UI_BEEP_KEY);
  }
  // The next number, 10, is in the table, but it is the first child of item 1. Down has to refuse
  // it instead of simply looking up 9 + 1.
  Step(EVT_DOWN);
  ExpectRefused();
  EXPECT_EQ(Id(), 9);
  Idle(200);  // the dashes give way to the label again
  EXPECT_EQ(Text(), Pic("ConF"));
  EXPECT_EQ(UiScreenCurrent, SCR_MENU);
}

TEST_F(MenuTest, RefusedMovesLeaveThePositionAlone) {
  struct Case {
    const char *name;
    uint16_t id;
    int event;
  };
  // Two of the refused neighbours do exist and only have another parent: Up from 10 would lead to
  // 9, and Down from 79 to 80. For 104 and 98 the next number is missing, and 700 has no 7000 to
  // enter.
  const Case cases[] = {
      {"up above item 1", 1, EVT_UP},
      {"up from the first child", 10, EVT_UP},
      {"down past the last child", 104, EVT_DOWN},
      {"down past the end of a decade", 79, EVT_DOWN},
      {"enter on a heading without children", 700, EVT_ENTER},
      {"down from the last top item", 98, EVT_DOWN},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    AtMenuItem(c.id);
    Step(c.event);
    ExpectRefused();
    EXPECT_EQ(Id(), c.id);
  }
}

// Enter appends a 0 to the number and Return drops the last digit: 1, 10, 100 and back.
TEST_F(MenuTest, EnterGoesDownAndReturnGoesUp) {
  AtMenuItem(1);
  Step(EVT_ENTER);
  EXPECT_EQ(Id(), 10);
  Step(EVT_ENTER);
  EXPECT_EQ(Id(), 100);
  EXPECT_EQ(Text(), Pic("norn"));
  Step(EVT_RETURN);
  EXPECT_EQ(Id(), 10);
  EXPECT_EQ(Beep(), UI_BEEP_KEY);
  Step(EVT_RETURN);
  EXPECT_EQ(Id(), 1);
  // Item 1 has no parent, so Return leaves the menu and puts the position back to the first row.
  Step(EVT_RETURN);
  EXPECT_EQ(UiScreenCurrent, SCR_STATUS);
  EXPECT_EQ(Menu.pos, 0);
  EXPECT_EQ(Beep(), UI_BEEP_KEY);
}

TEST_F(MenuTest, TimeoutAfterARefusalOnlyRedrawsTheNextOneLeaves) {
  AtMenuItem(1);
  Step(EVT_UP);  // refused
  // A move that succeeds does not clear Menu.refused, although the label is already back on the
  // display.
  Step(EVT_DOWN);
  EXPECT_EQ(Text(), Pic("HEAt"));
  Idle(10000);  // the refusal is still remembered: only a redraw
  EXPECT_EQ(UiScreenCurrent, SCR_MENU);
  EXPECT_EQ(Text(), Pic("HEAt"));
  EXPECT_FALSE(Menu.refused);
  // The time-out before has cleared the mark, so this one goes through and leaves the menu.
  Idle(10000);
  EXPECT_EQ(UiScreenCurrent, SCR_STATUS);
  Step(EVT_ENTER);
  EXPECT_EQ(Text(), Pic("LIGh"));
}

TEST_F(MenuTest, ComingBackFromAnEditorKeepsTheItem) {
  AtMenuItem(20);
  Step(EVT_ENTER);
  EXPECT_EQ(UiScreenCurrent, SCR_VALUE_EDITOR);
  Step(EVT_RETURN);
  EXPECT_EQ(UiScreenCurrent, SCR_MENU);
  EXPECT_EQ(Id(), 20);
  EXPECT_EQ(Text(), Pic("tEnP"));
}

// The copy is made when the heading is entered, so the items below it start from the present date
// and time.
TEST_F(MenuTest, ClockHeadingCopiesTheClockIntoTheClockItems) {
  ClockDate = 0x3A0C;  // 2013-10-12
  // 0x0E is 14 and 0x2B is 43, so the clock stands at 14:43.
  ClockTime = 0x0E2B;
  AtMenuItem(90);
  Step(EVT_ENTER);
  EXPECT_EQ(Param(EE_ID_NEW_DATE), 0x3A0C);
  EXPECT_EQ(Param(EE_ID_NEW_TIME), 0x0E2B);
  EXPECT_EQ(Text(), Pic("CLOC"));
}

TEST_F(MenuTest, ClockHeadingKeepsTheStoredDateWhenTheClockDateIsRefused) {
  ParamMirror[EE_ID_NEW_DATE] = 0x3601;
  ClockDate = 0x3217;  // 2013-02-23, below the parameter's minimum
  AtMenuItem(90);
  Step(EVT_ENTER);
  EXPECT_EQ(Param(EE_ID_NEW_DATE), 0x3601);
  // The two copies do not depend on each other: the time, 11:05, is taken over and the menu moves
  // on although the date was refused.
  EXPECT_EQ(Param(EE_ID_NEW_TIME), 0x0B05);
  EXPECT_EQ(Id(), 900);
}

TEST_F(MenuTest, ItemOpenFillsTheEditContextByTarget) {
  struct Case {
    const char *name;
    uint16_t id;
    int screen;
    int16_t value, min, max, step;
    uint8_t kind;
  };
  ParamMirror[EE_ID_LIGHT_PIN] = 0x0015;  // only the low nibble is the pin
  ParamMirror[EE_ID_OPTIONS] = 0x0000;
  // Actions and flags become a yes or no question, 0..1 in steps of 1. Restarting a reminder,
  // resetting an alarm and setting the clock start at yes; factory defaults and forgetting the
  // sensors start at no. For dates and times the limits and the step are packed like the value:
  // 0x1101 is one year, one month and one day. The latest date, 0xFC1F, is negative as an int16_t,
  // so packed dates have to be compared as unsigned.
  const Case cases[] = {
      {"restart reminder", 701, SCR_VALUE_EDITOR, 1, 0, 1, 1, KIND_FLAGS},
      {"factory defaults", 98, SCR_VALUE_EDITOR, 0, 0, 1, 1, KIND_FLAGS},
      {"reset alarm", 800, SCR_VALUE_EDITOR, 1, 0, 1, 1, KIND_FLAGS},
      {"forget sensors", 946, SCR_VALUE_EDITOR, 0, 0, 1, 1, KIND_FLAGS},
      {"set the clock", 902, SCR_VALUE_EDITOR, 1, 0, 1, 1, KIND_FLAGS},
      {"choice", 612, SCR_VALUE_EDITOR, 0, 0, 1, 1, KIND_CHOICE},
      {"flag set", 1300, SCR_VALUE_EDITOR, 1, 0, 1, 1, KIND_FLAGS},
      {"flag clear", 104, SCR_VALUE_EDITOR, 0, 0, 1, 1, KIND_FLAGS},
      {"date", 901, SCR_DATE_EDITOR, 0, 0x351F, static_cast<int16_t>(0xFC1F), 0x1101, KIND_DATE},
      {"time", 100, SCR_TIME_EDITOR, 0x071E, 0x0500, 0x0932, 0x010A, KIND_TIME},
      {"number", 1301, SCR_VALUE_EDITOR, 30, 0, 100, 10, KIND_NUMBER},
      {"pin", 940, SCR_VALUE_EDITOR, 5, 2, 7, 1, KIND_NUMBER},
      {"days", 722, SCR_VALUE_EDITOR, 300, 100, 990, 30, KIND_DAYS},
      {"hours", 9610, SCR_VALUE_EDITOR, 168, 8, 960, 8, KIND_HOURS},
      {"seconds", 22, SCR_VALUE_EDITOR, 60, 10, 600, 10, KIND_SECONDS},
      {"temperature", 20, SCR_VALUE_EDITOR, 260, 230, 320, 1, KIND_TEMPERATURE},
  };
  // Item 901 is reached without entering heading 90, so the clock's date has not been taken over
  // and the editor opens on the 0 stored here.
  ParamMirror[EE_ID_NEW_DATE] = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    AtMenuItem(c.id);
    // Clears the beep of the case before, which would otherwise satisfy the check below.
    Beeper.countdown.store(0);
    EXPECT_EQ(fw_UiItemOpen(), c.screen);
    EXPECT_EQ(Beep(), UI_BEEP_KEY);
    EXPECT_EQ(Edit.value, c.value);
    EXPECT_EQ(Edit.min, c.min);
    EXPECT_EQ(Edit.max, c.max);
    EXPECT_EQ(Edit.step, c.step);
    EXPECT_EQ(Edit.kind, c.kind);
  }
}

class ConfirmTest : public MenuTest {
 protected:
  // Opens item id, sets the edited value and confirms it.
  void Confirm(uint16_t id, int16_t value) {
    AtMenuItem(id);
    // Opening fills Edit for the item, and then only the value is replaced. That bypasses the keys
    // and their limits, so values can be confirmed that the editor would not reach.
    fw_UiItemOpen();
    Edit.value = value;
    Beeper.countdown.store(0);
    EXPECT_EQ(fw_UiItemConfirm(), SCR_MENU);
    // The confirming beep sounds for a no and for a value that the store refuses as well.
    EXPECT_EQ(Beep(), UI_BEEP_CONFIRM);
  }
};

// The item's argument is the mask of its bit, and the other flags in the same word have to
// survive: 0x000F without 0x0008 is 0x0007, and 0x73D2 without 0x4000 is 0x33D2.
TEST_F(ConfirmTest, FlagItemsSwitchOnlyTheirBit) {
  ParamMirror[EE_ID_MOON_MODE] = 0x000F;
  Confirm(1310, 0);  // bit 3 off
  EXPECT_EQ(Param(EE_ID_MOON_MODE), 0x0007);
  Confirm(1310, 1);
  EXPECT_EQ(Param(EE_ID_MOON_MODE), 0x000F);
  Confirm(958, 0);  // "Auto" off
  EXPECT_EQ(Param(EE_ID_OPTIONS), 0x73D2 & ~0x4000);
}

// Each choice item stands for one value, here 9. A no writes nothing, so a mode is left by saying
// yes to a different one.
TEST_F(ConfirmTest, ChoiceItemsSetTheirValueOnYesOnly) {
  Confirm(6132, 0);
  EXPECT_EQ(Param(EE_ID_USER_MODE), 0);
  Confirm(6132, 1);
  EXPECT_EQ(Param(EE_ID_USER_MODE), 9);
}

TEST_F(ConfirmTest, ValueItemsStoreTheValueTheStoreAccepts) {
  Confirm(20, 281);
  EXPECT_EQ(Param(EE_ID_TARGET_AQUA_TEMP), 281);
  Confirm(901, 0x0101);  // below EE_ID_NEW_DATE's minimum: refused without a word
  EXPECT_EQ(Param(EE_ID_NEW_DATE), ParamTable[EE_ID_NEW_DATE].def);
  Confirm(713, 0x0101);  // a service date may be as early as that
  EXPECT_EQ(Param(EE_ID_SERVICE_CHANGE_WATER_DATE), 0x0101);
}

// Alarm 5 is bit 0x0020. A yes takes it out of both the latched and the active word and leaves
// alarm 0 in each.
TEST_F(ConfirmTest, ActionsRunOnYesOnly) {
  ParamMirror[EE_ID_ALARM_CODE] = 0x0021;
  ParamMirror[EE_ID_LATCH_ALARM_CODE] = 0x0021;
  Confirm(8023, 0);  // alarm 5, no
  EXPECT_EQ(Param(EE_ID_LATCH_ALARM_CODE), 0x0021);
  Confirm(8023, 1);
  EXPECT_EQ(Param(EE_ID_LATCH_ALARM_CODE), 0x0001);
  EXPECT_EQ(Param(EE_ID_ALARM_CODE), 0x0001);
}

TEST_F(ConfirmTest, RestartReminderClearsItAndStartsItsPeriodToday) {
  ParamMirror[EE_ID_SERVICE_CODE] = 0x0005;
  Confirm(721, 1);  // the lamp, reminder 2
  EXPECT_EQ(Param(EE_ID_SERVICE_CODE), 0x0001);
  // Reminder 2 is bit 0x0004, and its lamp period is 300 days. The due date counts from today:
  // 2013-06-26 plus 300 days is 2014-04-22, or 0x4416.
  PackedDate due = ClockDate;
  fw_DateAddDays(due, 300);
  EXPECT_EQ(Param(EE_ID_SERVICE_CHANGE_LAMP_DATE), due);
}

TEST_F(ConfirmTest, ForgetSensorsClearsTheEightAddressWords) {
  // Two sensors with four words each. The loop relies on their parameters being numbered without a
  // gap, and the values are never 0 here, so a word left out would show.
  for (int i = EE_ID_TEMP_SENSOR_1_ADDR; i <= EE_ID_TEMP_SENSOR_2_ADDR_3; ++i)
    ParamMirror[i] = static_cast<uint16_t>(0x1234 + i);
  Confirm(946, 1);
  for (int i = EE_ID_TEMP_SENSOR_1_ADDR; i <= EE_ID_TEMP_SENSOR_2_ADDR_3; ++i)
    EXPECT_EQ(Param(i), 0) << i;
}

// "SEt " takes the time entered; the date item counts only once the user confirmed a
// date in it, whatever its parameter holds (a fresh default, a copy of today, or 0 left
// by a load that refused the stored date).
TEST_F(ConfirmTest, SetTheClockTakesTheTimeAndKeepsTheClocksOwnDate) {
  struct Case {
    const char *name;
    uint16_t storedDate;
  };
  const Case cases[] = {
      {"another date stored", 0x3A0C}, {"the factory date", 0x330F}, {"no date", 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ClockDate = 0x361A;
    ParamMirror[EE_ID_NEW_DATE] = c.storedDate;
    ParamMirror[EE_ID_NEW_TIME] = 0x1508;
    // The bit that marks the clock as set is cleared first, so the last check proves that this
    // action sets it.
    ParamMirror[EE_ID_OPTIONS] &= static_cast<uint16_t>(~0x0004);
    // Neither heading 90 was entered nor item 901 confirmed, so only the time may change.
    Confirm(902, 1);
    EXPECT_EQ(ClockDate, 0x361A);
    EXPECT_EQ(ClockTime, 0x1508);
    EXPECT_EQ(hal_RtcHour(), 0x15);
    EXPECT_EQ(hal_RtcMinute(), 0x08);
    EXPECT_EQ(hal_RtcSecond(), 0);
    EXPECT_TRUE(Param(EE_ID_OPTIONS) & 0x0004);
  }
}

TEST_F(ConfirmTest, SetTheClockTakesTheDateConfirmedInTheDateItem) {
  struct Case {
    const char *name;
    uint16_t entered;
    uint16_t storedAfter;
  };
  // In the second case the parameter refuses the date and keeps the copy of today, 0x361A, yet the
  // clock takes 0x3217. The confirmed date therefore has to be remembered apart from the
  // parameter.
  const Case cases[] = {
      {"a date the parameter takes", 0x3A0C, 0x3A0C},
      {"a date below the parameter's minimum", 0x3217, 0x361A},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    AtMenuItem(90);
    Step(EVT_ENTER);  // "tInE": the clock items start from today, 2013-06-26
    Confirm(901, static_cast<int16_t>(c.entered));
    EXPECT_EQ(Param(EE_ID_NEW_DATE), c.storedAfter);
    ParamMirror[EE_ID_NEW_TIME] = 0x1508;
    Confirm(902, 1);
    EXPECT_EQ(ClockDate, c.entered);
    EXPECT_EQ(ClockTime, 0x1508);
    // The day is the low byte and the month the low four bits of the high byte: 0x3A0C gives 12
    // and 10.
    EXPECT_EQ(hal_RtcDay(), c.entered & 0xFF);
    EXPECT_EQ(hal_RtcMonth(), (c.entered >> 8) & 0x0F);
    // The next case enters heading 90 again and expects this date to be copied.
    ClockDate = 0x361A;
  }
}

// The date item opens on today's date also where its parameter refused the copy.
TEST_F(MenuTest, DateItemOpensOnTheClocksDate) {
  ClockDate = 0x3217;  // 2013-02-23, below the parameter's minimum
  ParamMirror[EE_ID_NEW_DATE] = 0;
  AtMenuItem(90);
  Step(EVT_ENTER);
  EXPECT_EQ(Param(EE_ID_NEW_DATE), 0);
  AtMenuItem(901);
  EXPECT_EQ(fw_UiItemOpen(), SCR_DATE_EDITOR);
  // The parameter still holds 0, so the date shown here cannot have come from it.
  EXPECT_EQ(static_cast<uint16_t>(Edit.value), 0x3217);
}

TEST_F(MenuTest, PinItemOpensTheNumberEditorWithThePinRange) {
  AtMenuItem(94);
  Step(EVT_ENTER);
  EXPECT_EQ(Text(), Pic("LIGh"));
  Step(EVT_ENTER);
  EXPECT_EQ(UiScreenCurrent, SCR_VALUE_EDITOR);
  EXPECT_EQ(Edit.min, 2);
  EXPECT_EQ(Edit.max, 7);
  EXPECT_EQ(Text(), Pic("   2"));
}

// Enter leads from 96 to 960 and on to 9600, and two Downs reach 9602, whose value is 2.
TEST_F(MenuTest, AdaptationChoiceIsSetByUpAndEnter) {
  AtMenuItem(96);
  Step(EVT_ENTER);
  EXPECT_EQ(Text(), Pic("nOdE"));
  Step(EVT_ENTER);
  Step(EVT_DOWN);
  Step(EVT_DOWN);
  EXPECT_EQ(Text(), Pic("FISH"));
  Step(EVT_ENTER);
  EXPECT_EQ(Text(), Pic(" nO?"));
  Step(EVT_UP);
  EXPECT_EQ(Text(), Pic("YES?"));
  Step(EVT_ENTER);
  EXPECT_EQ(Param(EE_ID_ADAPTATION), 2);
  EXPECT_EQ(UiScreenCurrent, SCR_MENU);
  EXPECT_EQ(Text(), Pic("FISH"));
}

}  // namespace
}  // namespace uitest
