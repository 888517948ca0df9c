// The value, time and date editors: stepping, drawing, confirming and leaving.
#include "ui_fixture.h"

namespace uitest {
namespace {

// A value standing on a limit wraps to the other limit, while a step that would pass a limit stops
// on it first. With 100..990 in steps of 30, 970 + 30 = 1000 becomes 990, and the next Up goes on
// to 100. Step 0 leaves a value between the limits alone, but at a limit it still wraps.
TEST(StepRule, WrapsAtTheLimitsAndStopsOnceWhereTheStepOvershoots) {
  struct Case {
    const char *name;
    int16_t value, min, max, step;
    bool up;
    int16_t expected;
  };
  const Case cases[] = {
      // EE_ID_MOON_DAY_LEVEL, 0..100 in tens
      {"up by a step", 30, 0, 100, 10, true, 40},
      {"up from max wraps", 100, 0, 100, 10, true, 0},
      {"down from min wraps", 0, 0, 100, 10, false, 100},
      // EE_ID_SERVICE_CHANGE_LAMP_PERIOD, 100..990 in thirties
      {"up overshoot stops at max", 970, 100, 990, 30, true, 990},
      {"up from max after the stop", 990, 100, 990, 30, true, 100},
      {"down overshoot stops at min", 130, 100, 990, 30, false, 100},
      {"down from min after the stop", 100, 100, 990, 30, false, 990},
      // EE_ID_CLOCK_STOP_COUNTER, step 0
      {"step 0 up stays", 5, 0, 32767, 0, true, 5},
      {"step 0 down stays", 5, 0, 32767, 0, false, 5},
      {"step 0 down from min wraps", 0, 0, 32767, 0, false, 32767},
      {"step 0 up from max wraps", 32767, 0, 32767, 0, true, 0},
      // values near the ends of the 16-bit range do not wrap around on their own
      {"up near the top of the range", 32760, 0, 32767, 10, true, 32767},
      {"down near the bottom of the range", -32760, -32768, 0, 10, false, -32768},
      {"value above max goes to max", 120, 0, 100, 10, true, 100},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int16_t v = c.value;
    // The value is changed in place. The sum needs more than 16 bits: 32760 + 10 = 32770 would
    // turn negative in an int16_t and slip past the comparison with max.
    fw_UiStepValue(v, c.min, c.max, c.step, c.up);
    EXPECT_EQ(v, c.expected);
  }
}

class EditorTest : public UiTest {
 protected:
  // Opens the editor of menu item id through the menu, as Enter does.
  void OpenItem(uint16_t id) {
    AtMenuItem(id);
    Step(EVT_ENTER);
  }
};

// Blink bit 0 is the leftmost digit, so 0x08 blinks the last one, which holds the unit or the
// question mark. Dots 0x0002 lights the point of the second digit, and 260 reads as 26.0. Hours
// keep their unit up to 999, the most that three digits hold; 1008 is shown as 1008 / 24 = 42
// days.
TEST_F(EditorTest, ValuesShowByKindWithTheUnitBlinking) {
  struct Case {
    const char *name;
    uint8_t kind;
    int16_t value;
    const char *text;
    uint8_t blink;
    uint16_t dots;
  };
  const Case cases[] = {
      {"number", KIND_NUMBER, 30, "  30", 0x00, 0},
      {"number 0", KIND_NUMBER, 0, "   0", 0x00, 0},
      {"yes", KIND_FLAGS, 1, "YES?", 0x08, 0},
      {"no", KIND_CHOICE, 0, " nO?", 0x08, 0},
      {"days", KIND_DAYS, 300, "300d", 0x08, 0},
      {"hours", KIND_HOURS, 168, "168h", 0x08, 0},
      {"hours from 1000 on as days", KIND_HOURS, 1008, " 42d", 0x08, 0},
      {"hours at 999", KIND_HOURS, 999, "999h", 0x08, 0},
      {"seconds", KIND_SECONDS, 60, " 60S", 0x08, 0},
      {"temperature", KIND_TEMPERATURE, 260, "260^", 0x08, 0x0002},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Only kind and value are set, so the drawing has to follow from these two and not from the
    // limits or the step.
    Edit.kind = c.kind;
    Edit.value = c.value;
    fw_UiShowEditValue();
    EXPECT_EQ(Text(), Pic(c.text));
    EXPECT_EQ(Blink(), c.blink);
    EXPECT_EQ(Dots(), c.dots);
  }
}

// The parameter holds tenths of a degree: 260 is 26.0, and the step of 1 moves it by 0.1.
TEST_F(EditorTest, TemperatureStepsInTenths) {
  OpenItem(20);
  EXPECT_EQ(Text(), Pic("260^"));
  Step(EVT_UP);
  EXPECT_EQ(Text(), Pic("261^"));
  EXPECT_EQ(Beep(), UI_BEEP_KEY);
  EXPECT_EQ(UiTimeout, 10000);
  EXPECT_EQ(Param(EE_ID_TARGET_AQUA_TEMP), 260);  // nothing stored before Enter
  Step(EVT_ENTER);
  EXPECT_EQ(Param(EE_ID_TARGET_AQUA_TEMP), 261);
  EXPECT_EQ(UiScreenCurrent, SCR_MENU);
  EXPECT_EQ(Text(), Pic("tEnP"));
  EXPECT_EQ(Beep(), UI_BEEP_CONFIRM);
}

TEST_F(EditorTest, ReturnAndTimeoutDiscardTheEditInEveryEditor) {
  struct Case {
    const char *name;
    uint16_t id;
    int param;
    int leave;
    int screen;
  };
  const Case cases[] = {
      {"value, Return", 1301, EE_ID_MOON_DAY_LEVEL, EVT_RETURN, SCR_MENU},
      {"value, time-out", 1301, EE_ID_MOON_DAY_LEVEL, EVT_TIMEOUT, SCR_STATUS},
      {"time, Return", 100, EE_ID_MORNING_TIME, EVT_RETURN, SCR_MENU},
      {"time, time-out", 100, EE_ID_MORNING_TIME, EVT_TIMEOUT, SCR_STATUS},
      {"date, Return", 713, EE_ID_SERVICE_CHANGE_WATER_DATE, EVT_RETURN, SCR_MENU},
      {"date, time-out", 713, EE_ID_SERVICE_CHANGE_WATER_DATE, EVT_TIMEOUT, SCR_STATUS},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const uint16_t before = Param(c.param);
    OpenItem(c.id);
    // The edit has to differ from the stored value, otherwise an editor that stored it on the way
    // out would go unnoticed.
    Step(EVT_UP);
    // The time-out is not sent as a key: 10000 passes without one let UiTimeout run out, as it
    // does on the device.
    if (c.leave == EVT_TIMEOUT)
      Idle(10000);
    else
      Step(c.leave);
    EXPECT_EQ(UiScreenCurrent, c.screen);
    EXPECT_EQ(Beep(), UI_BEEP_KEY);
    EXPECT_EQ(Param(c.param), before);
  }
}

// Times are packed with the hour in the high byte and the minute in the low byte, and each byte
// has its own limits and step. The hour goes 7, 8, 9, 5 and the minute 30, 20, which gives 0x0514.
TEST_F(EditorTest, TimeEditorEditsHoursThenMinutesWithinThePackedLimits) {
  OpenItem(100);  // EE_ID_MORNING_TIME 07:30, hours 5..9, minutes 0..50 in tens
  EXPECT_EQ(UiScreenCurrent, SCR_TIME_EDITOR);
  EXPECT_EQ(Text(), Pic("  7H"));
  EXPECT_EQ(Blink(), 0x08);
  Step(EVT_UP);
  Step(EVT_UP);
  Step(EVT_UP);  // 9 is the last hour: wraps to 5
  EXPECT_EQ(Text(), Pic("  5H"));
  Step(EVT_ENTER);
  EXPECT_EQ(Beep(), UI_BEEP_KEY);
  EXPECT_EQ(Text(), Pic(" 30n"));
  Step(EVT_DOWN);
  EXPECT_EQ(Text(), Pic(" 20n"));
  Step(EVT_ENTER);
  EXPECT_EQ(Param(EE_ID_MORNING_TIME), 0x0514);
  EXPECT_EQ(UiScreenCurrent, SCR_MENU);
  EXPECT_EQ(Text(), Pic("norn"));
}

TEST_F(EditorTest, TimeEditorMinutesWrapAfterFiftyNine) {
  // 0x3A is 58, so one Up reaches the last minute and the second one has to wrap.
  ParamMirror[EE_ID_NEW_TIME] = 0x093A;  // 09:58, steps of 1 h and 1 min
  OpenItem(900);
  EXPECT_EQ(Text(), Pic("  9H"));
  Step(EVT_ENTER);
  Step(EVT_UP);
  EXPECT_EQ(Text(), Pic(" 59n"));
  Step(EVT_UP);
  EXPECT_EQ(Text(), Pic("  0n"));
}

TEST_F(EditorTest, TimeEditorWithMinuteStepZeroFinishesWithTheHours) {
  Start(SCR_MENU);
  Menu.pos = fw_UiMenuFind(79);  // EE_ID_SERVICE_NOTIFY_TIME
  // Edit is filled by hand before the switch, because this way in bypasses the opening of the
  // item. Menu.pos is set as well, since Enter stores to the parameter of the item it points at.
  // The step 0x0100 means one hour and no minutes.
  Edit.value = 0x0825;
  Edit.min = 0x0000;
  Edit.max = 0x1732;
  Edit.step = 0x0100;
  fw_UiSwitch(SCR_TIME_EDITOR);
  Step(EVT_UP);
  EXPECT_EQ(Text(), Pic("  9H"));
  Step(EVT_ENTER);  // no minutes to edit: stored at once with the old minute
  EXPECT_EQ(UiScreenCurrent, SCR_MENU);
  // 0x0825 is 08:37. Only the high byte moves, so the 37 survives although the keys could not have
  // reached it.
  EXPECT_EQ(Param(EE_ID_SERVICE_NOTIFY_TIME), 0x0925);
}

TEST_F(EditorTest, DateEditorShowsYearMonthDayAndStoresTheDate) {
  // Dates are packed as years since 2010 in the top four bits, the month in the next four and the
  // day in the low byte: 3, 5 and 0x1F.
  ParamMirror[EE_ID_NEW_DATE] = 0x351F;  // 2013-05-31
  AtMenuItem(901);
  Step(EVT_ENTER);
  EXPECT_EQ(UiScreenCurrent, SCR_DATE_EDITOR);
  EXPECT_EQ(Text(), Pic("2013"));
  // The year fills all four digits and leaves no room for a unit that could blink.
  EXPECT_EQ(Blink(), 0);
  Step(EVT_ENTER);
  EXPECT_EQ(Text(), Pic("  5n"));
  // Moving on to the next part is silent here, while the time editor gives the key beep for it.
  EXPECT_EQ(Beep(), 0);
  Step(EVT_ENTER);
  EXPECT_EQ(Text(), Pic(" 31d"));
  Step(EVT_ENTER);
  EXPECT_EQ(Param(EE_ID_NEW_DATE), 0x351F);
  EXPECT_EQ(UiScreenCurrent, SCR_MENU);
  EXPECT_EQ(Text(), Pic("dAtE"));
}

// Four bits hold 0..15, hence the years 2010 to 2025. 0xC is 12, so 2022 needs three steps to the
// last year and a fourth to wrap.
TEST_F(EditorTest, DateEditorYearsWrapFrom2025To2010) {
  ParamMirror[EE_ID_END_ADAPTATION_DATE] = 0xC51F;  // 2022-05-31
  OpenItem(9630);
  EXPECT_EQ(Text(), Pic("2022"));
  for (const char *year : {"2023", "2024", "2025", "2010"}) {
    Step(EVT_UP);
    EXPECT_EQ(Text(), Pic(year));
    EXPECT_EQ(Beep(), UI_BEEP_KEY);
  }
}

// A stored 0 has month 0 and day 0, which no calendar has. The editor opens both as 1, so
// confirming without touching a key turns 0 into 0x0101.
TEST_F(EditorTest, DateEditorOpensNoDateAsTheFirstOf2010) {
  ParamMirror[EE_ID_SERVICE_CHECK_WATER_DATE] = 0;
  OpenItem(703);
  EXPECT_EQ(Text(), Pic("2010"));
  Step(EVT_ENTER);
  EXPECT_EQ(Text(), Pic("  1n"));
  Step(EVT_ENTER);
  EXPECT_EQ(Text(), Pic("  1d"));
  Step(EVT_ENTER);
  EXPECT_EQ(Param(EE_ID_SERVICE_CHECK_WATER_DATE), 0x0101);
}

// Choosing another month does not touch the day, so 31 stays when May becomes February. Up then
// follows the step rule for a value above max and lands on 28, while Down just takes one off and
// gives 30.
TEST_F(EditorTest, DateEditorKeepsADayBeyondTheChosenMonth) {
  struct Case {
    const char *name;
    int key;
    const char *day;
    uint16_t stored;
  };
  const Case cases[] = {
      {"accepted as it is", EVT_NONE, " 31d", 0x321F},
      {"Up goes to the month's last day", EVT_UP, " 28d", 0x321C},
      {"Down to the day before", EVT_DOWN, " 30d", 0x321E},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Stored afresh for each case, because the case before has left a February date behind.
    ParamMirror[EE_ID_SERVICE_USER_DATE] = 0x351F;  // 2013-05-31
    OpenItem(763);
    Step(EVT_ENTER);
    Step(EVT_DOWN);
    Step(EVT_DOWN);
    Step(EVT_DOWN);  // February
    EXPECT_EQ(Text(), Pic("  2n"));
    Step(EVT_ENTER);
    if (c.key != EVT_NONE) Step(c.key);
    EXPECT_EQ(Text(), Pic(c.day));
    Step(EVT_ENTER);
    EXPECT_EQ(Param(EE_ID_SERVICE_USER_DATE), c.stored);
  }
}

TEST_F(EditorTest, NumberEditorShowsTheUnitGlyphs) {
  struct Case {
    uint16_t id;
    const char *text;
  };
  const Case cases[] = {{22, " 60S"}, {9610, "168h"}, {1301, "  30"}, {8031, "   0"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    OpenItem(c.id);
    EXPECT_EQ(Text(), Pic(c.text));
  }
}

}  // namespace
}  // namespace uitest
