// Operating modes through the panel: every channel, Stop and Pause key in automatic,
// stop and pause mode, the ignored startup seconds and the stop reminder.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "e2e.h"

namespace e2e {
namespace {

enum Led { OFF, ON, BLINK };

bool Shows(const LampTrace &t, const char *lamp, Led led) {
  switch (led) {
    case OFF: return t.Off(lamp);
    case ON: return t.On(lamp);
    case BLINK: return t.Blinking(lamp);
  }
  return false;
}

const char *const RelayLamps[6] = {"Light", "User", "Heater", "Fan", "Filter", "Air"};

constexpr int NONE = -1;
struct ModeCase {
  const char *name;
  int from;  // MODE_AUTO, MODE_STOP or MODE_PAUSE (plain)
  int key;
  int inform;        // the mode event of the press, NONE for none
  ChannelSet lamps;  // channel lamps lit afterwards (most of the time)
  Led pause, stop;   // mode LEDs afterwards
};
// Shown by gtest for a row: its name.
void PrintTo(const ModeCase &c, std::ostream *os) { *os << c.name; }

// At 12:00 in February with water at 26.0 the automatic demand is the filter alone.
const ModeCase ModeCases[] = {
    {"auto, Stop", MODE_AUTO, KEY_STOP, MODE_STOP, 0, OFF, ON},
    {"auto, Pause", MODE_AUTO, KEY_PAUSE, MODE_PAUSE, 0, ON, OFF},
    {"auto, Light", MODE_AUTO, KEY_LIGHT, MODE_PAUSE, CH_LIGHT | CH_FILTER, BLINK, OFF},
    {"auto, User (manual)", MODE_AUTO, KEY_USER, NONE, CH_USER | CH_FILTER, OFF, OFF},
    {"auto, Heater", MODE_AUTO, KEY_HEATER, MODE_PAUSE, CH_HEATER | CH_FILTER, BLINK, OFF},
    {"auto, Fan (starts a run)", MODE_AUTO, KEY_FAN, NONE, CH_FAN | CH_FILTER, OFF, OFF},
    {"auto, Filter", MODE_AUTO, KEY_FILTER, MODE_PAUSE, 0, BLINK, OFF},
    {"auto, Air (starts a run)", MODE_AUTO, KEY_AIR, NONE, CH_AIR | CH_FILTER, OFF, OFF},
    {"stop, Stop", MODE_STOP, KEY_STOP, MODE_AUTO, CH_FILTER, OFF, OFF},
    {"stop, Pause", MODE_STOP, KEY_PAUSE, MODE_PAUSE, 0, ON, OFF},
    {"stop, Light", MODE_STOP, KEY_LIGHT, NONE, CH_LIGHT, OFF, ON},
    {"stop, User", MODE_STOP, KEY_USER, NONE, CH_USER, OFF, ON},
    {"stop, Heater", MODE_STOP, KEY_HEATER, NONE, CH_HEATER, OFF, ON},
    {"stop, Fan", MODE_STOP, KEY_FAN, NONE, CH_FAN, OFF, ON},
    {"stop, Filter", MODE_STOP, KEY_FILTER, NONE, CH_FILTER, OFF, ON},
    {"stop, Air", MODE_STOP, KEY_AIR, NONE, CH_AIR, OFF, ON},
    {"pause, Stop", MODE_PAUSE, KEY_STOP, MODE_STOP, 0, OFF, ON},
    {"pause, Pause", MODE_PAUSE, KEY_PAUSE, MODE_AUTO, CH_FILTER, OFF, OFF},
    {"pause, Light", MODE_PAUSE, KEY_LIGHT, MODE_PAUSE, CH_LIGHT, BLINK, OFF},
    {"pause, User (manual)", MODE_PAUSE, KEY_USER, NONE, CH_USER, ON, OFF},
    {"pause, Heater", MODE_PAUSE, KEY_HEATER, MODE_PAUSE, CH_HEATER, BLINK, OFF},
    {"pause, Fan", MODE_PAUSE, KEY_FAN, MODE_PAUSE, CH_FAN, BLINK, OFF},
    {"pause, Filter", MODE_PAUSE, KEY_FILTER, MODE_PAUSE, CH_FILTER, BLINK, OFF},
    {"pause, Air", MODE_PAUSE, KEY_AIR, MODE_PAUSE, CH_AIR, BLINK, OFF},
};

class ModeTableE2E : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeTableE2E, KeyDoesWhatTheModeTableSays) {
  const ModeCase &c = GetParam();
  fwtest::FwHarness h(QuietConfig());
  h.raw[WATER] = Raw(260);
  ASSERT_TRUE(PowerOnToAuto(h));
  h.Advance(3000);
  if (c.from == MODE_STOP) h.Press(KEY_STOP);
  if (c.from == MODE_PAUSE) h.Press(KEY_PAUSE);
  ASSERT_EQ(LastInform(h, 0), c.from);
  h.Advance(500);
  h.ClearRecords();
  h.Press(c.key);
  EXPECT_EQ(LastInform(h, 0), c.inform);
  EXPECT_EQ(CountCode(h, 0), c.inform == NONE ? 0 : 1);
  const LampTrace t = Watch(h, 3200);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(RelayLamps[i]);
    EXPECT_EQ(t.Lit(RelayLamps[i]) > 0.5, ((c.lamps >> i) & 1) != 0);
  }
  EXPECT_TRUE(Shows(t, "Pause", c.pause)) << t.Lit("Pause");
  EXPECT_TRUE(Shows(t, "Stop", c.stop)) << t.Lit("Stop");
}

