// LocalTime.h - conversion of a local calendar date and time (the computer's time zone,
// daylight saving as the system decides for that date) to seconds since 1970 UTC.
#pragma once

#include <cstdint>

#include "IPanelWidgets.h"

// Seconds since 1970 UTC of t; fields out of range carry into the next larger one, as the
// standard local-time conversion does. -1 when no time can represent it.
int64_t SecondsOfLocal(const LocalDateTime &t);
// t with its out-of-range fields carried over; false (t unchanged) when the local-time
// conversion cannot represent it.
bool NormaliseLocal(LocalDateTime &t);
