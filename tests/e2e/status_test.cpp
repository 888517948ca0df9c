// The status and notice screens seen from outside, in virtual time.
#include <gtest/gtest.h>

#include <memory>

#include "control/control.h"
#include "data/data.h"
#include "e2e.h"
#include "runtime/runtime.h"
#include "ui/ui.h"

namespace e2e {
namespace {

constexpr uint16_t OPTIONS_FIXED = 0x73D2 & ~0x4000;  // "Auto" off
constexpr uint16_t OPTIONS_SERVICE_READY = 0x0001;    // reminders already initialised

// Runs until the display shows text (in the lit phase of any blinking), at most limit ms.
bool WaitFor(UiDevice &d, const std::string &text, int64_t limit) {
  return d.AdvanceUntil([&] { return d.Text() == text; }, limit);
}

// Both sensors at 26.0 degrees: no water-temperature alarm gets in the way.
std::unique_ptr<UiDevice> Device(const std::string &config = UiConfig()) {
  auto d = std::make_unique<UiDevice>(config);
  d->raw[0] = d->raw[1] = 26 * 256;
  return d;
}

TEST(StatusE2E, RotationWithDefaultsAlternatesWaterAndTimeWithTheBlinkingPoint) {
  auto dev = Device();
  UiDevice &d = *dev;
  d.Boot();
  const std::string water = Pic("260^");
  ASSERT_TRUE(WaitFor(d, water, 6000));
  const int64_t waterShown = d.Now();
  EXPECT_EQ(Display.dots.load() & 0x0808, 0x0808);
  ASSERT_TRUE(d.AdvanceUntil([&] { return d.Text() != water; }, 2500));
  const int64_t timeShown = d.Now();
  EXPECT_NEAR(static_cast<double>(timeShown - waterShown), 2000, 20);
  EXPECT_EQ(d.Lit(), Pic("1200"));  // the clock was never set here: all four digits blink
  EXPECT_EQ(Display.dots.load() & 0x0808, 0x0808);
  ASSERT_TRUE(WaitFor(d, water, 2500));
  EXPECT_NEAR(static_cast<double>(d.Now() - timeShown), 2000, 20);
  EXPECT_EQ(UiScreenCurrent, SCR_STATUS);
}

TEST(StatusE2E, FixedModeFollowsUpAndDownAndStoresTheIndex) {
  auto dev = Device(UiConfig({{EE_ID_OPTIONS, OPTIONS_FIXED}, {EE_ID_SHOW_STATUS_INDEX, 3}}));
  UiDevice &d = *dev;
  d.Boot();
  d.Advance(3000);  // the sensors have been read
  d.Key(KEY_DOWN);
  EXPECT_EQ(d.Text(), Pic("2013"));  // the year
  EXPECT_EQ(d.EeParam(EE_ID_SHOW_STATUS_INDEX), 4);
  d.Key(KEY_DOWN);  // nothing pending, no adaptation: round to the water temperature
  EXPECT_EQ(d.Text(), Pic("260^"));
  EXPECT_EQ(d.EeParam(EE_ID_SHOW_STATUS_INDEX), 0);
  d.Key(KEY_UP);  // backwards past the empty items to the year
  EXPECT_EQ(d.Text(), Pic("2013"));
  EXPECT_EQ(d.EeParam(EE_ID_SHOW_STATUS_INDEX), 4);
  d.Advance(10000);  // the time-out only redraws
  EXPECT_EQ(d.Text(), Pic("2013"));
  EXPECT_EQ(Display.dots.load() & 0x0808, 0);
}

TEST(StatusE2E, NoticeScreenAsksAboutAlarmsThenReminders) {
  auto dev = Device(UiConfig({{EE_ID_OPTIONS, 0x73D2 | OPTIONS_SERVICE_READY},
                              {EE_ID_LATCH_ALARM_CODE, 0x0010},
                              {EE_ID_SERVICE_CODE, 0x0002}}));
  UiDevice &d = *dev;
  d.Boot();
  d.ClearRecords();
  d.Press(KEY_RETURN, 100);
  EXPECT_EQ(UiScreenCurrent, SCR_NOTICE);
  // The question and the answer take turns every 500 passes, the last glyph blinking.
  ASSERT_TRUE(WaitFor(d, Pic("ALAr"), 300));
  ASSERT_TRUE(WaitFor(d, Pic(" nO?"), 800));
  ASSERT_TRUE(WaitFor(d, Pic("ALAr"), 800));
  EXPECT_EQ(d.Beeps(), std::vector<int>{UI_BEEP_NOTICE});
  d.Press(KEY_UP, 100);
  EXPECT_TRUE(WaitFor(d, Pic("YES?"), 300));
  d.Advance(100);
  d.ClearRecords();
  d.Press(KEY_ENTER, 100);
  EXPECT_EQ(d.EeParam(EE_ID_LATCH_ALARM_CODE), 0);
  EXPECT_TRUE(WaitFor(d, Pic("SErV"), 300));
  d.Advance(100);
  EXPECT_EQ(d.Beeps(), std::vector<int>{UI_BEEP_CONFIRM});
  d.Key(KEY_ENTER);  // the answer starts at no again
  EXPECT_EQ(UiScreenCurrent, SCR_STATUS);
  EXPECT_EQ(d.EeParam(EE_ID_SERVICE_CODE), 0x0002);
}

TEST(StatusE2E, NoticeScreenGivesUpAfterTwentyOneTimeouts) {
  auto dev = Device(
      UiConfig({{EE_ID_OPTIONS, 0x73D2 | OPTIONS_SERVICE_READY}, {EE_ID_SERVICE_CODE, 0x0001}}));
  UiDevice &d = *dev;
  d.recordPorts = false;
  d.Boot();
  d.Key(KEY_RETURN);
  ASSERT_EQ(UiScreenCurrent, SCR_NOTICE);
  d.Advance(20 * 500);
  EXPECT_EQ(UiScreenCurrent, SCR_NOTICE);
  d.Advance(600);
  EXPECT_EQ(UiScreenCurrent, SCR_STATUS);
  EXPECT_EQ(d.EeParam(EE_ID_SERVICE_CODE), 0x0001);
}

TEST(StatusE2E, ReturnWithNothingPendingFlashesDashes) {
  auto dev = Device();
  UiDevice &d = *dev;
  d.Boot();
  d.Press(KEY_RETURN, 100);
  EXPECT_EQ(d.Text(), "----");
  d.Advance(500);
  EXPECT_NE(d.Text(), "----");
  EXPECT_EQ(UiScreenCurrent, SCR_STATUS);
}

}  // namespace
}  // namespace e2e
