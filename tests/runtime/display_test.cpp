// display_test.cpp - the multiplexed display bus: select order and the wire protocol,
// digit and point blinking, the buffer routines and the two LED groups with their
// flashers.
#include <vector>

#include "runtime/fw_testing.h"
#include "runtime_fixture.h"

namespace rttest {
namespace {

class DisplayTest : public RuntimeTest {};

// Port 2 bit of each position's select pin.
constexpr int SELECT_BIT[DISPLAY_POSITIONS] = {0x10, 0x20, 0x40, 0x80, 0x08, 0x01};

TEST_F(DisplayTest, ClearedDisplayRaisesTheSelectPinsInPositionOrderOneAtATime) {
  fw_DisplayClear();
  ClearRecords();
  for (int i = 0; i < DISPLAY_POSITIONS; ++i) fw_DisplayMux();

  // The first step only raises digit 0's pin (it was low already); each later step
  // lowers the previous pin and then raises its own.
  std::vector<PortWrite> expected = {{2, 0x10, 0x10, 0}};
  for (int p = 1; p < DISPLAY_POSITIONS; ++p) {
    expected.push_back({2, 0x00, SELECT_BIT[p - 1], 0});
    expected.push_back({2, SELECT_BIT[p], SELECT_BIT[p], 0});
  }
  ASSERT_EQ(ports.size(), expected.size());  // port 1 stays 0: no notification at all
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ports[i].port, expected[i].port);
    EXPECT_EQ(ports[i].value, expected[i].value);
    EXPECT_EQ(ports[i].mask, expected[i].mask);
    EXPECT_EQ(ports[i].port1, 0);
  }
}

TEST_F(DisplayTest, EachPositionsByteIsOnPort1BeforeItsSelectPinRises) {
  const uint8_t bytes[DISPLAY_POSITIONS] = {0x7B, 0x60, 0xAB, 0xEA, 0x81, 0x18};
  for (uint8_t p = 0; p < DISPLAY_POSITIONS; ++p) fw_DisplaySetPos(p, bytes[p]);

  const std::vector<Latch> latches = Mux(2 * DISPLAY_POSITIONS);

  ASSERT_EQ(latches.size(), 2u * DISPLAY_POSITIONS);
  for (size_t i = 0; i < latches.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(latches[i].position, static_cast<int>(i % DISPLAY_POSITIONS));
    EXPECT_EQ(latches[i].value, bytes[i % DISPLAY_POSITIONS]);
  }
  // Never two select pins high at once.
  for (const PortWrite &w : WritesOf(2)) {
    SCOPED_TRACE(w.value);
    EXPECT_TRUE(w.value == 0 || (w.value & (w.value - 1)) == 0);
  }
}

