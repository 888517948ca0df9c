// The panel driving the real firmware end to end: in virtual time as the headless runner
// does, and with the firmware thread really running as the window does.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "PanelLayout.h"
#include "fwcore.h"
#include "host/testing.h"
#include "panel_fixture.h"

namespace {

using simtest::LogLine;
using simtest::PanelTest;

bool Has(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

// ---------------------------------------------------------------- virtual time

TEST_F(PanelTest, VirtualRunShowsTheDisplayAndLogsEepromTrafficBetweenLogOnAndLogOff) {
  MakePanel();
  Click(IDOK);
  RunFirmware(8000);
  const uint8_t *d = panel->Display().Digits();
  EXPECT_NE(d[0] | d[1] | d[2] | d[3], 0) << "the firmware showed something";
  EXPECT_GT(widgets.redraws, 500);
  Click(IDOK);
  const auto log = Log();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log.front().name, "LogON");
  EXPECT_EQ(log.back().name, "LogOFF");
  // "LogON" is written once the clock is set from the pickers: it and the lines after it
  // run from the pickers' 1 February 2013, 09:00.
  EXPECT_EQ(log.front().date, "2013.02.01");
  EXPECT_EQ(log.front().time.substr(0, 5), "09:00");
  EXPECT_EQ(log[1].date, "2013.02.01");
  EXPECT_EQ(log[1].time.substr(0, 5), "09:00");
  EXPECT_FALSE(LogOf("EERD").empty());
  EXPECT_FALSE(LogOf("EEWR").empty()) << "fresh EEPROM: the firmware writes its defaults";
  EXPECT_FALSE(LogOf("State").empty());
  for (const LogLine &l : log) EXPECT_FALSE(l.name.empty());
  // The firmware's writes and the panel's settings are both saved at power off.
  EXPECT_TRUE(Has(Config(), "[EEProm]"));
  EXPECT_EQ(UserValue("AquaTemp"), 250);
}

TEST_F(PanelTest, HeaterClickHoldsItsLevelFor200MsWhileTheFirmwareRuns) {
  MakePanel();
  Click(IDOK);
  int during = -1, after = -1;
  RunFirmware(6000, {{5000, [&] { Click(IDC_KEY_HEATER); }},
                     {5199, [&] { during = fwcore_GetADCValue(0); }},
                     {5201, [&] { after = fwcore_GetADCValue(0); }}});
  EXPECT_EQ(during, 777);
  EXPECT_EQ(after, 0);
}

// The typical event: in automatic mode one Heater click is one key event, which
// overrides the heater (pause mode) and toggles its lamp.
TEST_F(PanelTest, HeaterClickInAutomaticModePausesAndTogglesTheHeaterLamp) {
  MakePanel();
  Click(IDOK);
  int heaterBefore = -1, heaterAfter = -1;
  size_t statesBefore = 0;
  RunFirmware(16000, {{14000,
                       [&] {
                         heaterBefore = panel->HeaterLamp();
                         statesBefore = LogOf("State").size();
                         Click(IDC_KEY_HEATER);
                       }},
                      {15500, [&] { heaterAfter = panel->HeaterLamp(); }}});
  const auto states = LogOf("State");
  ASSERT_GT(states.size(), statesBefore);
  EXPECT_EQ(states[statesBefore].column1, "3");
  EXPECT_EQ(states.size(), statesBefore + 1) << "exactly one key event";
  EXPECT_NE(heaterBefore, heaterAfter);
  EXPECT_EQ(widgets.picture[IDC_LAMP_HEATER], heaterAfter ? PIC_YELLOW : PIC_OFF);
}

TEST_F(PanelTest, ClosingWhileRunningKeepsTheEepromWritesButNoLogOffOrSettings) {
  MakePanel();
  Click(IDOK);
  RunFirmware(5000);
  Click(IDCANCEL);
  EXPECT_EQ(widgets.endResult, IDCANCEL);
  DestroyPanel();
  EXPECT_TRUE(Has(Config(), "[EEProm]"));
  EXPECT_FALSE(Has(Config(), "[UserData]"));
  EXPECT_NE(Log().back().name, "LogOFF");
}

// The heater warms the water it measures: with Auto Temp on, the firmware's thermostat
// holds the water near its target instead of letting it climb 10 degrees above the air.
TEST_F(PanelTest, AutoTempWaterSettlesAtTheHeatersTarget) {
  MakePanel(std::string("[UserData]\nAutoTemp=1\nAquaTemp=230\nAirTemp=230\nTimeScale=1000\n"));
  Click(IDOK);
  int highest = 0;
  RunFirmware(60000);
  for (const auto &l : LogOf("AquaT")) {
    uint16_t tenths = 0, unused = 0;
    ASSERT_TRUE(ReadLogColumns(LOG_AQUA_T, l.column1, l.column2, tenths, unused)) << l.column1;
    highest = std::max<int>(highest, tenths);
  }
  const int water = widgets.trackbar[IDC_AQUA_TEMP].pos;
  EXPECT_GE(water, 250);
  EXPECT_LE(water, 275);
  EXPECT_LT(highest, 280);
  EXPECT_FALSE(LogOf("Heater").empty());
}

// ---------------------------------------------------------------- firmware thread

// Feeds the tick as the window's timer does, for about ms of real time.
void RunTimers(vhost::VirtualHost &host, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    host.AdvanceTo(host.Now() + 15);
  }
}

TEST_F(PanelTest, ThreadedPowerOnAndOffLogsFromBothThreadsAndSavesSettings) {
  MakePanel(std::nullopt, false);
  Click(IDOK);
  EXPECT_FALSE(UserValue("AquaTemp"));
  RunTimers(host, 1500);
  Click(IDOK);
  const auto log = Log();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log.front().name, "LogON");
  EXPECT_EQ(log.back().name, "LogOFF");
  for (const LogLine &l : log) {
    ASSERT_EQ(l.date.size(), 10u);
    ASSERT_EQ(l.time.size(), 8u);
    ASSERT_FALSE(l.name.empty());
  }
  EXPECT_FALSE(LogOf("EERD").empty());
  EXPECT_EQ(UserValue("AquaTemp"), 250);
  EXPECT_EQ(UserValue("TimeScale"), 1);
}

TEST_F(PanelTest, ThreadedCloseStopsTheFirmwareBeforeThePanelGoes) {
  MakePanel(std::nullopt, false);
  Click(IDOK);
  RunTimers(host, 300);
  Click(IDCANCEL);
  DestroyPanel();
  // No callback may reach the destroyed panel.
  for (int i = 0; i < 100; ++i) fwcore_Timer1_ISR();
  fwcore_SetPortByte(2, 0x08, 1);
  EXPECT_NE(Log().back().name, "LogOFF");
  EXPECT_FALSE(UserValue("AquaTemp"));
}

}  // namespace
