// Temperature sensor bus: conversion of the raw readings, the pacing of the bus requests,
// teaching and matching of sensor addresses, and the sensor inputs request.
#include <climits>

#include "control/control.h"
#include "data_fixture.h"
#include "fwcore.h"
#include "runtime/fw_testing.h"

namespace datatest {
namespace {

constexpr int MAX_PASSES_PER_STEP = 5;
// 100 ms steps from a bus reset through the reading of both positions.
constexpr int SCAN = 30;

class TempBusTest : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    Load(DefaultImage());
    fw_ParamLoadAll();
    ClearRecords();
    getter = [this](int request, int argument) -> int {
      if (argument == 2 && (request == 0 || request == 1)) return raw[request];
      if (request == 10) return inputs;
      return 0;
    };
    fw_TempBusInit();
  }

  // One 100 ms step of the tick followed by a few main-loop passes; records the step
  // number of each bus request.
  void RunSteps(int steps) {
    for (int i = 0; i < steps; ++i) {
      ++step;
      fw_TempBusDelayTick();
      for (int p = 0; p < MAX_PASSES_PER_STEP; ++p) {
        const size_t before = requests.size();
        fw_TempBusStep();
        if (requests.size() != before) requestSteps.push_back(step);
      }
    }
  }

  uint16_t Addr(int param) const { return ParamMirror[param]; }
  void TeachSlot(int slot, uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    const int first = EE_ID_TEMP_SENSOR_1_ADDR + 4 * slot;
    ParamMirror[first] = a;
    ParamMirror[first + 1] = b;
    ParamMirror[first + 2] = c;
    ParamMirror[first + 3] = d;
  }

  int raw[2] = {0x1A80, 0x1700};
  int inputs = 0;
  int step = 0;
  std::vector<int> requestSteps;
};

TEST(TempConvert, RawReadingsGiveTenthsTruncatedTowardZero) {
  struct Case {
    const char *name;
    uint16_t raw;
    TempTenths tenths;
  };
  const Case cases[] = {
      {"26.5", 0x1A80, 265},
      {"25.0", 0x1900, 250},
      {"25.996 truncated", 0x19FF, 259},
      {"zero", 0x0000, 0},
      {"-0.5", 0xFF80, -5},
      {"-1.5", 0xFE80, -15},
      {"-1.0", 0xFF00, -10},
      {"-0.25 truncated toward zero", 0xFFC0, -2},
      {"-1.25 truncated toward zero", 0xFEC0, -12},
      {"-1/256", 0xFFFF, 0},
      {"most positive", 0x7FFF, 1279},
      {"most negative", 0x8000, -1280},
  };
  fw_DataResetForTest();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fw_TempConvert(c.raw, 1);
    EXPECT_EQ(TempBus.slots[1].temp, c.tenths);
  }
  // A slot number beyond the two slots changes nothing.
  fw_TempConvert(0x1A80, TEMP_SLOT_COUNT);
  EXPECT_EQ(TempBus.slots[0].temp, 0);
}

TEST_F(TempBusTest, BothSlotsReadZeroUntilTheFirstReading) {
  raw[0] = raw[1] = 0x1A80;
  RunSteps(11);  // search and conversion request of position 0, no reading yet
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(fw_TempOfSlot(0), 0);
  EXPECT_EQ(fw_TempOfSlot(1), 0);
  EXPECT_EQ(fw_TempOfSlot(7), 0);
}

TEST_F(TempBusTest, RequestsArePacedConvertThenReadPerPosition) {
  RunSteps(60);
  ASSERT_GE(requests.size(), 6u);
  const Request expected[] = {{0, 1}, {0, 2}, {1, 1}, {1, 2}, {0, 1}, {0, 2}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(requests[i].request, expected[i].request);
    EXPECT_EQ(requests[i].argument, expected[i].argument);
  }
  // One second to the first search, 0.1 s to the conversion, 0.8 s for it, 0.2 s after
  // the reading before the next search.
  EXPECT_EQ(requestSteps[0], 11);
  EXPECT_EQ(requestSteps[1], 19);
  EXPECT_EQ(requestSteps[2], 22);
  EXPECT_EQ(requestSteps[3], 30);
  EXPECT_EQ(requestSteps[4], 33);
  // Each position comes round every 2.2 s.
  EXPECT_EQ(requestSteps[4] - requestSteps[0], 22);
}

TEST_F(TempBusTest, NothingHappensWithoutTheTick) {
  for (int i = 0; i < 1000; ++i) fw_TempBusStep();
  EXPECT_TRUE(requests.empty());
}

