// LogLine.h - the event log's line: the eighteen events and their names, the line as the
// log writes it, and the reading of lines back, split into their fields or read as the
// event and the two values it was offered with, one line at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "IPanelWidgets.h"

// The logged events; the number is the event's bit in the log mask.
enum LogEvent : int {
  LOG_ON = 0,
  LOG_OFF = 1,
  LOG_LIGHT = 2,
  LOG_USER = 3,
  LOG_FAN = 4,
  LOG_HEATER = 5,
  LOG_FILTER = 6,
  LOG_AIR = 7,
  LOG_SENSOR1 = 8,
  LOG_SENSOR2 = 9,
  LOG_AIR_T = 10,
  LOG_AQUA_T = 11,
  LOG_ALARM = 12,
  LOG_SERVICE = 13,
  LOG_STATE = 14,
  LOG_MOON = 15,
  LOG_EERD = 16,
  LOG_EEWR = 17,
  LOG_EVENT_COUNT = 18,
};

// The name each line carries, in event order.
inline constexpr const char *LOG_EVENT_NAMES[LOG_EVENT_COUNT] = {
    "LogON",   "LogOFF", "Light", "User",  "Fan",     "Heater", "Filter", "Air",  "Sensor1",
    "Sensor2", "AirT",   "AquaT", "Alarm", "Service", "State",  "Moon",   "EERD", "EEWR",
};

// The event of that name; -1 for none.
int LogEventOf(std::string_view name);

// ---- Writing ----

// The longest line written, its line feed included: a longer one is cut there, the line
// feed kept last.
constexpr size_t LOG_LINE_MAX = 191;
// Room for any line while it is put together.
constexpr size_t LOG_LINE_BUFFER = 320;

// Puts the line of `event` (0..17) offered with value1 and value2 at `out` and returns its
// length: "yyyy.mm.dd<TAB>hh:mm:ss<TAB>NAME<TAB>COLUMN1<TAB>COLUMN2<LF>", stamped `when`.
// eeName names EEPROM byte value1 in the "EERD" and "EEWR" lines (nullptr: no name).
// Writes no text through a formatted print for the frequent lines; allocates nothing.
size_t FormatLogLine(char (&out)[LOG_LINE_BUFFER], const LocalDateTime &when, int event,
                     uint16_t value1, uint16_t value2, const char *eeName);

// ---- Reading ----

// The five fields of a line, as text.
struct LogLine {
  std::string date, time, name, column1, column2;
};

// Splits one line (without its line feed) at its tabs into `line`, whatever the text: the
// fields it lacks are left empty, and the fifth ends at the next tab, what follows being
// dropped. Returns the number of fields the text has (its tabs plus one).
size_t SplitLogLine(std::string_view text, LogLine &line);

// What a line says: its stamp, its event and the values the log was offered.
struct LogEntry {
  LocalDateTime when;
  int event = -1;
  uint16_t value1 = 0, value2 = 0;
};

// Reads "yyyy.mm.dd" and "hh:mm:ss"; false unless they have exactly that form and name a
// month 1..12, a day 1..31, an hour 0..23, a minute 0..59 and a second 0..60.
bool ReadLogStamp(std::string_view date, std::string_view time, LocalDateTime &when);
// Reads the two columns of `event` back into its values; false unless they are exactly
// as the log writes that event. EEPROM bytes go by the names the firmware gives them at
// power-up: a parameter's name, "Addr<n>" after the parameters.
bool ReadLogColumns(int event, std::string_view column1, std::string_view column2, uint16_t &value1,
                    uint16_t &value2);
// Reads one line (without its line feed): exactly five fields, each as the log writes it.
bool ReadLogLine(std::string_view text, LogEntry &entry);

// Hands the lines of `in` to `take` one at a time, each without its line feed (a last
// line without one as well), until take returns false; only one line is held at a time.
// False when take stopped the reading.
bool ForEachLogText(std::istream &in, const std::function<bool(const std::string &)> &take);
// Hands the lines of the file at `path` from byte `offset` on, split by SplitLogLine, to
// `take` until it returns false; a file that cannot be read has no lines. False when take
// stopped the reading.
bool ForEachLogLine(const std::string &path, uint64_t offset,
                    const std::function<bool(const LogLine &)> &take);
