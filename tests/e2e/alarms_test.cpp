// Alarms, sensor inputs and beeps from outside: latching, midnight, inputs, beeper pin.
#include <algorithm>

#include "e2e.h"

namespace e2e {
namespace {

using fwtest::LocalSeconds;

const int64_t NOON = LocalSeconds(2013, 3, 1, 12, 0, 0);

int Raw(double degrees) { return static_cast<int>(degrees * 256); }

// Lit and dark both seen over one blink period of group B.
bool Blinking(fwtest::FwHarness &h, const char *lamp) {
  h.face.ResetSeen();
  h.Advance(1000);
  const int bit = 1 << (face::LampIndex(lamp) - 8);
  return (h.face.SeenOnB() & bit) && (h.face.SeenOffB() & bit);
}

TEST(AlarmsE2E, WaterTooColdLatchesInAutomaticModeButNotInPause) {
  Device d;
  d.h.recordEvents = false;
  d.h.raw[1] = Raw(25.0);
  d.Boot(NOON);
  ASSERT_EQ(d.h.EeParam(EE_ID_ALARM_CODE), 0);
  ASSERT_FALSE(d.h.Lamp("Alarm"));

  // Pause: the alarm stands while the water is cold and leaves no trace.
  d.h.Press(KEY_PAUSE);
  d.h.Advance(500);
  ASSERT_TRUE(d.h.Lamp("Pause"));
  d.h.raw[1] = Raw(23.0);
  d.h.Advance(5000);
  EXPECT_EQ(d.h.EeParam(EE_ID_ALARM_CODE), 1);
  EXPECT_EQ(d.h.EeParam(EE_ID_LATCH_ALARM_CODE), 0);
  EXPECT_TRUE(d.h.Lamp("Alarm"));
  EXPECT_FALSE(Blinking(d.h, "Alarm"));
  d.h.raw[1] = Raw(24.5);
  d.h.Advance(5000);
  EXPECT_EQ(d.h.EeParam(EE_ID_ALARM_CODE), 0);
  EXPECT_FALSE(d.h.Lamp("Alarm"));

  // Automatic mode: the latched bit stays after the cause has gone; the lamp blinks.
  d.h.Press(KEY_PAUSE);
  d.h.Advance(500);
  ASSERT_FALSE(d.h.Lamp("Pause"));
  d.h.raw[1] = Raw(23.0);
  d.h.Advance(5000);
  EXPECT_EQ(d.h.EeParam(EE_ID_ALARM_CODE), 1);
  EXPECT_EQ(d.h.EeParam(EE_ID_LATCH_ALARM_CODE), 1);
  d.h.raw[1] = Raw(25.0);
  d.h.Advance(5000);
  EXPECT_EQ(d.h.EeParam(EE_ID_ALARM_CODE), 0);
  EXPECT_EQ(d.h.EeParam(EE_ID_LATCH_ALARM_CODE), 1);
  EXPECT_TRUE(Blinking(d.h, "Alarm"));
}

TEST(AlarmsE2E, MidnightClearsAllAlarmsAndBothCountersOnlyWithOptionBit13Clear) {
  struct Case {
    const char *name;
    uint16_t options;
    bool cleared;
  };
  const Case cases[] = {
      {"bit 13 set (factory): alarms kept", 0x73D3, false},
      {"bit 13 clear: all cleared", 0x53D3, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Device d({{EE_ID_OPTIONS, c.options},
              {EE_ID_LATCH_ALARM_CODE, 0x0011},
              {EE_ID_CLOCK_RESET_COUNTER, 7},
              {EE_ID_CLOCK_STOP_COUNTER, 5}});
    d.h.recordEvents = false;
    d.h.raw[1] = Raw(25.0);
    d.Boot(LocalSeconds(2013, 3, 1, 23, 59, 0));
    EXPECT_TRUE(Blinking(d.h, "Alarm"));
    d.RunTo(LocalSeconds(2013, 3, 2, 0, 0, 30));
    d.h.Advance(100);
    EXPECT_EQ(d.h.EeParam(EE_ID_LATCH_ALARM_CODE), c.cleared ? 0 : 0x0011);
    EXPECT_EQ(d.h.EeParam(EE_ID_CLOCK_RESET_COUNTER), c.cleared ? 0 : 7);
    EXPECT_EQ(d.h.EeParam(EE_ID_CLOCK_STOP_COUNTER), c.cleared ? 0 : 5);
    if (c.cleared) {
      EXPECT_FALSE(d.h.Lamp("Alarm"));
    } else {
      EXPECT_TRUE(Blinking(d.h, "Alarm"));
    }
  }
}

TEST(AlarmsE2E, SensorInputsWithTheFactoryInversionAreActiveWhenTheHostAnswersZero) {
  Device d;
  d.h.recordEvents = false;
  d.h.sensorInputs = 0;
  d.Boot(NOON);
  struct Case {
    const char *name;
    int answer;
    bool input1, input2;
  };
  const Case cases[] = {
      {"answer 0: both active", 0, true, true},
      {"answer 3: both inactive", 3, false, false},
      {"answer 1: input 2 active", 1, false, true},
      {"answer 2: input 1 active", 2, true, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    d.h.sensorInputs = c.answer;
    d.h.Advance(2500);
    EXPECT_EQ(d.h.Lamp("Sens 1"), c.input1);
    EXPECT_EQ(d.h.Lamp("Sens 2"), c.input2);
  }
  // Without a getter the host answers 0.
  fwcore_SetupGetter(nullptr, 0);
  d.h.Advance(2500);
  EXPECT_TRUE(d.h.Lamp("Sens 1"));
  EXPECT_TRUE(d.h.Lamp("Sens 2"));
}

TEST(AlarmsE2E, InputTogglingEvery300msIsFollowedAtMostOncePerSecond) {
  Device d({{EE_ID_OPTIONS, 0x73D2 | 1u << 10}});  // alarm 5 follows input 1
  d.h.sensorInputs = 3;
  d.h.raw[1] = Raw(25.0);
  d.Boot(NOON);
  d.h.ClearRecords();
  d.h.everyMs = [&d](int64_t ms) {
    if (ms % 300 == 0) d.h.sensorInputs ^= 1;
  };
  d.h.Advance(20000);
  d.h.everyMs = nullptr;
  // The accepted changes, as alarm 5 rises and falls with them.
  std::vector<int64_t> changes;
  bool active = false;
  for (const auto &e : d.h.informs) {
    if (e.code != 2) continue;
    const bool now = (e.value >> 5) & 1;
    if (now != active) changes.push_back(e.ms);
    active = now;
  }
  EXPECT_GE(changes.size(), 10u);
  EXPECT_LE(changes.size(), 21u);  // one per second step
  // Two changes never fall into one second step: any three span more than a second.
  for (size_t i = 2; i < changes.size(); ++i) EXPECT_GT(changes[i] - changes[i - 2], 1000);
  EXPECT_EQ(d.h.EeParam(EE_ID_LATCH_ALARM_CODE), 1 << 5);
}

// Beeper pin (port 0 bit 5) changes, by virtual millisecond.
struct PinWatch {
  std::vector<int64_t> changes;
  int last = 0;
};

void WatchPin(Device &d, PinWatch &w) {
  d.h.everyMs = [&w](int64_t ms) {
    const int level = fwcore_GetPortBit(0, 5);
    if (level != w.last) w.changes.push_back(ms);
    w.last = level;
  };
}

// The changes of the first beep in the list: those until the pin has rested 100 ms.
std::vector<int64_t> FirstBeep(const std::vector<int64_t> &changes) {
  std::vector<int64_t> beep;
  for (int64_t ms : changes) {
    if (!beep.empty() && ms - beep.back() > 100) break;
    beep.push_back(ms);
  }
  return beep;
}

TEST(BeepsE2E, OnlyTheStopReminderSoundsAndItTogglesThePinForExactly2000Ticks) {
  Device d;
  d.h.recordEvents = false;
  d.h.sensorInputs = 0;    // both inputs active: input beeps requested in every pass
  d.h.raw[1] = Raw(22.0);  // water too cold: the alarm beep requested in every pass
  PinWatch w;
  WatchPin(d, w);
  d.Boot(NOON, 20000);  // the outputs change at the end of the startup mode too
  // The power-up beep (reason 0) is the only sound: 500 ticks.
  const std::vector<int64_t> powerUp = FirstBeep(w.changes);
  ASSERT_EQ(powerUp.size(), 500u);
  EXPECT_EQ(powerUp.back() - powerUp.front(), 499);
  EXPECT_EQ(w.changes.size(), 500u);
  ASSERT_EQ(d.h.EeParam(EE_ID_ALARM_CODE) & 1, 1);

  d.h.Press(KEY_STOP);
  d.h.Advance(1800);
  ASSERT_TRUE(d.h.Lamp("Stop"));
  // An hour in stop mode, most of it at speed 1000 (a tick per device second).
  w.changes.clear();
  d.SetSpeed(1000);
  d.h.Advance(3590);
  d.SetSpeed(1);
  EXPECT_TRUE(w.changes.empty());
  d.h.Advance(20000);
  const std::vector<int64_t> reminder = FirstBeep(w.changes);
  ASSERT_EQ(reminder.size(), 2000u);
  EXPECT_EQ(reminder.back() - reminder.front(), 1999);
  EXPECT_EQ(w.changes.size(), 2000u);
  EXPECT_TRUE(Blinking(d.h, "Stop"));

  // Then every minute.
  w.changes.clear();
  d.h.Advance(60000);
  EXPECT_EQ(FirstBeep(w.changes).size(), 2000u);
  d.h.everyMs = nullptr;
}

}  // namespace
}  // namespace e2e
