// The scenario notations: durations, temperatures, dates and the parameters' natural
// notation, and the host's parameter table against the firmware's own.
#include <gtest/gtest.h>

#include "ParamTable.h"
#include "Values.h"
#include "data/data.h"

namespace {

// These tests call the notation functions directly, without running a scenario. The parsers report
// success by their return value and deliver the number through a pointer, while the formatters
// turn numbers back into text. Tables of cases drive the duration and parameter tests, and the
// parameter rows are checked in both directions. The last test compares the host's parameter table
// with the firmware's index by index, since both are addressed by the same row number.
struct DurationCase {
  const char *text;
  bool ok;
  int64_t ms;
};

// Terms add up, with or without a blank between them: "2h 30min" is 7200000 + 1800000 = 9000000
// ms. The refused rows carry 0, which is not compared.
const DurationCase DURATIONS[] = {
    // each unit, decimals that come to whole milliseconds, several terms
    {"200ms", true, 200},
    {"3s", true, 3000},
    {"1.5min", true, 90000},
    {"2h 30min", true, 9000000},
    {"1h30min", true, 5400000},
    {"1d", true, 86400000},
    {"0s", true, 0},
    {"0.001s", true, 1},
    // no unit, unknown units, parts of a millisecond, signs, stray characters
    {"", false, 0},
    {"5", false, 0},
    {"5 seconds", false, 0},
    {"3sec", false, 0},
    {"5m", false, 0},
    {"1.5ms", false, 0},
    {"-1s", false, 0},
    {"1..5s", false, 0},
    {".5s", false, 0},
    {"s", false, 0},
};

TEST(RunnerNotation, DurationsAreWholeMillisecondsOfKnownUnits) {
  for (const DurationCase &c : DURATIONS) {
    SCOPED_TRACE(c.text);
    // Starting at -1 lets the "0s" row show that the parser really wrote its 0.
    int64_t ms = -1;
    EXPECT_EQ(vovsim::ParseDuration(c.text, &ms), c.ok);
    if (c.ok) {
      EXPECT_EQ(ms, c.ms);
    }
  }
  EXPECT_EQ(vovsim::FormatDuration(3250), "0:00:03.250");
  EXPECT_EQ(vovsim::FormatDuration(2 * 86400000LL + 3600000), "2d 1:00:00.000");
}

// What the recorder writes reads back as the same duration, date and time.
TEST(RunnerNotation, WrittenNotationsReadBack) {
  for (const int64_t ms :
       {int64_t{1}, int64_t{200}, int64_t{60000}, int64_t{3723045}, int64_t{90061001}}) {
    SCOPED_TRACE(ms);
    int64_t back = -1;
    EXPECT_TRUE(vovsim::ParseDuration(vovsim::WriteDuration(ms), &back));
    EXPECT_EQ(back, ms);
  }
  EXPECT_EQ(vovsim::WriteDuration(3723045), "1h 2min 3s 45ms");
  EXPECT_EQ(vovsim::WriteDuration(0), "0ms");
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  EXPECT_TRUE(vovsim::ParseDate(vovsim::WriteDate(2013, 2, 5), &y, &mo, &d));
  EXPECT_EQ(y * 10000 + mo * 100 + d, 20130205);
  EXPECT_TRUE(vovsim::ParseTimeOfDay(vovsim::WriteTimeOfDay(7, 5), &h, &mi));
  EXPECT_EQ(h * 100 + mi, 705);
}

TEST(RunnerNotation, TemperaturesHaveAtMostOneDecimal) {
  int t = 0;
  EXPECT_TRUE(vovsim::ParseTenths("25", &t));
  EXPECT_EQ(t, 250);
  EXPECT_TRUE(vovsim::ParseTenths("25.3", &t));
  EXPECT_EQ(t, 253);
  // The whole part is zero here, so the sign has to be kept apart from it; -5 / 10 is 0 in C++,
  // which is the same trap for FormatTenths below.
  EXPECT_TRUE(vovsim::ParseTenths("-0.5", &t));
  EXPECT_EQ(t, -5);
  for (const char *bad : {"25.35", "2 5", "", ".5", "25.", "25,3", "warm"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(vovsim::ParseTenths(bad, &t));
  }
  EXPECT_EQ(vovsim::FormatTenths(-5), "-0.5");
}

TEST(RunnerNotation, DatesMustExistOnTheCalendar) {
  int y = 0, m = 0, d = 0;
  EXPECT_TRUE(vovsim::ParseDate("2016-02-29", &y, &m, &d));
  // Packs the three results into one number, 2016 * 10000 + 2 * 100 + 29, so that one comparison
  // checks them all.
  EXPECT_EQ(y * 10000 + m * 100 + d, 20160229);
  // In turn: a leap day in a common year, a month 13, a month of one digit, a year before 1970,
  // and a character left over at the end.
  for (const char *bad : {"2013-02-29", "2013-13-01", "2013-1-01", "1969-12-31", "2013-02-25x"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(vovsim::ParseDate(bad, &y, &m, &d));
  }
}

struct ParamCase {
  const char *name;
  const char *text;
  // The 16-bit word as stored. A time has the hour in the high byte: 07:30 is 0x07 and 0x1E. A
  // date has the years since 2010 in the top four bits, then month and day: 0x3217 is 2013, 2, 23.
  uint16_t value;
};

// One row per kind, in the notation `vovsim params` prints.
const ParamCase PARAM_CASES[] = {
    {"EE_ID_MORNING_TIME", "07:30", 0x071E},
    {"EE_ID_USER_DATE", "2013-02-23", 0x3217},
    {"EE_ID_END_ADAPTATION_DATE", "none", 0},
    {"EE_ID_TARGET_AQUA_TEMP", "26.0", 260},
    {"EE_ID_NIGHT_TEMP_DELTA", "0.5", 5},
    {"EE_ID_OPTIONS", "0x73D2", 0x73D2},
    {"EE_ID_DEVICE_CPU", "0x3D", 0x3D},
    {"EE_ID_SERVICE_CHECK_WATER_PERIOD", "7 d", 7},
    {"EE_ID_ILL_FISH_ADAPTATION_TIME", "168 h", 168},
    {"EE_ID_MIN_HEATER_TIME", "60 s", 60},
    {"EE_ID_USER_MODE", "0", 0},
    {"EE_ID_TEMP_SENSOR_1_ADDR", "65535", 0xFFFF},
};

TEST(RunnerNotation, ParametersReadAndPrintInTheirKindsNotation) {
  for (const ParamCase &c : PARAM_CASES) {
    SCOPED_TRACE(c.name);
    const int index = vovsim::ParamIndex(c.name);
    ASSERT_GE(index, 0);
    // No row expects 1, so the rows whose value is 0 also prove that something was written.
    uint16_t v = 1;
    EXPECT_TRUE(vovsim::ParseParam(index, c.text, &v));
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(vovsim::FormatParam(index, c.value), c.text);
  }
  const int days = vovsim::ParamIndex("EE_ID_SERVICE_CHECK_WATER_PERIOD");
  const int time = vovsim::ParamIndex("EE_ID_MORNING_TIME");
  uint16_t v = 0;
  // Input is looser than output: the blank or the whole unit may be missing, though "7 d" is what
  // gets printed. A wrong unit is still refused, as "7 h" shows below.
  EXPECT_TRUE(vovsim::ParseParam(days, "7d", &v) && v == 7);
  EXPECT_TRUE(vovsim::ParseParam(days, "7", &v) && v == 7);
  EXPECT_TRUE(vovsim::ParseParam(time, "0x071E", &v) && v == 0x071E) << "raw hex for every kind";
  EXPECT_FALSE(vovsim::ParseParam(time, "24:00", &v));
  EXPECT_FALSE(vovsim::ParseParam(days, "7 h", &v));
  // Values no calendar shows print as raw hex, which reads back.
  EXPECT_EQ(vovsim::FormatParam(vovsim::ParamIndex("EE_ID_FAN_DATE"), 0xFFFF), "0xFFFF");
  EXPECT_EQ(vovsim::FormatParam(time, 0xFFFF), "0xFFFF");
}

TEST(RunnerNotation, HostParameterTableMatchesTheFirmwaresRowByRow) {
  // Must stop the test on a mismatch, because the loop indexes both tables with the same i.
  ASSERT_EQ(vovsim::PARAM_COUNT, static_cast<int>(PARAM_COUNT));
  for (int i = 0; i < PARAM_COUNT; ++i) {
    const vovsim::ParamInfo &host = vovsim::PARAMS[i];
    const ParamDef &fw = ParamTable[i];
    SCOPED_TRACE(fw.name);
    EXPECT_STREQ(host.name, fw.name);
    EXPECT_EQ(host.min, fw.min);
    EXPECT_EQ(host.max, fw.max);
    EXPECT_EQ(host.def, fw.def);
    EXPECT_EQ(static_cast<int>(host.kind), static_cast<int>(fw.kind));
    // A maximum of 0xFFFF marks a row that accepts every value, whatever its minimum. Other
    // defaults may lie outside their range, so the expected answer is worked out and not simply
    // true.
    EXPECT_EQ(vovsim::ParamInRange(i, fw.def),
              fw.max == 0xFFFF || (fw.def >= fw.min && fw.def <= fw.max));
    // Every default reads back from its own notation.
    uint16_t v = 0;
    // Parsing must not enforce the range, or a default below its minimum could not be read back.
    EXPECT_TRUE(vovsim::ParseParam(i, vovsim::FormatParam(i, fw.def), &v));
    EXPECT_EQ(v, fw.def);
  }
}

}  // namespace
