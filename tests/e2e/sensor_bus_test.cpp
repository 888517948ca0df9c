// End to end: the temperature sensor bus as the host sees it, through the getter and the
// EEPROM traffic.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "fw_harness.h"

namespace {

// Each parameter takes two bytes, so word 84 starts at byte 168 and the eight address words cover
// bytes 168 to 183.
constexpr int FIRST_ADDR_BYTE = 2 * 84;  // EE_ID_TEMP_SENSOR_1_ADDR
constexpr int ADDR_BYTES = 16;           // eight address words
// Two version-stamp writes, then all 194 parameter bytes. That pass also writes the address bytes,
// so counting must start after it or each would show one write too many.
constexpr size_t RESET_WRITES = 2 + 194;

bool IsAddressByte(int address) {
  return address >= FIRST_ADDR_BYTE && address < FIRST_ADDR_BYTE + ADDR_BYTES;
}

TEST(SensorBusE2E, FirstScanTeachesBothPositionsOnceAndLaterScansWriteNothing) {
  fwtest::FwHarness h;
  h.PowerOn(10000);
  ASSERT_GT(h.eeWrites.size(), RESET_WRITES);
  std::map<int, int> writes;
  for (size_t i = RESET_WRITES; i < h.eeWrites.size(); ++i) {
    if (IsAddressByte(h.eeWrites[i].address)) ++writes[h.eeWrites[i].address];
  }
  // The map holds only addresses that were written, so a size of 16 means no address byte was
  // missed.
  EXPECT_EQ(writes.size(), static_cast<size_t>(ADDR_BYTES));
  for (const auto &[address, count] : writes) {
    SCOPED_TRACE(address);
    EXPECT_EQ(count, 1);
  }
  // Position 0 (address 1, 1, 1, 1) went to slot 1, position 1 (2, 2, 2, 2) to slot 0.
  for (int j = 0; j < 4; ++j) {
    // Slot 0 is words 84 to 87, slot 1 words 88 to 91.
    EXPECT_EQ(h.EeParam(84 + j), 2);
    EXPECT_EQ(h.EeParam(88 + j), 1);
  }

  h.ClearRecords();
  h.Advance(20000);
  for (const fwtest::EeEvent &w : h.eeWrites) EXPECT_FALSE(IsAddressByte(w.address));
}

TEST(SensorBusE2E, EachPositionIsReadAbout800MsAfterItsConversionStarts) {
  fwtest::FwHarness h;
  h.PowerOn(15000);
  for (int position = 0; position < 2; ++position) {
    SCOPED_TRACE(position);
    std::vector<fwtest::GetterEvent> calls;
    for (const fwtest::GetterEvent &g : h.getterCalls) {
      if (g.request == position) calls.push_back(g);
    }
    ASSERT_GE(calls.size(), 6u);
    // Calls pair up as start (argument 1) and read (argument 2); a last start still waiting for
    // its read is left out.
    for (size_t i = 0; i + 1 < calls.size(); i += 2) {
      SCOPED_TRACE(i);
      EXPECT_EQ(calls[i].argument, 1);
      EXPECT_EQ(calls[i + 1].argument, 2);
      const int64_t conversion = calls[i + 1].ms - calls[i].ms;
      EXPECT_GE(conversion, 700);
      EXPECT_LE(conversion, 900);
      if (i + 2 < calls.size()) {
        const int64_t period = calls[i + 2].ms - calls[i].ms;
        EXPECT_GE(period, 2100);
        EXPECT_LE(period, 2300);
      }
    }
  }
  // The two positions take turns.
  std::vector<int> order;
  for (const fwtest::GetterEvent &g : h.getterCalls) {
    // Counting starts only gives one entry per conversion, so the expected order is 0, 1, 0, 1,
    // beginning with position 0.
    if (g.request <= 1 && g.argument == 1) order.push_back(g.request);
  }
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], static_cast<int>(i % 2));
}

}  // namespace