TEST_F(TempBusTest, FirstScanTeachesPosition0ToSlot1AndPosition1ToSlot0Once) {
  RunSteps(SCAN);
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(Addr(EE_ID_TEMP_SENSOR_1_ADDR + j), 2);
    EXPECT_EQ(Addr(EE_ID_TEMP_SENSOR_2_ADDR + j), 1);
  }
  // The eight words, slot 1 first since position 0 came first.
  std::vector<int> expected;
  for (int a = 2 * EE_ID_TEMP_SENSOR_2_ADDR; a <= 2 * EE_ID_TEMP_SENSOR_2_ADDR_3 + 1; ++a)
    expected.push_back(a);
  for (int a = 2 * EE_ID_TEMP_SENSOR_1_ADDR; a <= 2 * EE_ID_TEMP_SENSOR_1_ADDR_3 + 1; ++a)
    expected.push_back(a);
  EXPECT_EQ(WriteAddresses(), expected);
  EXPECT_EQ(fw_TempOfSlot(1), 265);
  EXPECT_EQ(fw_TempOfSlot(0), 230);

  writes.clear();
  RunSteps(10 * 22);  // ten more scans match without writing
  EXPECT_TRUE(writes.empty());
  EXPECT_EQ(fw_TempOfSlot(1), 265);
}

TEST_F(TempBusTest, DefaultOptionsTakeWaterFromPosition1AndAirFromPosition0) {
  ASSERT_TRUE(fw_ParamBit(EE_ID_OPTIONS, 1));
  RunSteps(SCAN);
  EXPECT_EQ(fw_WaterTemp(), 230);
  EXPECT_EQ(fw_AirTemp(), 265);
}

TEST_F(TempBusTest, KnownSensorsKeepTheirSlotsWithoutWrites) {
  TeachSlot(0, 1, 1, 1, 1);
  TeachSlot(1, 2, 2, 2, 2);
  RunSteps(SCAN);
  EXPECT_TRUE(writes.empty());
  EXPECT_EQ(fw_TempOfSlot(0), 265);
  EXPECT_EQ(fw_TempOfSlot(1), 230);
}

TEST_F(TempBusTest, AddressDifferingInOneWordIsNotMatchedAndGetsOverwritten) {
  TeachSlot(0, 2, 2, 2, 3);
  TeachSlot(1, 1, 1, 1, 1);
  RunSteps(SCAN);
  EXPECT_EQ(Addr(EE_ID_TEMP_SENSOR_1_ADDR_3), 2);
  // Only the word that differs changes its stored value.
  EXPECT_EQ(WriteAddresses(),
            (std::vector<int>{2 * EE_ID_TEMP_SENSOR_1_ADDR_3, 2 * EE_ID_TEMP_SENSOR_1_ADDR_3 + 1}));
  EXPECT_EQ(fw_TempOfSlot(0), 230);
}

TEST_F(TempBusTest, ResetForgetsTheReadingsButNotTheAddresses) {
  RunSteps(SCAN);
  ASSERT_EQ(fw_TempOfSlot(1), 265);
  fw_TempBusInit();
  EXPECT_EQ(fw_TempOfSlot(0), 0);
  EXPECT_EQ(fw_TempOfSlot(1), 0);
  writes.clear();
  RunSteps(SCAN);
  EXPECT_TRUE(writes.empty());
  EXPECT_EQ(fw_TempOfSlot(1), 265);
}

TEST_F(TempBusTest, AnyGetterAnswerConvertsFromItsLow16Bits) {
  struct Case {
    const char *name;
    int answer;
    TempTenths tenths;
  };
  const Case cases[] = {
      {"0 (no sensor)", 0, 0},
      {"negative int", -384, -15},
      {"above 16 bits", 0x31A80, 265},
      {"above 16 bits, negative low half", 0x7FFFFF80, -5},
      {"most negative int", INT_MIN, 0},
      {"most positive int", INT_MAX, 0},
      {"-1", -1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fw_TempBusInit();
    raw[0] = c.answer;
    RunSteps(19);  // through the first reading of position 0
    EXPECT_EQ(fw_TempOfSlot(TempBus.slot), c.tenths);
  }
}

TEST_F(TempBusTest, WithoutGetterEveryReadingIsZero) {
  fwcore_SetupGetter(nullptr, 0);
  RunSteps(44);
  EXPECT_EQ(fw_TempOfSlot(0), 0);
  EXPECT_EQ(fw_TempOfSlot(1), 0);
  EXPECT_EQ(fw_SensorInputs(), 0);
}

TEST_F(TempBusTest, SensorInputsAreRequest10WithArgument0) {
  inputs = 2;
  EXPECT_EQ(fw_SensorInputs(), 2);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].request, 10);
  EXPECT_EQ(requests[0].argument, 0);
}

TEST_F(TempBusTest, DelayTickStopsAtZero) {
  for (int i = 0; i < 20; ++i) fw_TempBusDelayTick();
  EXPECT_EQ(TempBus.delay.load(), 0);
}

}  // namespace
}  // namespace datatest
