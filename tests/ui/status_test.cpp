// The status screen, its two lists and the notice screen.
#include "control/control.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

class StatusTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // 253 is 25.3 degrees. An air temperature of 0 counts as no reading, and its item is passed
    // over.
    SetWater(253);
    SetAir(0);
  }
  // Bit 0x4000 is the option "Auto", which makes the screen rotate. Without it the screen stays on
  // the item of EE_ID_SHOW_STATUS_INDEX.
  void FixedMode() { ParamMirror[EE_ID_OPTIONS] &= static_cast<uint16_t>(~0x4000); }
  // The drawing that the next time-out of the status screen brings.
  std::string NextDrawing() {
    // The remaining count differs from drawing to drawing, so it is read anew; exactly that many
    // passes bring one time-out.
    Idle(UiTimeout);
    return Text();
  }
};

TEST_F(StatusTest, FixedModeSkipsItemsWithNothingToShowInTheKeysDirection) {
  FixedMode();
  ParamMirror[EE_ID_SHOW_STATUS_INDEX] = 1;  // air temperature, which reads 0
  Start(SCR_STATUS);
  // The search goes on in the direction of the key, and the item it ends on is stored, so the
  // choice outlasts the screen.
  Step(EVT_UP);
  EXPECT_EQ(Status.index, 0);
  EXPECT_EQ(Text(), Pic("253^"));
  EXPECT_EQ(Param(EE_ID_SHOW_STATUS_INDEX), 0);
  Step(EVT_DOWN);  // to 1, which has nothing, on to the time
  EXPECT_EQ(Status.index, 2);
  EXPECT_EQ(Text(), Pic("1105"));
  EXPECT_EQ(Param(EE_ID_SHOW_STATUS_INDEX), 2);
  EXPECT_EQ(Beep(), UI_BEEP_KEY);
  EXPECT_EQ(Dots() & 0x0808, 0);  // no rotation mark
}

TEST_F(StatusTest, FixedModeTimeoutRedrawsTheSameItemWithFreshValues) {
  FixedMode();
  ParamMirror[EE_ID_SHOW_STATUS_INDEX] = 0;
  Start(SCR_STATUS);
  // Changed after the first drawing, so the time-out has to read the sensor value again and not
  // repeat the old digits.
  SetWater(261);
  EXPECT_EQ(NextDrawing(), Pic("261^"));
  EXPECT_EQ(Status.index, 0);
  EXPECT_EQ(UiTimeout, 2000);
}

TEST_F(StatusTest, RotationWithDefaultsAlternatesWaterAndTimeWithTheRotationMark) {
  Start(SCR_STATUS);
  EXPECT_EQ(Text(), Pic("253^"));
  // 0x0002 is the decimal point of 25.3 and 0x0808 the rotation mark on the last digit. The time
  // below has 0x0202 in place of the decimal point.
  EXPECT_EQ(Dots(), 0x0002 | 0x0808);
  EXPECT_EQ(UiTimeout, 2000);
  EXPECT_EQ(NextDrawing(), Pic("1105"));
  EXPECT_EQ(Dots(), 0x0202 | 0x0808);
  EXPECT_EQ(NextDrawing(), Pic("253^"));
  Step(EVT_DOWN);  // Down only advances earlier
  EXPECT_EQ(Text(), Pic("1105"));
  EXPECT_EQ(Param(EE_ID_SHOW_STATUS_INDEX), 0);  // not stored in rotation mode
}

// The rotation follows the item numbers: time 2, service list 5, alarm list 6, adaptation 7, then
// water 0 again. Each entry of a list takes two drawings of 500 passes, its number and its label.
// Water is not first in the list because Start has already drawn it.
TEST_F(StatusTest, RotationShowsListsAndAdaptationWhenThereIsSomething) {
  ParamMirror[EE_ID_SERVICE_CODE] = 0x0001;
  ParamMirror[EE_ID_LATCH_ALARM_CODE] = 0x0004;
  ParamMirror[EE_ID_ALARM_CODE] = 0x0004;
  ParamMirror[EE_ID_ADAPTATION] = 2;
  Start(SCR_STATUS);
  const char *expected[] = {"1105", "S  1", "LEVE", "E  3", "CLOC", "A  2", "253^", "1105"};
  const int timeouts[] = {2000, 500, 500, 500, 500, 2000, 2000, 2000};
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(expected[i]);
    EXPECT_EQ(NextDrawing(), Pic(expected[i]));
    EXPECT_EQ(UiTimeout, timeouts[i]);
  }
}

