// The event log's line read back: each event's line as the log writes it gives back the
// event and the values it was offered; the lines the log never writes are split as they
// come (what the runner's log checks see) and never read as an event (what the plot
// counts as unreadable); files are read line by line from any byte on.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "CBFHistory.h"
#include "LogLine.h"
#include "data/data.h"
#include "fw_harness.h"
#include "fwcore.h"
#include "host/testing.h"
#include "temp_dir.h"

namespace {

constexpr LocalDateTime STAMP{2013, 2, 1, 9, 0, 5};

class LogLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fwtest_ResetAll();
    const int64_t t = fwtest::LocalSeconds(2013, 2, 1, 9, 0, 5);
    fwcore_UseVirtualClock(static_cast<uint32_t>(t), static_cast<int32_t>(t >> 32));
    fwcore_Open("");
    fwcore_Init(1);
    fw_ParamLoadAll();  // names the EEPROM bytes as the firmware does at power-up
  }
  void TearDown() override {
    fwcore_Close();
    fwtest_ResetAll();
  }
  fwtest::TempDir dir_{"logline"};
};

// The lines of a file, each without its line feed.
std::vector<std::string> Texts(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> texts;
  ForEachLogText(in, [&texts](const std::string &t) {
    texts.push_back(t);
    return true;
  });
  return texts;
}

struct Written {
  const char *what;
  int event;
  uint16_t value1, value2;
  const char *text;  // the line without its line feed
};

// Every event in the order the log writes them here, with the values at the edges of
// each column's form; value 2 is 0 for all but the EEPROM events, as the panel offers.
const Written WRITTEN[] = {
    {"power on", LOG_ON, 1, 0, "2013.02.01\t09:00:05\tLogON\t1\t"},
    {"lamp lit", LOG_LIGHT, 1, 0, "2013.02.01\t09:00:05\tLight\t1\t"},
    {"user channel", LOG_USER, 1, 0, "2013.02.01\t09:00:05\tUser\t1\t"},
    {"fan", LOG_FAN, 1, 0, "2013.02.01\t09:00:05\tFan\t1\t"},
    {"heater", LOG_HEATER, 1, 0, "2013.02.01\t09:00:05\tHeater\t1\t"},
    {"heater dark again", LOG_HEATER, 0, 0, "2013.02.01\t09:00:05\tHeater\t0\t"},
    {"filter", LOG_FILTER, 1, 0, "2013.02.01\t09:00:05\tFilter\t1\t"},
    {"air pump", LOG_AIR, 1, 0, "2013.02.01\t09:00:05\tAir\t1\t"},
    {"sensor 1", LOG_SENSOR1, 1, 0, "2013.02.01\t09:00:05\tSensor1\t1\t"},
    {"sensor 2", LOG_SENSOR2, 1, 0, "2013.02.01\t09:00:05\tSensor2\t1\t"},
    {"air temperature", LOG_AIR_T, 230, 0, "2013.02.01\t09:00:05\tAirT\t23.0\t"},
    {"water below a degree", LOG_AQUA_T, 5, 0, "2013.02.01\t09:00:05\tAquaT\t0.5\t"},
    {"water at the top of 16 bits", LOG_AQUA_T, 65535, 0, "2013.02.01\t09:00:05\tAquaT\t6553.5\t"},
    {"alarm", LOG_ALARM, 0x0104, 0, "2013.02.01\t09:00:05\tAlarm\t0x0104\t"},
    {"service, capital hex", LOG_SERVICE, 0xABCD, 0, "2013.02.01\t09:00:05\tService\t0xABCD\t"},
    {"mode", LOG_STATE, 3, 0, "2013.02.01\t09:00:05\tState\t3\t"},
    {"moon at the top of 16 bits", LOG_MOON, 65535, 0, "2013.02.01\t09:00:05\tMoon\t65535\t"},
    {"read of the first byte", LOG_EERD, 0, 0x05,
     "2013.02.01\t09:00:05\tEERD\t(0) EE_ID_EE_VERSION_L\t0x05"},
    {"read of a high byte", LOG_EERD, 5, 0x00,
     "2013.02.01\t09:00:05\tEERD\t(5) EE_ID_BEEPER_OPT_H\t0x00"},
    {"read of the first byte after the parameters", LOG_EERD, 194, 0xFF,
     "2013.02.01\t09:00:05\tEERD\t(194) Addr194_L\t0xFF"},
    {"read of the last byte", LOG_EERD, 255, 0x1F,
     "2013.02.01\t09:00:05\tEERD\t(255) Addr255_H\t0x1F"},
    {"write of a low byte", LOG_EEWR, 4, 0x83,
     "2013.02.01\t09:00:05\tEEWR\tEE_ID_BEEPER_OPT_L\t0x83"},
    {"write of the last parameter's high byte", LOG_EEWR, 193, 0x01,
     "2013.02.01\t09:00:05\tEEWR\tEE_ID_SERVICE_CHANGE_FILTER_3_DATE_H\t0x01"},
    {"power off", LOG_OFF, 1, 0, "2013.02.01\t09:00:05\tLogOFF\t1\t"},
};

