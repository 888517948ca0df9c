// caches_test.cpp - the local-time conversions that the clock fields and the event log
// keep for the rest of a simulated second are never stale: a new second, a new zone and
// a new log file each convert again.
#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "CBFHistory.h"
#include "fw_harness.h"
#include "fwcore.h"
#include "host/testing.h"
#include "runtime/hal.h"
#include "temp_dir.h"
#include "time_split.h"

namespace {

using fwtest::SetZone;

class CacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fwtest_ResetAll();
    SetClock(fwtest::LocalSeconds(2013, 2, 28, 23, 59, 58));
    fwcore_Open("");
    fwcore_Init(1);
  }
  void TearDown() override {
    SetZone("UTC");
    fwcore_Close();
    fwtest_ResetAll();
  }
  // The library's virtual wall clock; with speed 1 the simulated clock follows it.
  static void SetClock(int64_t t) { fwtest::UseVirtualClock(t); }
  static void Wait(int64_t seconds) { SetClock(fwcore_GetRtcTime() + seconds); }
  fwtest::TempDir scratch_{"cachetest"};
  const std::string dir_ = scratch_.Path();
};

struct Fields {
  int year, month, day, hour, minute, second;
};

Fields ReadFields() {
  return {hal_RtcYear(), hal_RtcMonth(),  hal_RtcDay(),
          hal_RtcHour(), hal_RtcMinute(), hal_RtcSecond()};
}

TEST_F(CacheTest, ClockFieldsChangeWithEverySecondAndEveryZone) {
  struct Step {
    const char *name;
    int wait;          // seconds before the reading
    const char *zone;  // zone set before the reading
    Fields want;
  } const steps[] = {
      {"first reading", 0, "UTC", {13, 2, 28, 23, 59, 58}},
      {"same second again", 0, "UTC", {13, 2, 28, 23, 59, 58}},
      {"next second", 1, "UTC", {13, 2, 28, 23, 59, 59}},
      {"into March", 1, "UTC", {13, 3, 1, 0, 0, 0}},
      {"same second, other zone", 0, "CET-1CEST,M3.5.0,M10.5.0/3", {13, 3, 1, 1, 0, 0}},
      {"same second, back in UTC", 0, "UTC", {13, 3, 1, 0, 0, 0}},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.name);
    Wait(s.wait);
    SetZone(s.zone);
    const Fields got = ReadFields();
    EXPECT_EQ(got.year, s.want.year);
    EXPECT_EQ(got.month, s.want.month);
    EXPECT_EQ(got.day, s.want.day);
    EXPECT_EQ(got.hour, s.want.hour);
    EXPECT_EQ(got.minute, s.want.minute);
    EXPECT_EQ(got.second, s.want.second);
  }
}

// The firmware setting the clock within the second it last read still reads the new time.
TEST_F(CacheTest, ClockFieldsFollowTheFirmwaresOwnSetting) {
  EXPECT_EQ(hal_RtcMinute(), 59);
  hal_RtcSetTime(7, 30, 0);
  EXPECT_EQ(hal_RtcHour(), 7);
  EXPECT_EQ(hal_RtcMinute(), 30);
  hal_RtcSetDate(15, 6, 13);
  EXPECT_EQ(hal_RtcMonth(), 6);
  EXPECT_EQ(hal_RtcDay(), 15);
  EXPECT_EQ(hal_RtcHour(), 7);
}

TEST_F(CacheTest, LogLinesCarryTheSimulatedSecondTheyWereWrittenIn) {
  CBFHistory log(dir_);
  ASSERT_TRUE(log.Open());
  log.Write(LOG_HEATER, 1, 0);
  log.Write(LOG_FAN, 1, 0);
  Wait(1);
  log.Write(LOG_HEATER, 0, 0);
  Wait(1);
  log.Write(LOG_HEATER, 1, 0);
  Wait(3600);
  log.Write(LOG_FAN, 0, 0);
  log.Close();
  // A new file after a change of zone within the same second.
  SetZone("CET-1CEST,M3.5.0,M10.5.0/3");
  ASSERT_TRUE(log.Open());
  log.Write(LOG_HEATER, 1, 0);
  const std::string second = log.FileName();
  log.Close();

  // Date, time and event name of each line.
  auto lines = [](const std::string &path) {
    std::vector<std::string> out;
    ForEachLogLine(path, 0, [&out](const LogLine &l) {
      out.push_back(l.date + "\t" + l.time + "\t" + l.name);
      return true;
    });
    return out;
  };
  std::vector<std::string> files;
  for (const auto &e : std::filesystem::directory_iterator(dir_))
    files.push_back(e.path().string());
  ASSERT_EQ(files.size(), 2u);
  const std::string first = files[0] == second ? files[1] : files[0];
  EXPECT_EQ(lines(first), (std::vector<std::string>{
                              "2013.02.28\t23:59:58\tLogON",
                              "2013.02.28\t23:59:58\tHeater",
                              "2013.02.28\t23:59:58\tFan",
                              "2013.02.28\t23:59:59\tHeater",
                              "2013.03.01\t00:00:00\tHeater",
                              "2013.03.01\t01:00:00\tFan",
                              "2013.03.01\t01:00:00\tLogOFF",
                          }));
  EXPECT_EQ(lines(second), (std::vector<std::string>{
                               "2013.03.01\t02:00:00\tLogON",
                               "2013.03.01\t02:00:00\tHeater",
                               "2013.03.01\t02:00:00\tLogOFF",
                           }));
}

}  // namespace
