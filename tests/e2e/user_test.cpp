// The user channel from outside: each mode over a scripted day, refusals, periodic runs.
#include <algorithm>
#include <cstdio>

#include "e2e.h"

namespace e2e {
namespace {

using fwtest::LocalSeconds;

// Checks the User channel by running a simulated device through a day and logging when its lamp
// switches. Each Row holds settings, scripted events and expected edges; RunDay plays it and
// returns the edges seen, which the first test compares within a tolerance. RunDay boots at normal
// speed and then runs the clock 1000 times faster, so from there one harness millisecond counts as
// one device second. The other two tests measure run lengths and intervals with their own everyMs
// callbacks.
const int64_t DAY = LocalSeconds(2013, 6, 10);  // a Monday in June

constexpr int Sec(int hour, int minute, int second = 0) {
  return hour * 3600 + minute * 60 + second;
}

enum Action { PRESS_USER, SET_WATER, SET_AIR, SET_INPUTS };

// Events must be listed in time order, since RunDay plays them one after another and time only
// moves forward. PRESS_USER leaves value unused.
struct Event {
  int at;     // seconds after 00:00 of the day
  int after;  // further device seconds after `at` has been reached
  Action action;
  int value;  // temperature in tenths, or the getter's answer to request 10
};

struct Edge {
  int at;  // seconds after 00:00
  bool on;
};

struct Row {
  const char *name;
  ParamChanges changes;
  int water, air, inputs;  // at power-up
  std::vector<Event> events;
  bool onAtMidnight;
  std::vector<Edge> edges;
  uint16_t storedMode;  // EE_ID_USER_MODE at the end of the day
};

// Raw bus answer (1/256 degree) of a temperature in tenths.
int Raw(int tenths) { return tenths * 256 / 10; }

// Powers on a minute before the day, then runs the day at speed 1000 and returns the User
// lamp's switchings in device seconds after 00:00.
std::vector<Edge> RunDay(Device &d, const Row &row, bool &onAtMidnight) {
  d.h.recordEvents = false;
  // Readings and inputs are in place before power-up, so the channel starts out with the row's
  // values.
  d.h.raw[1] = Raw(row.water);  // request 1 is the water sensor
  d.h.raw[0] = Raw(row.air);
  d.h.sensorInputs = row.inputs;
  d.Boot(DAY - 60);
  d.RunTo(DAY - 5);
  d.SetClock(DAY, 1000);
  const int64_t start = d.h.Now();
  std::vector<Edge> edges;
  // The starting state is taken before the callback is set, so a lamp already lit at midnight goes
  // into onAtMidnight and not into the edges.
  bool last = d.h.Lamp("User");
  onAtMidnight = last;
  d.h.everyMs = [&](int64_t ms) {
    const bool on = d.h.Lamp("User");
    if (on != last) edges.push_back({static_cast<int>(ms - start), on});
    last = on;
  };
  for (const Event &e : row.events) {
    d.RunTo(DAY + e.at);
    // A press itself lasts 20 ms, or 20 device seconds. In the timed row the second press thus
    // comes 20 + 100 s after the first began, which makes 14:02 the earliest time for off.
    if (e.after > 0) d.h.Advance(e.after);
    switch (e.action) {
      case PRESS_USER: d.h.Press(KEY_USER, 20); break;
      case SET_WATER: d.h.raw[1] = Raw(e.value); break;
      case SET_AIR: d.h.raw[0] = Raw(e.value); break;
      case SET_INPUTS: d.h.sensorInputs = e.value; break;
    }
  }
  d.RunTo(DAY + Sec(23, 59));
  // The callback refers to locals of this function and the device outlives the call, so it must be
  // removed before returning.
  d.h.everyMs = nullptr;
  return edges;
}

std::string Describe(const std::vector<Edge> &edges) {
  std::string s;
  for (const Edge &e : edges) {
    char buf[32];
    std::snprintf(buf, sizeof buf, " %02d:%02d:%02d %s", e.at / 3600, e.at / 60 % 60, e.at % 60,
                  e.on ? "on" : "off");
    s += buf;
  }
  return s;
}

TEST(UserE2E, EachModeOverAScriptedDay) {
  const uint16_t ON = EE_ID_USER_TEMP_ON, OFF = EE_ID_USER_TEMP_OFF;
  const uint16_t M = EE_ID_USER_MODE;
  // The thermostat rows start at 270, below both thresholds: 295 switches on, 285 lies between 280
  // and 290 and changes nothing, 275 switches off, and exactly 290 switches on again. The last
  // event of the air row drops the water to 200 and expects no edge, since only the air counts
  // there. The input rows are active low: mode 6 follows bit 0, so 2 and 0 mean on while 3 and 1
  // mean off; mode 7 follows bit 1 in the same way.
  const Row rows[] = {
      {"0 manual: the User key toggles the channel",
       {{M, 0}},
       250,
       220,
       3,
       {{Sec(10, 0), 0, PRESS_USER, 0}},
       false,
       {{Sec(10, 0), true}},
       0},
      {"1 timed: a key run of EE_ID_USER_WORK_TIME, a second press ends it",
       {{M, 1}},
       250,
       220,
       3,
       {{Sec(10, 0), 0, PRESS_USER, 0},
        {Sec(14, 0), 0, PRESS_USER, 0},
        {Sec(14, 0), 100, PRESS_USER, 0}},
       false,
       {{Sec(10, 0), true}, {Sec(10, 5), false}, {Sec(14, 0), true}, {Sec(14, 2), false}},
       1},
      {"2 water thermostat",
       {{M, 2}, {ON, 290}, {OFF, 280}},
       270,
       220,
       3,
       {{Sec(3, 0), 0, SET_WATER, 295},
        {Sec(6, 0), 0, SET_WATER, 285},
        {Sec(9, 0), 0, SET_WATER, 275},
        {Sec(13, 0), 0, SET_WATER, 290}},
       false,
       {{Sec(3, 0), true}, {Sec(9, 0), false}, {Sec(13, 0), true}},
       2},
      {"3 air thermostat",
       {{M, 3}, {ON, 290}, {OFF, 280}},
       250,
       270,
       3,
       {{Sec(3, 0), 0, SET_AIR, 295},
        {Sec(6, 0), 0, SET_AIR, 285},
        {Sec(9, 0), 0, SET_AIR, 275},
        {Sec(13, 0), 0, SET_AIR, 290},
        {Sec(16, 0), 0, SET_WATER, 200}},
       false,
       {{Sec(3, 0), true}, {Sec(9, 0), false}, {Sec(13, 0), true}},
       3},
      {"5 time window across midnight",
       {{M, 5}, {EE_ID_USER_TIME_ON, PackTime(22, 0)}, {EE_ID_USER_TIME_OFF, PackTime(6, 0)}},
       250,
       220,
       3,
       {},
       true,
       {{Sec(6, 0), false}, {Sec(22, 0), true}},
       5},
      {"6 sensor input 1",
       {{M, 6}},
       250,
       220,
       3,
       {{Sec(10, 0), 0, SET_INPUTS, 2},
        {Sec(12, 0), 0, SET_INPUTS, 0},
        {Sec(15, 0), 0, SET_INPUTS, 3},
        {Sec(17, 0), 0, SET_INPUTS, 1}},
       false,
       {{Sec(10, 0), true}, {Sec(15, 0), false}},
       6},
      {"7 sensor input 2",
       {{M, 7}},
       250,
       220,
       3,
       {{Sec(10, 0), 0, SET_INPUTS, 1},
        {Sec(15, 0), 0, SET_INPUTS, 3},
        {Sec(17, 0), 0, SET_INPUTS, 2}},
       false,
       {{Sec(10, 0), true}, {Sec(15, 0), false}},
       7},
      {"8 morning phase",
       {{M, 8}},
       250,
       220,
       3,
       {},
       false,
       {{Sec(7, 30), true}, {Sec(9, 0), false}},
       8},
      {"9 day phase",
       {{M, 9}},
       250,
       220,
       3,
       {},
       false,
       {{Sec(9, 0), true}, {Sec(18, 0), false}},
       9},
      {"10 evening phase",
       {{M, 10}},
       250,
       220,
       3,
       {},
       false,
       {{Sec(18, 0), true}, {Sec(22, 0), false}},
       10},
      {"11 night phase",
       {{M, 11}},
       250,
       220,
       3,
       {},
       true,
       {{Sec(7, 30), false}, {Sec(22, 0), true}},
       11},
      // Refusals: the stored mode is written back to the manual mode in effect.
      {"2 refused with the factory thresholds", {{M, 2}}, 300, 300, 3, {}, false, {}, 0},
      {"3 refused with the factory thresholds", {{M, 3}}, 300, 300, 3, {}, false, {}, 0},
      {"5 refused with equal window times",
       {{M, 5}, {EE_ID_USER_TIME_ON, PackTime(8, 0)}, {EE_ID_USER_TIME_OFF, PackTime(8, 0)}},
       250,
       220,
       3,
       {},
       false,
       {},
       0},
      {"12 refused", {{M, 12}}, 250, 220, 3, {}, false, {}, 0},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.name);
    Device d(row.changes);
    bool onAtMidnight = false;
    const std::vector<Edge> edges = RunDay(d, row, onAtMidnight);
    SCOPED_TRACE("seen:" + Describe(edges));
    EXPECT_EQ(onAtMidnight, row.onAtMidnight);
    // A different count must end the test here, because the loop below indexes both lists.
    ASSERT_EQ(edges.size(), row.edges.size());
    for (size_t i = 0; i < edges.size(); ++i) {
      EXPECT_EQ(edges[i].on, row.edges[i].on);
      // The clock moves in steps of 1000 s at this speed; the lamp follows within one.
      EXPECT_GE(edges[i].at, row.edges[i].at - 1);
      // An edge expected at 10:00:00, or 36000, passes from 35999 to 37100.
      EXPECT_LE(edges[i].at, row.edges[i].at + 1100);
    }
    EXPECT_EQ(d.h.EeParam(EE_ID_USER_MODE), row.storedMode);
  }
}

TEST(UserE2E, TimedRunLastsTheWorkTime) {
  Device d({{EE_ID_USER_MODE, 1}, {EE_ID_USER_WORK_TIME, 17}});
  d.h.recordEvents = false;
  d.Boot(DAY + Sec(10, 0));
  d.h.Press(KEY_USER, 100);
  int64_t on = 0;
  // Counting starts after the 100 ms press, so a run of 17 s should show about 16900 lit
  // milliseconds. The clock is not sped up here, and the 30 s window covers the whole run.
  d.h.everyMs = [&](int64_t) { on += d.h.Lamp("User") ? 1 : 0; };
  d.h.Advance(30000);
  d.h.everyMs = nullptr;
  EXPECT_NEAR(static_cast<double>(on), 17000.0 - 100.0, 1100.0);
  EXPECT_FALSE(d.h.Lamp("User"));
}

TEST(UserE2E, PeriodicRunsOfTheWorkTimeDayAndNight) {
  Device d({{EE_ID_USER_MODE, 4},
            {EE_ID_USER_PERIOD, PackTime(2, 0)},
            {EE_ID_USER_WORK_TIME, 300},
            {EE_ID_USER_DATE, PackDate(2013, 6, 9)}});
  d.h.recordEvents = false;
  d.Boot(DAY - 60);
  // Taken over at power-up: the stored start is replaced by now + 02:00 + 5 minutes.
  EXPECT_EQ(d.h.EeParam(EE_ID_USER_DATE), PackDate(2013, 6, 10));
  // 23:59 plus 2:05 passes midnight and gives 02:04 on 10 June.
  EXPECT_EQ(d.h.EeParam(EE_ID_USER_TIME), PackTime(2, 4));
  d.SetClock(DAY, 1000);
  std::vector<int64_t> starts, lengths;
  bool last = false;
  d.h.everyMs = [&](int64_t ms) {
    const bool on = d.h.Lamp("User");
    if (on && !last) starts.push_back(ms);
    // last starts as false, so an off edge comes after a recorded start and starts.back() exists.
    // A run still lit at the end adds no length.
    if (!on && last) lengths.push_back(ms - starts.back());
    last = on;
  };
  d.RunTo(DAY + Sec(24, 0));
  d.h.everyMs = nullptr;
  // One run per 2 h 5 min (plus up to one clock step), night phase included.
  ASSERT_GE(starts.size(), 9u);
  // A day holds 86400 / 7500 = 11.5 periods without delay, and 86400 / 8500 = 10.2 if each is a
  // full clock step late.
  ASSERT_LE(starts.size(), 12u);
  for (size_t i = 1; i < starts.size(); ++i) {
    EXPECT_GE(starts[i] - starts[i - 1], Sec(2, 5) - 1000);
    EXPECT_LE(starts[i] - starts[i - 1], Sec(2, 5) + 1100);
  }
  // The tolerance of 8 s is far below the clock's 1000 s step, so a run must not end on those
  // steps.
  for (int64_t length : lengths) EXPECT_NEAR(static_cast<double>(length), 300.0, 8.0);
}

}  // namespace
}  // namespace e2e