TEST_F(LogLineTest, EveryEventsLineReadsBackAsTheEventAndTheValuesItWasOfferedWith) {
  CBFHistory log(dir_.Path());
  ASSERT_TRUE(log.Open());
  for (const Written &w : WRITTEN) {
    if (w.event == LOG_ON || w.event == LOG_OFF) continue;  // written by Open and Close
    ASSERT_TRUE(log.Write(w.event, w.value1, w.value2)) << w.what;
  }
  log.Close();

  const std::vector<std::string> texts = Texts(log.FileName());
  ASSERT_EQ(texts.size(), std::size(WRITTEN));
  for (size_t i = 0; i < texts.size(); ++i) {
    const Written &w = WRITTEN[i];
    SCOPED_TRACE(w.what);
    EXPECT_EQ(texts[i], w.text);
    const bool eeprom = w.event == LOG_EERD || w.event == LOG_EEWR;
    char line[LOG_LINE_BUFFER];
    const size_t length = FormatLogLine(line, STAMP, w.event, w.value1, w.value2,
                                        eeprom ? fwcore_GetEeName(w.value1) : nullptr);
    EXPECT_EQ(std::string(line, length), std::string(w.text) + "\n");

    LogEntry entry;
    ASSERT_TRUE(ReadLogLine(texts[i], entry));
    EXPECT_EQ(entry.when, STAMP);
    EXPECT_EQ(entry.event, w.event);
    EXPECT_EQ(entry.value1, w.value1);
    EXPECT_EQ(entry.value2, w.value2);
    LogLine fields;
    EXPECT_EQ(SplitLogLine(texts[i], fields), 5u);
    EXPECT_EQ(fields.name, LOG_EVENT_NAMES[w.event]);
  }
}

TEST(LogLine, StampsReadBackAsTheyWereWritten) {
  const LocalDateTime stamps[] = {
      {2013, 2, 1, 9, 0, 5},      {1999, 12, 31, 23, 59, 59}, {2038, 1, 19, 3, 14, 8},
      {2016, 12, 31, 23, 59, 60},  // second 60 is read, as a leap second would be
      {2100, 1, 1, 0, 0, 0},
  };
  for (const LocalDateTime &s : stamps) {
    char line[LOG_LINE_BUFFER];
    const size_t length = FormatLogLine(line, s, LOG_LIGHT, 1, 0, nullptr);
    LogEntry entry;
    ASSERT_TRUE(ReadLogLine(std::string_view(line, length - 1), entry)) << line;
    EXPECT_EQ(entry.when, s) << line;
  }
}

struct Malformed {
  const char *what;
  const char *text;
  size_t fields;      // the text's fields
  const char *split;  // the five fields SplitLogLine gives, joined by '|'
};