TEST_F(StatusTest, ServiceListShowsNumberThenLabelForEachReminder) {
  ParamMirror[EE_ID_SERVICE_CODE] = 0x0009;  // reminders 0 and 3
  // Bit n enables item n, so 0x0024 stands for items 2 and 5. Reminders are shown counted from 1:
  // bits 0 and 3 become "S  1" and "S  4".
  ParamMirror[EE_ID_SHOW_STATUS] = 0x0024;   // time and service list
  Start(SCR_STATUS);
  for (const char *text : {"S  1", "LEVE", "S  4", "FILt", "1105", "S  1"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(NextDrawing(), Pic(text));
  }
}

// After the label of the last reminder the list starts over. In rotation it would give way to the
// next item at that point.
TEST_F(StatusTest, FixedModeOnTheServiceListRepeatsItsFourDrawings) {
  FixedMode();
  ParamMirror[EE_ID_SERVICE_CODE] = 0x0009;
  ParamMirror[EE_ID_SHOW_STATUS_INDEX] = 5;
  Start(SCR_STATUS);
  EXPECT_EQ(Text(), Pic("S  1"));
  for (const char *text : {"LEVE", "S  4", "FILt", "S  1", "LEVE"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(NextDrawing(), Pic(text));
    EXPECT_EQ(UiTimeout, 500);
    EXPECT_EQ(Status.index, 5);
  }
}

TEST_F(StatusTest, AlarmListMarksStillActiveAlarmsWithE) {
  struct Case {
    const char *name;
    uint16_t active;
    const char *number;
  };
  const Case cases[] = {{"latched only", 0x0000, "C  8"}, {"still active", 0x0080, "E  8"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh Status makes each case begin with the number of the alarm and not in the middle of
    // the list.
    Status = StatusState();
    ParamMirror[EE_ID_LATCH_ALARM_CODE] = 0x0080;
    ParamMirror[EE_ID_ALARM_CODE] = c.active;
    // The result is 2 after the number and 1 after the label. A list with nothing pending returns
    // 0.
    EXPECT_EQ(fw_UiAlarmList(), 2);
    EXPECT_EQ(Text(), Pic(c.number));
    EXPECT_EQ(fw_UiAlarmList(), 1);
    EXPECT_EQ(Text(), Pic("AtES"));
  }
}

TEST_F(StatusTest, ListsWithNothingPendingDrawNothing) {
  // A pattern that must still be there afterwards, since an empty list may not even blank the
  // digits.
  Display.buffer[0].store(0x55);
  EXPECT_EQ(fw_UiServiceList(), 0);
  EXPECT_EQ(fw_UiAlarmList(), 0);
  EXPECT_EQ(Display.buffer[0].load(), 0x55);
}

TEST_F(StatusTest, NothingToShowGivesBlankDigitsWithBlinkingPoints) {
  struct Case {
    const char *name;
    uint16_t showStatus;
  };
  const Case cases[] = {
      {"no item enabled", 0x0000},
      {"only adaptation, none running", 0x0080},
      {"only air temperature, reading 0", 0x0002},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ParamMirror[EE_ID_SHOW_STATUS] = c.showStatus;
    // No item has anything to show, so the search has to end by itself instead of going round the
    // items for ever.
    Start(SCR_STATUS);
    EXPECT_EQ(Text(), "    ");
    EXPECT_EQ(Dots(), 0x0F0F);
    EXPECT_EQ(UiTimeout, 2000);
  }
}

TEST_F(StatusTest, ItemsDrawTheirValues) {
  struct Case {
    const char *name;
    uint8_t index;
    const char *text;
    uint8_t blink;
  };
  SetAir(231);
  ParamMirror[EE_ID_ADAPTATION] = 3;
  ParamMirror[EE_ID_OPTIONS] |= 0x0004;  // clock set from the menu: the time stays still
  const Case cases[] = {
      {"water", 0, "253^", 0}, {"air, lower mark", 1, "231c", 0},
      {"time", 2, "1105", 0},  {"date", 3, "26_6", 0x04},
      {"year", 4, "2013", 0},  {"adaptation", 7, "A  3", 0},
  };
  // In fixed mode the stored index alone decides which item Start draws.
  FixedMode();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ParamMirror[EE_ID_SHOW_STATUS_INDEX] = c.index;
    Start(SCR_STATUS);
    // In the date only the separator blinks: 0x04 is the third digit, the underscore.
    EXPECT_EQ(Text(), Pic(c.text));
    EXPECT_EQ(Blink(), c.blink);
  }
}

TEST_F(StatusTest, TimeBlinksUntilTheClockIsSetFromTheMenu) {
  FixedMode();
  ParamMirror[EE_ID_SHOW_STATUS_INDEX] = 2;
  Start(SCR_STATUS);
  // The options start as 0x73D2, where bit 0x0004 is clear, so all four digits blink.
  EXPECT_EQ(Blink(), 0x0F);
}

TEST_F(StatusTest, StoredIndexAboveSevenStartsAtWater) {
  FixedMode();
  // The items are numbered 0..7, so 9 must not be used to pick one.
  ParamMirror[EE_ID_SHOW_STATUS_INDEX] = 9;
  Start(SCR_STATUS);
  EXPECT_EQ(Status.index, 0);
  EXPECT_EQ(Text(), Pic("253^"));
}

TEST_F(StatusTest, EnterOpensTheMenuAtItsFirstItem) {
  Start(SCR_STATUS);
  // Stands for a position left over from an earlier visit, which opening from the status screen
  // has to reset.
  Menu.pos = 40;
  Step(EVT_ENTER);
  EXPECT_EQ(UiScreenCurrent, SCR_MENU);
  EXPECT_EQ(Menu.pos, 0);
  EXPECT_EQ(Text(), Pic("LIGh"));
  EXPECT_EQ(Beep(), UI_BEEP_KEY);
}

TEST_F(StatusTest, ReturnWithNothingPendingShowsDashesForHalfASecond) {
  Start(SCR_STATUS);
  Step(EVT_RETURN);
  EXPECT_EQ(UiScreenCurrent, SCR_STATUS);
  EXPECT_EQ(Text(), "----");
  EXPECT_EQ(UiTimeout, 500);
  EXPECT_EQ(Beep(), 0);
  // The dashes do not use up an item: water was drawn first, and the rotation goes on with the
  // time.
  EXPECT_EQ(NextDrawing(), Pic("1105"));
}

// ---- Notice screen ----

class NoticeTest : public StatusTest {
 protected:
  // The alarms are made latched and active alike, so a test can see whether an answer clears both
  // words. With either kind pending, Return opens the notice screen instead of showing dashes.
  void Pending(uint16_t latched, uint16_t services) {
    ParamMirror[EE_ID_LATCH_ALARM_CODE] = latched;
    ParamMirror[EE_ID_ALARM_CODE] = latched;
    ParamMirror[EE_ID_SERVICE_CODE] = services;
    Start(SCR_STATUS);
    Step(EVT_RETURN);
  }
};

// Time-outs switch between the question and the answer, and Enter takes the answer even while the
// question is on the display. The alarms are asked about first; the screen then stays for the
// reminders and leaves after them.
TEST_F(NoticeTest, AlarmsThenRemindersQuestionAndAnswerAlternate) {
  Pending(0x0003, 0x0010);
  ASSERT_EQ(UiScreenCurrent, SCR_NOTICE);
  EXPECT_EQ(Beep(), UI_BEEP_NOTICE);
  EXPECT_EQ(Text(), Pic("ALAr"));
  EXPECT_EQ(Blink(), 0x08);
  EXPECT_EQ(NextDrawing(), Pic(" nO?"));
  EXPECT_EQ(NextDrawing(), Pic("ALAr"));
  Step(EVT_UP);
  EXPECT_EQ(Text(), Pic("YES?"));
  Step(EVT_ENTER);  // yes: every alarm cleared
  EXPECT_EQ(Beep(), UI_BEEP_CONFIRM);
  EXPECT_EQ(Param(EE_ID_LATCH_ALARM_CODE), 0);
  EXPECT_EQ(Param(EE_ID_ALARM_CODE), 0);
  EXPECT_EQ(UiScreenCurrent, SCR_NOTICE);
  EXPECT_EQ(Text(), Pic("SErV"));
  // The yes given for the alarms does not carry over: the second question starts at no again.
  EXPECT_EQ(NextDrawing(), Pic(" nO?"));
  Step(EVT_ENTER);  // no: the reminders stay
  EXPECT_EQ(UiScreenCurrent, SCR_STATUS);
  EXPECT_EQ(Param(EE_ID_SERVICE_CODE), 0x0010);
}

TEST_F(NoticeTest, YesOnTheRemindersAcknowledgesAllOfThem) {
  // Without alarms the reminders are asked about at once. 0x0105 holds three of them, and a single
  // yes clears them together.
  Pending(0, 0x0105);
  EXPECT_EQ(Text(), Pic("SErV"));
  Step(EVT_DOWN);
  EXPECT_EQ(Text(), Pic("YES?"));
  Step(EVT_ENTER);
  EXPECT_EQ(Param(EE_ID_SERVICE_CODE), 0);
  EXPECT_EQ(Beep(), UI_BEEP_CONFIRM);
  EXPECT_EQ(UiScreenCurrent, SCR_STATUS);
}

TEST_F(NoticeTest, NoOnTheAlarmsWithoutRemindersKeepsThemAndLeaves) {
  Pending(0x0080, 0);
  Step(EVT_ENTER);
  EXPECT_EQ(Param(EE_ID_LATCH_ALARM_CODE), 0x0080);
  // A no counts as a plain key press, while a yes gives the confirming beep.
  EXPECT_EQ(Beep(), UI_BEEP_KEY);
  EXPECT_EQ(UiScreenCurrent, SCR_STATUS);
}

TEST_F(NoticeTest, ReturnLeavesWithoutAnswering) {
  Pending(0x0001, 0x0001);
  // Puts yes on the display, so the test shows that Return does not act on it.
  Step(EVT_UP);
  Step(EVT_RETURN);
  EXPECT_EQ(UiScreenCurrent, SCR_STATUS);
  EXPECT_EQ(Param(EE_ID_LATCH_ALARM_CODE), 0x0001);
  EXPECT_EQ(Param(EE_ID_SERVICE_CODE), 0x0001);
}

TEST_F(NoticeTest, GivesUpAfterTwentyOneTimeoutsWithoutAKey) {
  Pending(0x0001, 0);
  for (int i = 0; i < 20; ++i) {
    Idle(UiTimeout);
    // Stops the test if the screen leaves early, because UiTimeout would then belong to the status
    // screen.
    ASSERT_EQ(UiScreenCurrent, SCR_NOTICE) << i;
  }
  Step(EVT_DOWN);  // a key starts the count again
  for (int i = 0; i < 20; ++i) Idle(UiTimeout);
  EXPECT_EQ(UiScreenCurrent, SCR_NOTICE);
  Idle(UiTimeout);
  EXPECT_EQ(UiScreenCurrent, SCR_STATUS);
  EXPECT_EQ(Param(EE_ID_LATCH_ALARM_CODE), 0x0001);
}

TEST_F(NoticeTest, LabelsNameRemindersAndAlarms) {
  struct Case {
    int row;
    const char *text;
  };
  // Rows 0..14 belong to the reminders and 15..29 to the alarms, so alarm bit 2 is row 17. An
  // entry without a name shows its number counted from 1: row 7 is "[ 8]" and row 27 is 27 - 15 +
  // 1 = 13.
  const Case cases[] = {{0, "LEVE"},  {6, "USEr"},  {7, "[ 8]"},  {9, "[10]"},  {14, "[15]"},
                        {15, "LoAt"}, {17, "CLOC"}, {26, "CLIn"}, {27, "[13]"}, {29, "[15]"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    fw_ShowGlyphs(NoticeLabels[c.row].glyph);
    EXPECT_EQ(Text(), Pic(c.text));
  }
  EXPECT_EQ(NoticeLabels[9].glyph[2], 0);  // the 0 of "[10]" is the digit
  // The label has the small o as its glyph, unlike the capital O in the labels of the menu.
  EXPECT_EQ(NoticeLabels[15].glyph[1], GLYPH_o);
}

}  // namespace
}  // namespace uitest
