// End to end: the parameter store's power-up over a configuration file without an
// EEPROM, the EEPROM byte names and the save at power-off.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "fw_harness.h"

namespace {

constexpr int PARAM_BYTES = 194;
constexpr int ALARM_CODE = 74;
constexpr int ALARM_DEFAULTS_BIT = 12;

// A few of the default bytes the factory reset writes, low byte first.
struct DefaultByte {
  int address;
  int value;
};
const DefaultByte DefaultBytes[] = {
    {0, 5},      {1, 0},       // EE_ID_EE_VERSION
    {2, 0xD2},   {3, 0x73},    // EE_ID_OPTIONS
    {6, 0x1E},   {7, 0x07},    // EE_ID_MORNING_TIME 07:30
    {36, 0x17},  {37, 0x32},   // EE_ID_USER_DATE 2013-02-23, below its own minimum
    {192, 0x00}, {193, 0x00},  // EE_ID_SERVICE_CHANGE_FILTER_3_DATE, no date
};

TEST(PowerUpE2E, EmptyEepromResetsEveryParameterRaisesAlarm12AndSavesAllKeys) {
  fwtest::FwHarness h("[UserData]\nSpeed=1\n");
  h.PowerOn(100);

  // The version stamp's own repair, then all 194 parameter bytes in address order.
  ASSERT_GE(h.eeWrites.size(), 2u + PARAM_BYTES);
  EXPECT_EQ(h.eeWrites[0].address, 0);
  EXPECT_EQ(h.eeWrites[0].value, 5);
  EXPECT_EQ(h.eeWrites[1].address, 1);
  EXPECT_EQ(h.eeWrites[1].value, 0);
  for (int a = 0; a < PARAM_BYTES; ++a) EXPECT_EQ(h.eeWrites[2 + a].address, a);
  for (const DefaultByte &d : DefaultBytes) {
    SCOPED_TRACE(d.address);
    EXPECT_EQ(h.eeWrites[2 + d.address].value, d.value);
  }
  EXPECT_EQ(fwcore_GetEeWriteCounter(), static_cast<int>(h.eeWrites.size()));

  EXPECT_TRUE((h.EeParam(ALARM_CODE) >> ALARM_DEFAULTS_BIT) & 1);
  bool reported = false;
  for (const fwtest::InformEvent &e : h.informs) {
    if (e.code == 2 && ((e.value >> ALARM_DEFAULTS_BIT) & 1)) reported = true;
  }
  EXPECT_TRUE(reported);

  EXPECT_STREQ(fwcore_GetEeName(6), "EE_ID_MORNING_TIME");
  EXPECT_STREQ(fwcore_GetEeName(7), "EE_ID_MORNING_TIME");
  EXPECT_STREQ(fwcore_GetEeName(193), "EE_ID_SERVICE_CHANGE_FILTER_3_DATE");
  EXPECT_STREQ(fwcore_GetEeName(194), "Addr194");
  EXPECT_STREQ(fwcore_GetEeName(200), "Addr200");

  h.PowerOff();
  const std::string config = h.ReadConfig();
  std::set<int> keys;
  const std::regex key(R"((^|\n)Addr(\d+)=(\d+))");
  for (auto it = std::sregex_iterator(config.begin(), config.end(), key);
       it != std::sregex_iterator(); ++it) {
    keys.insert(std::stoi((*it)[2]));
  }
  EXPECT_EQ(keys.size(), 256u);
  EXPECT_NE(config.find("Addr0=5"), std::string::npos);
  EXPECT_NE(config.find("Addr6=30"), std::string::npos);
  EXPECT_NE(config.find("Addr255=255"), std::string::npos);
}

TEST(PowerUpE2E, SavedDefaultsLoadWithoutAResetOnTheNextPowerUp) {
  std::string saved;
  {
    fwtest::FwHarness first("[UserData]\nSpeed=1\n");
    first.PowerOn(100);
    first.PowerOff();
    saved = first.ReadConfig();
  }
  fwtest::FwHarness h(saved);
  h.PowerOn(100);
  ASSERT_STREQ(fwcore_GetEeName(6), "EE_ID_MORNING_TIME");  // the load ran
  // No reset: the version stamp is not rewritten, and alarm 12 is dropped.
  for (const fwtest::EeEvent &w : h.eeWrites) EXPECT_GT(w.address, 1);
  EXPECT_LT(h.eeWrites.size(), static_cast<size_t>(PARAM_BYTES));
  EXPECT_FALSE((h.EeParam(ALARM_CODE) >> ALARM_DEFAULTS_BIT) & 1);
}

}  // namespace
