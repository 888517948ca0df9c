// session_test.cpp - libfwpanel through its C interface: steps one at a time with the
// turn handed between the caller and the session's thread, what the caller reads
// between steps, the runner's messages, and one device at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fwpanel.h"
#include "temp_dir.h"

namespace sessiontest {
namespace {

constexpr const char *HEADER =
    "clock: {date: 2013-02-25, time: \"12:00\"}\nwater: 25.0\nair: 23.0\n";

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char error[512] = "unchanged";
    d_ = fwpanel_Open(HEADER, config_.c_str(), error, sizeof error);
    ASSERT_NE(d_, nullptr) << error;
    EXPECT_STREQ(error, "");
  }
  void TearDown() override { fwpanel_Close(d_); }

  int Step(const std::string &step, int line = 10) {
    return fwpanel_Step(d_, step.c_str(), "check.py", line);
  }

  fwtest::TempDir dir_{"fwpanel"};
  std::string config_ = dir_.Config();
  fwpanel_Device *d_ = nullptr;
};

TEST_F(SessionTest, StepsRunInVirtualTimeAndTheCallerLooksBetween) {
  EXPECT_EQ(fwpanel_IsOn(d_), 0);
  EXPECT_STREQ(fwpanel_GetDisplay(d_), "    ");
  ASSERT_EQ(Step("power: on"), 1) << fwpanel_GetMessage(d_);
  EXPECT_EQ(fwpanel_IsOn(d_), 1);
  ASSERT_EQ(Step("wait-display: {text: \"U.1.2.0.\", within: 5s}"), 1) << fwpanel_GetMessage(d_);
  std::string text = fwpanel_GetDisplay(d_);
  std::erase(text, '.');  // the points blink
  EXPECT_EQ(text, "U120");
  const int64_t shown = fwpanel_GetNow(d_);
  EXPECT_GT(shown, 2000);
  // The firmware waits where the step ended: the next step goes on from there.
  ASSERT_EQ(Step("wait: 3200ms"), 1);
  EXPECT_EQ(fwpanel_GetNow(d_), shown + 3200);
  EXPECT_STREQ(fwpanel_GetLampName(12), "Pause");
  EXPECT_EQ(fwpanel_GetLamp(d_, 12), 2);  // blinking in the startup mode
  EXPECT_EQ(fwpanel_GetLamp(d_, 16), -1);
  int clock[6] = {};
  fwpanel_GetClock(d_, clock);
  EXPECT_EQ(std::vector<int>(clock, clock + 4), (std::vector<int>{2013, 2, 25, 12}));
  int water = 0;
  EXPECT_EQ(fwpanel_GetSetting(d_, "water", &water), 1);
  EXPECT_EQ(water, 250);
  EXPECT_EQ(fwpanel_GetSetting(d_, "depth", &water), 0);
  std::vector<std::string> events;
  fwpanel_ReadLog(
      d_,
      [](intptr_t ctx, const int *when, const char *event, const char *, const char *) {
        if (when[0] == 2013) reinterpret_cast<std::vector<std::string> *>(ctx)->push_back(event);
      },
      reinterpret_cast<intptr_t>(&events));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "LogON");
}

TEST_F(SessionTest, FailuresAndUnreadableStepsCarryTheCallersLine) {
  ASSERT_EQ(Step("power: on"), 1);
  EXPECT_EQ(Step("press: Foo", 7), -1);
  EXPECT_EQ(std::string(fwpanel_GetMessage(d_)).rfind("check.py:7: press: unknown key `Foo`", 0),
            0u)
      << fwpanel_GetMessage(d_);
  EXPECT_EQ(Step("wait-display: {text: \"XXXX\", within: 300ms}", 42), 0);
  const std::string failed = fwpanel_GetMessage(d_);
  EXPECT_EQ(failed.rfind("check.py:42: wait-display: {text: \"XXXX\", within: 300ms}\n  ", 0), 0u)
      << failed;
  EXPECT_NE(failed.find("expected \"XXXX\" within 0:00:00.300"), std::string::npos) << failed;
  // The device goes on after a failure.
  EXPECT_EQ(Step("wait: 10ms"), 1);
  EXPECT_STREQ(fwpanel_GetMessage(d_), "");
}

TEST_F(SessionTest, OneDeviceAtATimeAndClosingSavesTheEeprom) {
  char error[256] = {};
  EXPECT_EQ(fwpanel_Open(nullptr, nullptr, error, sizeof error), nullptr);
  EXPECT_NE(std::string(error).find("another device is open"), std::string::npos) << error;
  ASSERT_EQ(Step("power: on"), 1);
  ASSERT_EQ(Step("wait: 4s"), 1);
  fwpanel_Close(d_);  // while the firmware runs
  d_ = fwpanel_Open(HEADER, config_.c_str(), error, sizeof error);
  ASSERT_NE(d_, nullptr) << error;
  EXPECT_NE(fwtest::ReadText(config_).find("[EEProm]"), std::string::npos);
  EXPECT_STREQ(fwpanel_FormatParam(25, 260), "26.0");
  EXPECT_STREQ(fwpanel_FormatParam(97, 0), "");
}

TEST(SessionOpen, AHeaderThatDoesNotReadIsRefusedWithTheReadersWords) {
  char error[256] = {};
  EXPECT_EQ(fwpanel_Open("water: 99\n", nullptr, error, sizeof error), nullptr);
  EXPECT_NE(std::string(error).find("water: 99 is outside the slider's range 15.0..45.0"),
            std::string::npos)
      << error;
  // The library is free again.
  fwpanel_Device *d = fwpanel_Open(nullptr, nullptr, error, sizeof error);
  ASSERT_NE(d, nullptr) << error;
  fwpanel_Close(d);
}

}  // namespace
}  // namespace sessiontest
