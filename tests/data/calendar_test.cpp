// Date arithmetic on packed dates and times: 30-day blocks, one carry, the last year,
// and the 16-bit wrap-around of the date 0.
#include <gtest/gtest.h>

#include "data/data.h"

namespace {

TEST(Calendar, DaysInMonthHasNoLeapYearsAndThirtyForNonMonths) {
  const uint8_t expected[16] = {30, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31, 30, 30, 30};
  for (int m = 0; m < 16; ++m) {
    SCOPED_TRACE(m);
    EXPECT_EQ(fw_DaysInMonth(static_cast<uint8_t>(m)), expected[m]);
  }
  EXPECT_EQ(fw_DaysInMonth(255), 30);
}

TEST(Calendar, AddDaysCountsBlocksOfThirtyAndCarriesOnce) {
  struct Case {
    const char *name;
    PackedDate date;
    uint16_t days;
    PackedDate result;
  };
  const Case cases[] = {
      // Day by day across month and year ends.
      {"2013-01-30 + 1", 0x311E, 1, 0x311F},
      {"2013-01-31 + 1", 0x311F, 1, 0x3201},
      {"2013-02-28 + 1", 0x321C, 1, 0x3301},
      {"2013-12-31 + 1", 0x3C1F, 1, 0x4101},
      {"2013-05-31 + 0 unchanged", 0x351F, 0, 0x351F},
      // Whole blocks of 30 days count as months; the day is not checked again.
      {"2013-01-15 + 60", 0x310F, 60, 0x330F},
      {"2013-01-31 + 30 gives February 31", 0x311F, 30, 0x321F},
      {"2013-12-31 + 30", 0x3C1F, 30, 0x411F},
      // The carried day is taken modulo the month's length.
      {"2013-02-28 + 29", 0x321C, 29, 0x3301},
      {"2013-01-31 + 59", 0x311F, 59, 0x331D},
      // A month field beyond 12 rolls into the next year.
      {"month 13 + 0", 0x3D01, 0, 0x4101},
      // The last year holds; month and day still move.
      {"2025-12-31 + 1", 0xFC1F, 1, 0xF101},
      {"2025-06-15 + 365", 0xF60F, 365, 0xF614},
      {"2013-01-01 + 65535", 0x3101, 65535, 0xF110},
      // The date 0 wraps to dates in 2010 and 2011.
      {"no date + 0", 0x0000, 0, 0x0110},
      {"no date + 1", 0x0000, 1, 0x1401},
      {"no date + 7", 0x0000, 7, 0x1407},
      {"no date + 30", 0x0000, 30, 0x0210},
      {"no date + 300", 0x0000, 300, 0x0B10},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PackedDate date = c.date;
    fw_DateAddDays(date, c.days);
    EXPECT_EQ(date, c.result) << std::hex << date;
  }
}

TEST(Calendar, AddDurationCarriesMinutesIntoHoursAndHoursIntoDays) {
  struct Case {
    const char *name;
    PackedDate date;
    PackedTime time;
    PackedTime duration;
    PackedDate resultDate;
    PackedTime resultTime;
  };
  const Case cases[] = {
      {"23:30 + 00:45 over month end", 0x321C, 0x171E, 0x002D, 0x3301, 0x000F},
      {"same day", 0x3301, 0x0800, 0x0400, 0x3301, 0x0C00},
      {"zero duration", 0x3301, 0x0800, 0x0000, 0x3301, 0x0800},
      {"longest fan period", 0x3301, 0x1400, 0x0C32, 0x3302, 0x0832},
      {"two days", 0x3301, 0x1000, 0x2000, 0x3303, 0x0000},
      {"no date carried", 0x0000, 0x1700, 0x0200, 0x1401, 0x0100},
      {"no date without carry stays", 0x0000, 0x0100, 0x0200, 0x0000, 0x0300},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PackedDate date = c.date;
    PackedTime time = c.time;
    fw_DateAddDuration(date, time, c.duration);
    EXPECT_EQ(date, c.resultDate) << std::hex << date;
    EXPECT_EQ(time, c.resultTime) << std::hex << time;
  }
}

TEST(Calendar, AddHoursAlwaysPassesTheDateThroughTheDayArithmetic) {
  struct Case {
    const char *name;
    PackedDate date;
    PackedTime time;
    uint16_t hours;
    PackedDate resultDate;
    PackedTime resultTime;
  };
  const Case cases[] = {
      {"20:00 + 12 h", 0x330A, 0x1400, 12, 0x330B, 0x0800},
      {"20:00 + 168 h", 0x330A, 0x1400, 168, 0x3311, 0x1400},
      {"minutes kept", 0x330A, 0x141E, 3, 0x330A, 0x171E},
      {"0 h on a valid date", 0x330A, 0x1400, 0, 0x330A, 0x1400},
      {"0 h on no date", 0x0000, 0x0000, 0, 0x0110, 0x0000},
      {"65535 h", 0x330A, 0x141E, 65535, 0xAA0B, 0x0B1E},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    PackedDate date = c.date;
    PackedTime time = c.time;
    fw_DateAddHours(date, time, c.hours);
    EXPECT_EQ(date, c.resultDate) << std::hex << date;
    EXPECT_EQ(time, c.resultTime) << std::hex << time;
  }
}

}  // namespace