// Lines the log never writes. The runner's checks see each split as it comes; the plot
// and the other strict readers take none of them for an event.
const Malformed MALFORMED[] = {
    // The shape of the line
    {"empty", "", 1, "||||"},
    {"blanks for tabs", "2013.02.04 09:05:00 AquaT 25.3", 1, "2013.02.04 09:05:00 AquaT 25.3||||"},
    {"a tab short", "2013.02.04\t09:09:00\tHeater\t1", 4, "2013.02.04|09:09:00|Heater|1|"},
    {"a field more", "2013.02.04\t09:09:00\tHeater\t1\t\tmore", 6, "2013.02.04|09:09:00|Heater|1|"},
    {"a carriage return", "2013.02.04\t09:09:00\tHeater\t1\t\r", 5,
     "2013.02.04|09:09:00|Heater|1|\r"},
    // The stamp
    {"dashes in the date", "2013-02-04\t09:09:00\tHeater\t1\t", 5, "2013-02-04|09:09:00|Heater|1|"},
    {"month 13", "2013.13.04\t09:09:00\tHeater\t1\t", 5, "2013.13.04|09:09:00|Heater|1|"},
    {"day 32", "2013.02.32\t09:09:00\tHeater\t1\t", 5, "2013.02.32|09:09:00|Heater|1|"},
    {"hour 24", "2013.02.04\t24:00:00\tHeater\t1\t", 5, "2013.02.04|24:00:00|Heater|1|"},
    {"second 61", "2013.02.04\t09:00:61\tHeater\t1\t", 5, "2013.02.04|09:00:61|Heater|1|"},
    {"a one-digit hour", "2013.02.04\t9:09:00\tHeater\t1\t", 5, "2013.02.04|9:09:00|Heater|1|"},
    // The event
    {"no such event", "2013.02.04\t09:09:00\tPump\t1\t", 5, "2013.02.04|09:09:00|Pump|1|"},
    {"a name in other case", "2013.02.04\t09:09:00\theater\t1\t", 5,
     "2013.02.04|09:09:00|heater|1|"},
    // The columns
    {"a second column on a lamp", "2013.02.04\t09:09:00\tHeater\t1\tx", 5,
     "2013.02.04|09:09:00|Heater|1|x"},
    {"a leading zero", "2013.02.04\t09:09:00\tMoon\t01\t", 5, "2013.02.04|09:09:00|Moon|01|"},
    {"beyond 16 bits", "2013.02.04\t09:09:00\tMoon\t65536\t", 5, "2013.02.04|09:09:00|Moon|65536|"},
    {"a sign", "2013.02.04\t09:09:00\tMoon\t-1\t", 5, "2013.02.04|09:09:00|Moon|-1|"},
    {"a temperature without its tenth", "2013.02.04\t09:06:00\tAquaT\t25\t", 5,
     "2013.02.04|09:06:00|AquaT|25|"},
    {"a temperature with two decimals", "2013.02.04\t09:06:00\tAquaT\t25.35\t", 5,
     "2013.02.04|09:06:00|AquaT|25.35|"},
    {"a temperature beyond 16 bits", "2013.02.04\t09:06:00\tAquaT\t6553.6\t", 5,
     "2013.02.04|09:06:00|AquaT|6553.6|"},
    {"a code of two digits", "2013.02.04\t09:07:00\tAlarm\t0x2\t", 5,
     "2013.02.04|09:07:00|Alarm|0x2|"},
    {"a code in small letters", "2013.02.04\t09:07:00\tAlarm\t0x00ff\t", 5,
     "2013.02.04|09:07:00|Alarm|0x00ff|"},
    {"an odd address named low", "2013.02.04\t09:08:00\tEERD\t(7) EE_ID_MORNING_TIME_L\t0x07", 5,
     "2013.02.04|09:08:00|EERD|(7) EE_ID_MORNING_TIME_L|0x07"},
    {"an address beyond the EEPROM", "2013.02.04\t09:08:00\tEERD\t(256) Addr256_L\t0x07", 5,
     "2013.02.04|09:08:00|EERD|(256) Addr256_L|0x07"},
    {"a parameter's byte under its load-time name", "2013.02.04\t09:08:00\tEERD\t(4) Addr4_L\t0x1F",
     5, "2013.02.04|09:08:00|EERD|(4) Addr4_L|0x1F"},
    {"a byte of one digit", "2013.02.04\t09:08:00\tEERD\t(4) EE_ID_BEEPER_OPT_L\t0x1", 5,
     "2013.02.04|09:08:00|EERD|(4) EE_ID_BEEPER_OPT_L|0x1"},
    {"a write without its byte", "2013.02.04\t09:08:00\tEEWR\tEE_ID_BEEPER_OPT_L\t", 5,
     "2013.02.04|09:08:00|EEWR|EE_ID_BEEPER_OPT_L|"},
    {"a write of no byte's name", "2013.02.04\t09:08:00\tEEWR\tEE_ID_PUMP_L\t0x00", 5,
     "2013.02.04|09:08:00|EEWR|EE_ID_PUMP_L|0x00"},
    {"an even address named high", "2013.02.04\t09:08:00\tEEWR\tAddr200_H\t0x00", 5,
     "2013.02.04|09:08:00|EEWR|Addr200_H|0x00"},
};

TEST(LogLine, LinesTheLogNeverWritesAreSplitAsTheyComeAndNeverReadAsEvents) {
  for (const Malformed &m : MALFORMED) {
    SCOPED_TRACE(m.what);
    LogLine l;
    EXPECT_EQ(SplitLogLine(m.text, l), m.fields);
    EXPECT_EQ(l.date + "|" + l.time + "|" + l.name + "|" + l.column1 + "|" + l.column2, m.split);
    LogEntry entry;
    EXPECT_FALSE(ReadLogLine(m.text, entry));
  }
}

TEST(LogLine, FilesAreReadLineByLineFromAnyByteUntilTheReaderStops) {
  const fwtest::TempDir dir("logline");
  const std::string path = dir.File("log.txt");
  const std::string first = "2013.02.04\t09:09:00\tHeater\t1\t\n";
  std::ofstream(path, std::ios::binary) << first << "\n"
                                        << "2013.02.04\t09:09:01\tFan";

  auto names = [&](uint64_t offset, size_t stopAfter, bool *finished) {
    std::vector<std::string> seen;
    *finished = ForEachLogLine(path, offset, [&](const LogLine &l) {
      seen.push_back(l.time + " " + l.name);
      return seen.size() < stopAfter;
    });
    return seen;
  };
  bool finished = false;
  // The blank line is a line; so is the last one without its line feed.
  EXPECT_EQ(names(0, 10, &finished),
            (std::vector<std::string>{"09:09:00 Heater", " ", "09:09:01 Fan"}));
  EXPECT_TRUE(finished);
  EXPECT_EQ(names(first.size(), 10, &finished), (std::vector<std::string>{" ", "09:09:01 Fan"}));
  EXPECT_EQ(names(0, 1, &finished), (std::vector<std::string>{"09:09:00 Heater"}));
  EXPECT_FALSE(finished);
  EXPECT_TRUE(names(4096, 10, &finished).empty());
  EXPECT_TRUE(finished);

  std::vector<std::string> none;
  EXPECT_TRUE(ForEachLogLine(dir.File("missing.txt"), 0, [&](const LogLine &l) {
    none.push_back(l.name);
    return true;
  }));
  EXPECT_TRUE(none.empty());
}

}  // namespace
