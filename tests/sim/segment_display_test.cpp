// The seven-segment display: its setup rules and the strokes it draws.
#include <gtest/gtest.h>

#include "CSegmentDisplay.h"
#include "recording_widgets.h"

namespace {

using simtest::RecordingSurface;

// Checks the display by its stored state and by the strokes it draws on a recording surface, so no
// window is needed. Setup has to succeed before a digit can be set or anything drawn, and Draw
// then emits eight strokes per digit, lit or not. The tests can therefore find a stroke by its
// index: the digit times eight plus the segment's place in the order.
constexpr uint32_t LIT_COLOUR = Rgb(0, 128, 0);
constexpr uint32_t UNLIT_COLOUR = Rgb(208, 208, 208);

TEST(SegmentDisplay, SetupAcceptsOneToEightDigitsAndKeepsStateOtherwise) {
  CSegmentDisplay d;
  EXPECT_EQ(d.Count(), 0);
  EXPECT_EQ(d.Scale(), 1);
  ASSERT_TRUE(d.Setup(18, 28, 6, 4, LIT_COLOUR, UNLIT_COLOUR, 5));
  ASSERT_TRUE(d.SetDigit(3, 0x7B));
  // The rejected calls pass a position and scale unlike the stored ones, so a partial update would
  // show.
  for (int bad : {0, 9, -1}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(d.Setup(1, 2, 3, bad, 0, 0, 1));
    EXPECT_EQ(d.X(), 18);
    EXPECT_EQ(d.Y(), 28);
    EXPECT_EQ(d.Scale(), 6);
    EXPECT_EQ(d.Count(), 4);
    EXPECT_EQ(d.Digit(3), 0x7B);
    EXPECT_EQ(d.LitPen(), (Pen{5, LIT_COLOUR}));
    EXPECT_EQ(d.UnlitPen(), (Pen{10, UNLIT_COLOUR}));
  }
  // A new setup clears every digit.
  ASSERT_TRUE(d.Setup(0, 0, 1, 8, LIT_COLOUR, UNLIT_COLOUR, 1));
  // Digit 3 held 0x7B and is still within the new count of 8, so the 0 comes from the clearing.
  EXPECT_EQ(d.Digit(3), 0);
}

TEST(SegmentDisplay, SetDigitAcceptsOnlyPositionsBelowTheCount) {
  CSegmentDisplay d;
  EXPECT_FALSE(d.SetDigit(0, 1));  // no digits before setup
  ASSERT_TRUE(d.Setup(0, 0, 6, 4, LIT_COLOUR, UNLIT_COLOUR, 5));
  EXPECT_FALSE(d.SetDigit(-1, 1));
  EXPECT_FALSE(d.SetDigit(4, 1));
  EXPECT_TRUE(d.SetDigit(0, 0x11));
  EXPECT_TRUE(d.SetDigit(3, 0x22));
  EXPECT_EQ(d.Digit(0), 0x11);
  EXPECT_EQ(d.Digit(3), 0x22);
}

TEST(SegmentDisplay, DrawFailsBeforeSetup) {
  CSegmentDisplay d;
  RecordingSurface s;
  EXPECT_FALSE(d.Draw(s));
  EXPECT_TRUE(s.strokes.empty());
}

// Each segment bit lights exactly its own stroke, in the order a b c d e f g point.
TEST(SegmentDisplay, EachSegmentBitLightsItsStrokeAtTheGrid) {
  struct Case {
    const char *name;
    uint8_t mask;
    int order;
    int x0, y0, x1, y1;  // grid units
  };
  // The mask bits do not follow the drawing order: a is 0x08 but is drawn first. The point starts
  // and ends at 5,9, so it is a stroke without length.
  const Case cases[] = {
      {"a", 0x08, 0, 1, 0, 3, 0}, {"b", 0x20, 1, 4, 1, 4, 3},     {"c", 0x40, 2, 4, 5, 4, 7},
      {"d", 0x02, 3, 1, 8, 3, 8}, {"e", 0x01, 4, 0, 5, 0, 7},     {"f", 0x10, 5, 0, 1, 0, 3},
      {"g", 0x80, 6, 1, 4, 3, 4}, {"point", 0x04, 7, 5, 9, 5, 9},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    CSegmentDisplay d;
    ASSERT_TRUE(d.Setup(18, 28, 6, 2, LIT_COLOUR, UNLIT_COLOUR, 5));
    ASSERT_TRUE(d.SetDigit(1, c.mask));
    RecordingSurface s;
    ASSERT_TRUE(d.Draw(s));
    ASSERT_EQ(s.strokes.size(), 16u);
    for (int i = 0; i < 16; ++i) {
      // Digit 0 was never set, so strokes 0 to 7 stay unlit; for g in digit 1 the lit one is 8 + 6
      // = 14.
      const bool lit = i == 8 + c.order;
      EXPECT_EQ(s.strokes[i].pen, lit ? (Pen{5, LIT_COLOUR}) : (Pen{10, UNLIT_COLOUR}))
          << "stroke " << i;
    }
    // Digit 1 starts one pitch (6 units of 6 pixels) right of digit 0.
    const auto &st = s.strokes[8 + c.order];
    // For b the start is x = 18 + 36 + 4 * 6 = 78 and y = 28 + 1 * 6 = 34.
    EXPECT_EQ(st.x0, 18 + 36 + c.x0 * 6);
    EXPECT_EQ(st.y0, 28 + c.y0 * 6);
    EXPECT_EQ(st.x1, 18 + 36 + c.x1 * 6);
    EXPECT_EQ(st.y1, 28 + c.y1 * 6);
  }
}

TEST(SegmentDisplay, FullByteDrawsEverythingLitAndZeroEverythingUnlit) {
  CSegmentDisplay d;
  ASSERT_TRUE(d.Setup(0, 0, 6, 4, LIT_COLOUR, UNLIT_COLOUR, 5));
  d.SetDigit(0, 0xFF);
  RecordingSurface s;
  ASSERT_TRUE(d.Draw(s));
  ASSERT_EQ(s.strokes.size(), 32u);
  for (int i = 0; i < 32; ++i)
    EXPECT_EQ(s.strokes[i].pen.colour, i < 8 ? LIT_COLOUR : UNLIT_COLOUR) << i;
}

}  // namespace
