// DayChart.h - the last simulated day of the device in changes: water and air temperature,
// the six channel lamps (lit, dark, blinking), the operating mode and power, the moon
// level, the day phase times and the alarm and service marks. Fed with the events the
// panel offers to its event log (live, as the log's observer) or read back from a log
// file; keeps only changes, at most one day of them, in storage allocated once.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "CBFHistory.h"
#include "LampTrack.h"
#include "SvgTimeline.h"

namespace chart {

constexpr int64_t DAY_SECONDS = 24 * 3600;
// Toggles of a lamp closer than this (simulated seconds) make it blink. The device's
// flashers run on the tick, so at high speeds a blink is seen as separate pulses.
constexpr int64_t BLINK_GAP_SECONDS = 60;
constexpr int LAMP_COUNT = 6;

// Operating mode row: the device's modes 0..3 and power off.
enum ModeState : uint8_t { MODE_STARTUP, MODE_AUTO, MODE_STOP, MODE_PAUSE, MODE_OFF };
enum MarkType : uint8_t { MARK_ALARM, MARK_SERVICE };

struct Value {
  int64_t t;  // simulated seconds since 1970 UTC
  int32_t v;
};
struct State {
  int64_t t;  // the state holds from t until the next one's t
  uint8_t s;
};
struct Mark {
  int64_t t;
  uint8_t type;
  uint16_t code;  // the whole alarm or service code after the change
};
// The phase start times in force from t: morning, day, evening, night (hh in the high
// byte, mm in the low byte); `known` has bit n set when byte n of them has been seen.
struct PhaseTimes {
  int64_t t;
  uint16_t times[4];
  uint8_t known;
};

// Lamp rows in the panel's order, with their log events.
struct LampRow {
  const char *name;
  int event;
};
extern const LampRow LAMPS[LAMP_COUNT];

// A copy of the chart's content, plain vectors the drawing reads without any lock.
struct ChartData {
  int64_t now = 0;    // the clock when copied (live) or the last line's time (a log)
  int64_t first = 0;  // the earliest time the chart holds
  bool any = false;   // some event was seen
  std::vector<Value> water, air, moon;  // tenths of a degree; moon duty 0..1020
  std::vector<State> lamps[LAMP_COUNT], mode;
  std::vector<Mark> marks;
  std::vector<PhaseTimes> phases;

  // Changes of each kind in the copy, for reports and tests.
  size_t LampChanges(int lamp) const;
};

// The day phase (0 night, 1 morning, 2 day, 3 evening) at local time of day hhmm.
int PhaseAt(const uint16_t times[4], uint16_t hhmm);

class DayChart final : public ILogObserver {
 public:
  // clock: the simulated time in seconds for live events; nullptr reads the library's.
  explicit DayChart(int64_t (*clock)() = nullptr);
  ~DayChart();
  DayChart(const DayChart &) = delete;
  DayChart &operator=(const DayChart &) = delete;

  // Live: an event as the panel offers it to the log; repeats are dropped without a lock.
  void OnLogEvent(int event, uint16_t value1, uint16_t value2) override;
  // An event at simulated second t (a log line read back, or a live change). A time
  // earlier than the latest one (the clock was set back) starts the chart afresh; power
  // on and off never do (their lines are not stamped with the run's clock).
  void Add(int64_t t, int event, uint16_t value1, uint16_t value2);
  // Forgets everything.
  void Clear();

  // Copies the content into `out`, reusing its storage, with the clock at `now` (live:
  // the clock's time; any value below the latest event's time means that time).
  void CopyTo(ChartData &out, int64_t now) const;
  // The simulated time now, from the clock given at construction.
  int64_t Now() const;

  // Offers that came through the observer and those that changed something.
  uint64_t Offers() const { return offers_.load(std::memory_order_relaxed); }
  // Times the clock went back and the chart started afresh, losing some change.
  uint32_t Restarts() const { return restarts_; }

 private:
  struct Store;
  void AddLocked(int64_t t, int event, uint16_t value1, uint16_t value2);

  int64_t (*clock_)();
  mutable std::mutex lock_;
  std::unique_ptr<Store> store_;
  std::atomic<uint32_t> last_[LOG_EVENT_COUNT] = {};
  std::atomic<uint64_t> offers_{0};
  uint32_t restarts_ = 0;
};

// ---- The picture ----

// The chart of [from, to] (simulated seconds) as a timeline document: temperatures,
// lamps, day phase, mode, levels, alarm and service marks.
void BuildTimeline(const ChartData &data, int64_t from, int64_t to, timeline::Document &doc);

}  // namespace chart
