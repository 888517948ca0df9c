// Plot.h - `vovsim plot`: the chart of a day drawn from an event log file of the window,
// as SVG or PNG. Lines that are not in the log's format are counted and reported, never
// guessed at.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

#include "DayChart.h"

namespace vovsim {

struct LogReading {
  size_t lines = 0;                     // lines read, readable or not
  size_t events = 0;                    // lines read as events
  size_t unreadable = 0;                // lines not in the log's format
  std::vector<size_t> firstUnreadable;  // the line numbers of the first few of them
  std::vector<size_t> clockBack;        // lines where the clock went back (first few)
};

// Feeds every readable line of an event log into `chart`.
LogReading ReadEventLog(std::istream &in, chart::DayChart &chart);

// vovsim plot LOG.txt -o DAY.svg|DAY.png [--hour] [--width PIXELS]; argv[first] is the
// first argument after "plot". Exit status 0 when the picture was written, 2 otherwise.
int PlotMain(int argc, char **argv, int first);

}  // namespace vovsim