// Test names from the row names: "auto, User (manual)" becomes auto_User_manual.
std::string RowName(const ::testing::TestParamInfo<ModeCase> &info) {
  std::string name;
  for (const char *p = info.param.name; *p != 0; ++p) {
    const char ch = *p;
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) {
      name += ch;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryModeAndKey, ModeTableE2E, ::testing::ValuesIn(ModeCases), RowName);

TEST(ModesE2E, KeysDuringTheStartupSecondsAreIgnored) {
  fwtest::FwHarness h(QuietConfig());
  h.raw[WATER] = Raw(260);
  h.PowerOn(3100);  // the animation is over; the startup mode runs
  const LampTrace startup = Watch(h, 1000);
  EXPECT_TRUE(startup.Blinking("Pause"));
  EXPECT_TRUE(startup.Blinking("Stop"));
  for (int key : {KEY_STOP, KEY_PAUSE, KEY_HEATER, KEY_LIGHT}) {
    h.Press(key);
    h.Advance(300);
  }
  EXPECT_EQ(CountCode(h, 0), 0);
  ASSERT_TRUE(h.AdvanceUntil([&] { return LastInform(h, 0) == MODE_AUTO; }, 5000, 10));
  std::vector<int> modes;
  for (const auto &e : h.informs) {
    if (e.code == 0) modes.push_back(e.value);
  }
  EXPECT_EQ(modes, (std::vector<int>{MODE_STOP, MODE_AUTO}));
  const LampTrace t = Watch(h, 1000);
  for (const char *lamp : RelayLamps) {
    if (std::string(lamp) != "Filter") {
      EXPECT_LT(t.Lit(lamp), 0.5) << lamp;  // the light, off by day, flashes now and then
    }
  }
}

// At speed 5 a device second is 40 ticks, so the hour passes in 144 s of virtual time and
// each 2000-tick reminder beep ends before the next minute.
TEST(ModesE2E, StopRemindsWithBlinkAndBeepAfterAnHourThenEveryMinute) {
  fwtest::FwHarness h(QuietConfig());
  h.speed = 5;
  h.raw[WATER] = Raw(260);
  h.recordEvents = false;
  h.PowerOn(3000);
  h.Advance(6000);
  h.Press(KEY_STOP);
  const int64_t stopped = h.Now() - 200;
  const int64_t second = 40;
  h.Advance(stopped + 3595 * second - h.Now());
  const LampTrace steady = Watch(h, 150);
  EXPECT_TRUE(steady.On("Stop"));

  h.recordPorts = true;
  h.ports.clear();
  h.Advance(stopped + 3725 * second - h.Now());
  // Beeper onsets: the first write of port 0 bit 5 after a silence.
  std::vector<int64_t> onsets;
  int64_t last = -1000;
  for (const auto &p : h.ports) {
    if (p.port != 0 || (p.mask & 0x20) == 0) continue;
    if (p.ms - last > 200) onsets.push_back(p.ms - stopped);
    last = p.ms;
  }
  ASSERT_EQ(onsets.size(), 3u);
  const int64_t expected[3] = {3600 * second, 3660 * second, 3720 * second};
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(onsets[i], expected[i] - 2 * second) << i;
    EXPECT_LE(onsets[i], expected[i] + 2 * second) << i;
  }
  h.recordPorts = false;
  const LampTrace reminding = Watch(h, 1500);
  EXPECT_TRUE(reminding.Blinking("Stop"));
}

}  // namespace
}  // namespace e2e
