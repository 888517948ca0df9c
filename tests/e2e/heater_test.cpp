// Heater thermostat, water alarms and adaptation modes through the getter, the panel,
// the informer and the EEPROM traffic; and the whole 16-bit range of sensor answers.
#include <gtest/gtest.h>

#include <random>

#include "e2e.h"

namespace e2e {
namespace {

// The water reading reaches the firmware within one 2.2 s bus cycle.
constexpr int64_t READING_MS = 2500;

TEST(HeaterE2E, SwitchesAtTheFactoryPointsByDayAndAtNight) {
  struct Case {
    const char *name;
    int hour;
    int stayOff, on, stayOn, off;
  };
  const Case cases[] = {
      {"day: on at 25.8, off at 26.2", 12, 259, 258, 261, 262},
      {"night: on at 25.3, off at 25.7", 23, 254, 253, 256, 257},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fwtest::FwHarness h(QuietConfig());
    h.raw[WATER] = Raw(c.stayOn);  // inside the band: the heater starts off and stays off
    h.SetClock(At(2013, 2, 25, c.hour, 0));
    ASSERT_TRUE(PowerOnToAuto(h));
    h.raw[WATER] = Raw(c.stayOff);
    h.Advance(READING_MS);
    EXPECT_TRUE(Watch(h, 500).Off("Heater"));
    h.raw[WATER] = Raw(c.on);
    h.Advance(READING_MS);
    EXPECT_TRUE(Watch(h, 500).On("Heater"));
    // Held on for EE_ID_MIN_HEATER_TIME, even well above the band.
    h.raw[WATER] = Raw(300);
    h.Advance(55000);
    EXPECT_TRUE(Watch(h, 500).On("Heater"));
    h.raw[WATER] = Raw(c.stayOn);
    h.Advance(10000);
    EXPECT_TRUE(Watch(h, 500).On("Heater"));
    h.raw[WATER] = Raw(c.off);
    h.Advance(READING_MS);
    EXPECT_TRUE(Watch(h, 500).Off("Heater"));
  }
}

TEST(HeaterE2E, WaterAlarmsRiseAndClearAtTheirThresholds) {
  struct Step {
    int tenths;
    bool cold, hot;
  };
  struct Case {
    const char *name;
    int month;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"too cold below 23.5, cleared at 24.5",
       2,
       {{235, false, false}, {234, true, false}, {244, true, false}, {245, false, false}}},
      {"too hot above 28.5, cleared at 27.5",
       2,
       {{285, false, false}, {286, false, true}, {276, false, true}, {275, false, false}}},
      {"summer: too hot above 29.5, cleared at 28.5",
       7,
       {{295, false, false}, {296, false, true}, {286, false, true}, {285, false, false}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fwtest::FwHarness h(QuietConfig());
    h.raw[WATER] = Raw(260);
    h.SetClock(At(2013, c.month, 10, 12, 0));
    ASSERT_TRUE(PowerOnToAuto(h));
    for (const Step &s : c.steps) {
      SCOPED_TRACE(s.tenths);
      h.raw[WATER] = Raw(s.tenths);
      h.Advance(READING_MS);
      const int code = LastInform(h, 2);
      ASSERT_GE(code, 0);
      EXPECT_EQ((code & 1) != 0, s.cold);
      EXPECT_EQ((code & 2) != 0, s.hot);
      EXPECT_EQ(h.EeParam(EE_ID_ALARM_CODE) & 3, code & 3);
    }
    // Raised in automatic mode, the alarm stays latched after it has cleared.
    EXPECT_NE(h.EeParam(EE_ID_LATCH_ALARM_CODE) & 3, 0);
    EXPECT_TRUE(Watch(h, 1200).Blinking("Alarm"));
  }
}

TEST(HeaterE2E, NoWaterReadingRaisesTheSensorAlarmButNotDuringStartup) {
  fwtest::FwHarness h(QuietConfig());
  h.raw[WATER] = 0;  // a missing sensor reads 0.0 degrees
  h.PowerOn(3000);
  h.Advance(2500);  // still the startup mode
  EXPECT_EQ(h.EeParam(EE_ID_ALARM_CODE) & 0x80, 0);
  ASSERT_TRUE(h.AdvanceUntil([&] { return LastInform(h, 0) == MODE_AUTO; }, 5000, 10));
  h.Advance(100);
  EXPECT_NE(LastInform(h, 2) & 0x80, 0);
  EXPECT_NE(h.EeParam(EE_ID_LATCH_ALARM_CODE) & 0x80, 0);
  EXPECT_TRUE(Watch(h, 1000).On("Alarm"));
  h.raw[WATER] = Raw(260);
  h.Advance(READING_MS);
  EXPECT_EQ(LastInform(h, 2) & 0x80, 0);
}

// The adaptation is chosen as the settings menu would choose it: by writing
// EE_ID_ADAPTATION between two passes.
TEST(HeaterE2E, AdaptationEndsAfterItsHoursAndBlinksThePhaseLeds) {
  struct Case {
    const char *name;
    int mode;
    int endDate, endTime;
    int endDay, endHour;
  };
  const Case cases[] = {
      {"ill fish, 168 h from 20:00", ADAPT_ILL_FISH, 0x3311, 0x1400, 17, 20},
      {"new fish, 12 h from 20:00", ADAPT_NEW_FISH, 0x330B, 0x0800, 11, 8},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fwtest::FwHarness h(QuietConfig());
    h.raw[WATER] = Raw(260);
    h.SetClock(At(2013, 3, 10, 19, 59, 50));
    ASSERT_TRUE(PowerOnToAuto(h));
    h.Advance(5000);  // 20:00 has been read
    h.eeWrites.clear();
    ASSERT_TRUE(fw_ParamSet(EE_ID_ADAPTATION, static_cast<uint16_t>(c.mode), 0));
    h.Advance(100);
    EXPECT_EQ(h.EeParam(EE_ID_END_ADAPTATION_DATE), c.endDate);
    EXPECT_EQ(h.EeParam(EE_ID_END_ADAPTATION_TIME), c.endTime);
    const LampTrace during = Watch(h, 1200);
    EXPECT_TRUE(during.Blinking("Evening"));
    if (c.mode == ADAPT_ILL_FISH) {
      EXPECT_TRUE(during.Blinking("Night"));
      EXPECT_TRUE(during.Blinking("Day"));
    } else {
      EXPECT_TRUE(during.Off("Night"));
    }
    // Shortly before and after the end.
    h.SetClock(At(2013, 3, c.endDay, c.endHour - 1, 59, 50));
    h.Advance(5000);
    EXPECT_EQ(h.EeParam(EE_ID_ADAPTATION), c.mode);
    h.Advance(10000);
    EXPECT_EQ(h.EeParam(EE_ID_ADAPTATION), ADAPT_OFF);
    const LampTrace after = Watch(h, 1200);
    for (const char *lamp : {"Night", "Morning", "Day", "Evening"}) {
      EXPECT_FALSE(after.Blinking(lamp)) << lamp;
    }
  }
}

// Any 16-bit sensor answer (and the bits above it, which the bus ignores) with keys
// pressed in every mode: the device keeps running and the mode LEDs always match the mode
// last reported.
TEST(HeaterE2E, FullRangeOfSensorAnswersAndRandomKeysKeepTheDeviceConsistent) {
  fwtest::FwHarness h(QuietConfig());
  std::mt19937 rng(11);
  const int answers[] = {0x7FFF,   0x8000,   0xFFFF,   0x0000,   0x12345678, -1,
                         0x00C7FF, Raw(200), Raw(199), Raw(340), 0x7F00,     0x80FF};
  int water = Raw(260);
  h.getter = [&](int request, int argument) {
    if (request == 10) return static_cast<int>(rng() & 3);
    if (argument != 2) return 0;
    return request == WATER ? water : answers[rng() % 12];
  };
  ASSERT_TRUE(PowerOnToAuto(h));
  int mode = MODE_AUTO;
  for (int round = 0; round < 40; ++round) {
    water = answers[round % 12];
    const int key = static_cast<int>(rng() % 13);
    if (key != 0) h.Press(key);
    h.Advance(READING_MS);
    const LampTrace t = Watch(h, 1100);
    if (LastInform(h, 0) >= 0) mode = LastInform(h, 0);
    SCOPED_TRACE(testing::Message() << "round " << round << " key " << key << " mode " << mode
                                    << " water raw " << water);
    switch (mode) {
      case MODE_AUTO:
        EXPECT_TRUE(t.Off("Pause"));
        EXPECT_TRUE(t.Off("Stop"));
        break;
      case MODE_STOP:
        EXPECT_TRUE(t.Off("Pause"));
        EXPECT_FALSE(t.Off("Stop"));
        break;
      case MODE_PAUSE:
        EXPECT_FALSE(t.Off("Pause"));
        EXPECT_TRUE(t.Off("Stop"));
        break;
      default: ADD_FAILURE() << "no mode reported";
    }
    for (const auto &e : h.informs) {
      if (e.code == 2) {
        EXPECT_EQ(e.value & 0xE000, 0) << "alarm bits 13..15 stay unused";
      }
    }
    h.ClearRecords();
  }
}

}  // namespace
}  // namespace e2e
