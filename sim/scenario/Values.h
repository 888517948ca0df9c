// Values.h - the runner's notations for virtual durations, temperatures, dates, times of
// day and switches: strict parsers for scenario files and the matching formatters.
#pragma once

#include <cstdint>
#include <string>

namespace vovsim {

// A virtual duration: one or more terms of a number and a unit, "200ms", "3s", "1.5min",
// "2h 30min", "1d"; units ms, s, min, h, d. False unless the text is exactly that and
// comes to a whole number of milliseconds.
bool ParseDuration(const std::string &text, int64_t *ms);
// A duration as a scenario writes it: "1h 2min 3s 40ms", "0ms" for none or less.
std::string WriteDuration(int64_t ms);
// "0:00:03.250" style: hours:minutes:seconds.milliseconds, with "Nd " in front past a day.
std::string FormatDuration(int64_t ms);

// A temperature in degrees with at most one decimal ("25", "25.3", "-0.5"), as tenths.
bool ParseTenths(const std::string &text, int *tenths);
// Tenths as degrees with one decimal: 253 "25.3", -5 "-0.5".
std::string FormatTenths(int tenths);

// A calendar date "yyyy-mm-dd" that exists (leap years counted), years 1970..2099.
bool ParseDate(const std::string &text, int *year, int *month, int *day);
// A time of day "hh:mm" (one-digit hours allowed), 00:00..23:59.
bool ParseTimeOfDay(const std::string &text, int *hour, int *minute);
// "2013-02-25" and "07:05" as a scenario writes them.
std::string WriteDate(int year, int month, int day);
std::string WriteTimeOfDay(int hour, int minute);

// "on", "off", "yes", "no", "true", "false".
bool ParseSwitch(const std::string &text, bool *on);

// A whole decimal number, or hexadecimal with "0x"; no sign, no blanks.
bool ParseUnsigned(const std::string &text, uint32_t *value);

// The local date and time of seconds since 1970 UTC: "2013-02-25 12:00:05".
std::string FormatLocal(int64_t seconds);
// Seconds since 1970 UTC of a local date and time, daylight saving as the system decides.
int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second);

}  // namespace vovsim
