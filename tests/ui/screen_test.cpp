// The screen state machine: time-outs, switching and the interface's beeps.
#include "ui_fixture.h"

namespace uitest {
namespace {

using ScreenTest = UiTest;

TEST_F(ScreenTest, PowerUpSwitchOpensTheStatusScreen) {
  Start(SCR_STATUS);
  EXPECT_EQ(UiScreenCurrent, SCR_STATUS);
  EXPECT_EQ(UiScreenPrevious, SCR_NONE);
  EXPECT_EQ(UiTimeout, 2000);
}

TEST_F(ScreenTest, EventsAreIgnoredBeforePowerUpHasFinished) {
  // Initialising leaves SCR_NONE, a screen without a handler, so the keys have nowhere to go until
  // a switch opens a screen.
  fw_UiInit();
  for (int e : {EVT_ENTER, EVT_DOWN, EVT_UP, EVT_RETURN, EVT_TIMEOUT}) Step(e);
  EXPECT_EQ(UiScreenCurrent, SCR_NONE);
  EXPECT_EQ(Text(), "    ");
  EXPECT_EQ(Beep(), 0);
}

TEST_F(ScreenTest, ExpiringTimeoutReplacesTheKeyOfTheSamePass) {
  AtMenuItem(2);
  // The count reaches 0 in the very pass that brings the key. Had Down been handled, the menu
  // would have moved to item 3.
  UiTimeout = 1;
  Step(EVT_DOWN);  // the menu sees its time-out, not Down
  EXPECT_EQ(UiScreenCurrent, SCR_STATUS);
  EXPECT_EQ(Menu.pos, 0);
}

TEST_F(ScreenTest, TimeoutCountsDownOnePassAtATime) {
  AtMenuItem(1);
  UiTimeout = 3;
  Step();
  Step();
  EXPECT_EQ(UiScreenCurrent, SCR_MENU);
  EXPECT_EQ(UiTimeout, 1);
  Step();
  EXPECT_EQ(UiScreenCurrent, SCR_STATUS);
}

TEST_F(ScreenTest, SwitchingToTheCurrentScreenDoesNotReopenIt) {
  AtMenuItem(3);
  const std::string before = Text();
  // Opening the menu would set 10000, so this odd value shows whether it was opened again.
  UiTimeout = 1234;
  fw_UiSwitch(SCR_MENU);
  EXPECT_EQ(UiScreenCurrent, SCR_MENU);
  EXPECT_EQ(UiScreenPrevious, SCR_MENU);
  EXPECT_EQ(UiTimeout, 1234);  // nothing was drawn
  EXPECT_EQ(Text(), before);
  EXPECT_EQ(MenuTable[Menu.pos].id, 3);
}

TEST_F(ScreenTest, UnknownScreensHaveNoHandler) {
  // Numbers without a screen, a negative one included, must be caught before they select a
  // handler.
  for (int screen : {0, 1, 7, 9, -1}) {
    UiScreenCurrent = screen;
    EXPECT_EQ(fw_UiDispatch(EVT_ENTER), SCR_NONE) << screen;
  }
}

TEST_F(ScreenTest, InterfaceBeepsNeedBeeperOptionBitOne) {
  Start(SCR_STATUS);
  Step(EVT_DOWN);
  EXPECT_EQ(Beep(), UI_BEEP_KEY);
  // 0x0081 has bit 0x0002 clear, the one that lets the interface beep.
  ParamMirror[EE_ID_BEEPER_OPT] = 0x0081;  // "nEnU" off
  Step(EVT_DOWN);
  EXPECT_EQ(Beep(), 0);
}

TEST_F(ScreenTest, PowerUpInitForgetsTheMenuPosition) {
  AtMenuItem(98);
  fw_UiInit();
  EXPECT_EQ(UiScreenCurrent, SCR_NONE);
  EXPECT_EQ(UiTimeout, 0);
  EXPECT_EQ(Menu.pos, 0);
}

}  // namespace
}  // namespace uitest
