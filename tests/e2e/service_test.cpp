// Service reminders from outside: the first window, a window that never opens, blinking.
#include "e2e.h"

namespace e2e {
namespace {

using fwtest::LocalSeconds;

std::vector<int> ServiceInforms(const fwtest::FwHarness &h) {
  std::vector<int> values;
  for (const auto &e : h.informs) {
    if (e.code == 1) values.push_back(e.value);
  }
  return values;
}

TEST(ServiceE2E, FreshDefaultsMarkEveryItemWithAPeriodInTheFirstWindow) {
  Device d;
  d.Boot(LocalSeconds(2013, 3, 1, 7, 58, 0));
  // Power-up initialised the nine due dates from the unread clock, clearing each item.
  EXPECT_EQ(ServiceInforms(d.h), std::vector<int>(9, 0));
  EXPECT_EQ(d.h.EeParam(EE_ID_OPTIONS) & 1, 1);
  d.RunTo(LocalSeconds(2013, 3, 1, 7, 59, 55));
  d.h.ClearRecords();
  EXPECT_FALSE(d.h.Lamp("Service"));

  d.RunTo(LocalSeconds(2013, 3, 1, 8, 0, 10));
  // Items 0..5, 7 and 8 in turn; the user task (6) has no period. Each event carries the
  // whole code.
  EXPECT_EQ(ServiceInforms(d.h),
            (std::vector<int>{0x001, 0x003, 0x007, 0x00F, 0x01F, 0x03F, 0x0BF, 0x1BF}));
  EXPECT_EQ(d.h.EeParam(EE_ID_SERVICE_CODE), 0x1BF);
  EXPECT_EQ(d.h.EeParam(EE_ID_SERVICE_CHECK_WATER_DATE), PackDate(2013, 3, 8));
  EXPECT_EQ(d.h.EeParam(EE_ID_SERVICE_USER_DATE), 0x0110);  // from the first initialisation
  EXPECT_TRUE(d.h.Lamp("Service"));

  // The rest of the window marks nothing more.
  d.h.ClearRecords();
  d.SetSpeed(60);
  d.RunTo(LocalSeconds(2013, 3, 1, 8, 15, 0));
  EXPECT_TRUE(ServiceInforms(d.h).empty());
}

TEST(ServiceE2E, NotifyTimeOf2350NeverMarks) {
  Device d({{EE_ID_SERVICE_NOTIFY_TIME, PackTime(23, 50)}});
  d.h.recordEvents = false;
  d.Boot(LocalSeconds(2013, 3, 1, 23, 40, 0));
  d.h.recordEvents = true;
  // At speed 60 the clock shows every minute of the night.
  d.SetSpeed(60);
  d.RunTo(LocalSeconds(2013, 3, 2, 0, 20, 0));
  EXPECT_TRUE(ServiceInforms(d.h).empty());
  EXPECT_EQ(d.h.EeParam(EE_ID_SERVICE_CODE), 0);
  EXPECT_FALSE(d.h.Lamp("Service"));
}

TEST(ServiceE2E, ServiceLampBlinksBetween46And47HoursAfterTheReminderFirstStood) {
  Device d;
  d.h.recordEvents = false;
  d.Boot(LocalSeconds(2013, 3, 1, 7, 59, 50));
  d.RunTo(LocalSeconds(2013, 3, 1, 8, 0, 0));
  ASSERT_TRUE(d.h.AdvanceUntil([&] { return d.h.EeParam(EE_ID_SERVICE_CODE) != 0; }, 5000));
  const int64_t marked = d.h.Now();

  // At speed 1000 a tick is a device second: count seconds in milliseconds.
  d.SetSpeed(1000);
  const int64_t fast = d.h.Now();
  const int64_t secondsBeforeFast = (fast - marked) / 1000;
  int64_t blinkingAfter = -1;
  for (int64_t s = 0; s < 48 * 3600 && blinkingAfter < 0; s += 1000) {
    d.h.face.ResetSeen();
    d.h.Advance(1000);
    const int bit = 1 << 7;  // Service lamp in group B
    const bool steady = (d.h.face.SeenOnB() & bit) && !(d.h.face.SeenOffB() & bit);
    if (!steady) blinkingAfter = secondsBeforeFast + (d.h.Now() - fast);
    if (!(d.h.face.SeenOnB() & bit)) FAIL() << "Service lamp off after " << blinkingAfter;
  }
  // Found within one 1000-second watch of the true start.
  EXPECT_GE(blinkingAfter, 46 * 3600);
  EXPECT_LE(blinkingAfter, 47 * 3600 + 1000);
}

}  // namespace
}  // namespace e2e
