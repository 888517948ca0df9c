// Plot.h - `vovsim plot`: the chart of a day drawn from an event log file of the window,
// as SVG or PNG. Lines that are not in the log's format are counted and reported, never
// guessed at.
#pragma once

#include <cstddef>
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

// Feeds every readable line of the event log at `path` into `chart`, counting them in
// *reading. False, with "PATH: why", for a file that is no regular file or is larger
// than MAX_EVENT_LOG_BYTES (SafeFiles.h), which is then not read at all, and when reading
// fails.
bool ReadEventLogFile(const std::string &path, chart::DayChart &chart, LogReading *reading,
                      std::string *error);

// What `vovsim plot` draws: the log's last day (or hour) into a picture of `width`
// pixels, SVG or PNG by the picture's extension.
struct PlotRequest {
  std::string log, out;
  bool hour = false;
  int width = 1200;
};

// vovsim plot: exit status 0 when the picture was written, 2 otherwise.
int PlotMain(const PlotRequest &request);

}  // namespace vovsim
