// The editors' edge cases seen from outside: wrapping, steps that do not divide the
// range, a step of 0, and a date of 0 opened as 2010.
#include <gtest/gtest.h>

#include "data/data.h"
#include "e2e.h"
#include "runtime/fw_types.h"
#include "ui/ui.h"

namespace e2e {
namespace {

TEST(EditorsE2E, LampPeriodStopsAtTheLimitBeforeWrapping) {
  UiDevice d(UiConfig({{EE_ID_SERVICE_CHANGE_LAMP_PERIOD, 970}}));
  d.Boot();
  d.GoToItem(722);
  EXPECT_EQ(d.Text(), Pic("PErI"));
  d.Key(KEY_ENTER);
  EXPECT_EQ(d.Lit(), Pic("970d"));
  d.Key(KEY_UP);
  EXPECT_EQ(d.Lit(), Pic("990d"));
  d.Key(KEY_UP);
  EXPECT_EQ(d.Lit(), Pic("100d"));
  d.Key(KEY_DOWN);
  EXPECT_EQ(d.Lit(), Pic("990d"));
  d.Key(KEY_ENTER);
  EXPECT_EQ(d.EeParam(EE_ID_SERVICE_CHANGE_LAMP_PERIOD), 990);
}

TEST(EditorsE2E, CounterWithStepZeroMovesOnlyByWrapping) {
  UiDevice d;
  d.Boot();
  d.GoToItem(8031);
  EXPECT_EQ(d.Text(), Pic("CLSt"));
  d.Key(KEY_ENTER);
  EXPECT_EQ(d.Text(), Pic("   0"));
  d.Key(KEY_UP);  // at the minimum Up does not move: the step is 0
  EXPECT_EQ(d.Text(), Pic("   0"));
  d.Key(KEY_DOWN);  // from the minimum Down wraps to 32767, shown by its last four digits
  EXPECT_EQ(d.Text(), Pic("2767"));
  d.Key(KEY_RETURN);
  EXPECT_EQ(d.EeParam(EE_ID_CLOCK_STOP_COUNTER), 0);
}

TEST(EditorsE2E, ServiceDateOfZeroOpensAsTheFirstOf2010) {
  // Reminders already initialised, so power-up leaves their dates at 0.
  UiDevice d(UiConfig({{EE_ID_OPTIONS, 0x73D3}}));
  d.Boot();
  d.GoToItem(703);
  EXPECT_EQ(d.Text(), Pic("dAtE"));
  d.Key(KEY_ENTER);
  EXPECT_EQ(d.Text(), Pic("2010"));
  d.Key(KEY_ENTER);
  EXPECT_EQ(d.Text(), Pic("  1n"));
  d.Key(KEY_ENTER);
  EXPECT_EQ(d.Text(), Pic("  1d"));
  d.Key(KEY_ENTER);
  EXPECT_EQ(d.Text(), Pic("dAtE"));
  EXPECT_EQ(d.EeParam(EE_ID_SERVICE_CHECK_WATER_DATE), 0x0101);
}

TEST(EditorsE2E, EditorLeftAloneFallsBackToTheStatusScreen) {
  UiDevice d;
  d.recordPorts = false;
  d.Boot();
  d.GoToItem(20);
  d.Key(KEY_ENTER);
  d.Key(KEY_UP);
  EXPECT_EQ(UiScreenCurrent, SCR_VALUE_EDITOR);
  d.Advance(10100);
  EXPECT_EQ(UiScreenCurrent, SCR_STATUS);
  EXPECT_EQ(d.EeParam(EE_ID_TARGET_AQUA_TEMP), 260);
}

}  // namespace
}  // namespace e2e