// Digit blinking has a 600-step period (300 dark), point blinking 400 (200 dark); both
// phases start lit. Each row gives the byte of position 1 in the four combinations.
TEST_F(DisplayTest, BlinkMaskAndDotWordShapePosition1OverBothBlinkPeriods) {
  struct Case {
    const char *name;
    uint8_t blink;
    uint16_t dots;
    // digit lit / point lit, digit lit / point dark, digit dark / point lit, both dark
    uint8_t expected[4];
  };
  const Case cases[] = {
      {"steady digit", 0x00, 0x0000, {0x60, 0x60, 0x60, 0x60}},
      {"blinking digit", 0x02, 0x0000, {0x60, 0x60, 0x00, 0x00}},
      {"lit point", 0x00, 0x0002, {0x64, 0x64, 0x64, 0x64}},
      {"blinking point without its lit bit", 0x00, 0x0200, {0x64, 0x60, 0x64, 0x60}},
      {"lit and blinking point", 0x00, 0x0202, {0x64, 0x60, 0x64, 0x60}},
      {"darkened digit keeps its point", 0x02, 0x0002, {0x64, 0x64, 0x04, 0x04}},
      {"blinking digit and point", 0x02, 0x0202, {0x64, 0x60, 0x04, 0x00}},
      {"bits of other positions", 0x3D, 0xFDFD, {0x60, 0x60, 0x60, 0x60}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fw_RuntimeResetForTest();
    fw_DisplaySet(0, 0x60, 0, 0, c.blink, c.dots);
    ClearRecords();
    for (int step = 1; step <= 1200; ++step) {
      fw_DisplayMux();
      if ((step - 1) % DISPLAY_POSITIONS != 1) continue;
      const bool digitLit = (step / 300) % 2 == 0;
      const bool pointLit = (step / 200) % 2 == 0;
      const int expected = c.expected[(digitLit ? 0 : 2) + (pointLit ? 0 : 1)];
      ASSERT_EQ(fwcore_GetPortByte(1), expected) << "step " << step;
    }
  }
}

TEST_F(DisplayTest, DisplaySetReplacesDigitsBlinkAndDotsButNotTheLamps) {
  fw_DisplaySetPos(POS_GROUP_A, 0xA5);
  fw_DisplaySetPos(POS_GROUP_B, 0x5A);
  fw_DisplaySet(1, 2, 3, 4, 0x0F, 0x0F0F);
  fw_DisplaySet(5, 6, 7, 8, 0x01, 0x0100);

  const uint8_t expected[DISPLAY_POSITIONS] = {5, 6, 7, 8, 0xA5, 0x5A};
  for (int p = 0; p < DISPLAY_POSITIONS; ++p) EXPECT_EQ(Display.buffer[p].load(), expected[p]);
  EXPECT_EQ(Display.blinkMask.load(), 0x01);
  EXPECT_EQ(fw_DisplayGetDots(), 0x0100);

  fw_DisplaySetDots(0x0002);
  fw_DisplaySetBlink(0x04);
  EXPECT_EQ(fw_DisplayGetDots(), 0x0002);
  EXPECT_EQ(Display.blinkMask.load(), 0x04);
  EXPECT_EQ(Display.buffer[0].load(), 5);

  fw_DisplayClear();
  for (int p = 0; p < DISPLAY_POSITIONS; ++p) EXPECT_EQ(Display.buffer[p].load(), 0);
  EXPECT_EQ(Display.blinkMask.load(), 0);
  EXPECT_EQ(fw_DisplayGetDots(), 0);
}

TEST_F(DisplayTest, SetPosBeyondTheSixPositionsChangesNothing) {
  fw_DisplaySetPos(DISPLAY_POSITIONS, 0xFF);
  fw_DisplaySetPos(255, 0xFF);
  for (int p = 0; p < DISPLAY_POSITIONS; ++p) EXPECT_EQ(Display.buffer[p].load(), 0);
  EXPECT_EQ(Display.blinkMask.load(), 0);
  EXPECT_EQ(fw_DisplayGetDots(), 0);
}

// Group B: blinking LEDs that are on and those that are off swap every five flasher
// steps (500 ms); steady bits stay.
TEST_F(DisplayTest, GroupBBlinkingLedsAlternateEveryFiveFlasherSteps) {
  fw_InitIndicators();
  EXPECT_EQ(Display.buffer[POS_GROUP_B].load(), 0);
  fw_SetIndicatorsB(0x81, 0x03);
  EXPECT_EQ(Display.buffer[POS_GROUP_B].load(), 0x81);

  // The countdown holds 1 at load, so the first flasher step swaps at once.
  std::vector<int> shown;
  for (int step = 0; step < 20; ++step) {
    fw_FlasherTick();
    fw_SetIndicatorsB(0x81, 0x03);
    shown.push_back(Display.buffer[POS_GROUP_B].load());
  }
  for (int step = 0; step < 20; ++step) {
    SCOPED_TRACE(step);
    EXPECT_EQ(shown[step], (step / 5) % 2 == 0 ? 0x82 : 0x81);
  }
}

// Group A: a blinking lit LED goes dark for one flasher step in 31, a blinking dark LED
// lights for one step in 31, the two at different moments.
TEST_F(DisplayTest, GroupAFlashersDarkenAndLightForOneStepInThirtyOne) {
  fw_InitIndicators();
  std::vector<int> darkSteps;
  std::vector<int> flashSteps;
  for (int step = 1; step <= 93; ++step) {
    fw_FlasherTick();
    fw_SetIndicatorsA(0x81, 0x03);  // bit 7 steady, bit 0 blinking lit, bit 1 blinking dark
    const int shown = Display.buffer[POS_GROUP_A].load();
    ASSERT_EQ(shown & 0x80, 0x80);
    ASSERT_EQ(shown & 0x7C, 0);
    if ((shown & 0x01) == 0) darkSteps.push_back(step);
    if ((shown & 0x02) != 0) flashSteps.push_back(step);
  }
  EXPECT_EQ(darkSteps, (std::vector<int>{1, 32, 63}));
  EXPECT_EQ(flashSteps, (std::vector<int>{10, 41, 72}));
}

TEST_F(DisplayTest, InitIndicatorsRestartsThePhasesAndDarkensBothGroups) {
  fw_DisplaySetPos(POS_GROUP_A, 0xFF);
  fw_DisplaySetPos(POS_GROUP_B, 0xFF);
  for (int i = 0; i < 7; ++i) fw_FlasherTick();
  fw_InitIndicators();
  EXPECT_EQ(Display.buffer[POS_GROUP_A].load(), 0);
  EXPECT_EQ(Display.buffer[POS_GROUP_B].load(), 0);
  fw_SetIndicatorsA(0x01, 0x03);
  fw_SetIndicatorsB(0x01, 0x03);
  EXPECT_EQ(Display.buffer[POS_GROUP_A].load(), 0x01);
  EXPECT_EQ(Display.buffer[POS_GROUP_B].load(), 0x01);
}

}  // namespace
}  // namespace rttest
