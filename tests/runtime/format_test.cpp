// format_test.cpp - the glyph table and the routines that put temperatures, times, dates,
// numbers and labels on the four digits, including values beyond their ranges.
#include <string>

#include "DeviceFace.h"
#include "runtime_fixture.h"

namespace rttest {
namespace {

class FormatTest : public RuntimeTest {};

std::string DigitsText() {
  uint8_t digits[4];
  for (int i = 0; i < 4; ++i) digits[i] = Display.buffer[i].load();
  return face::TextOf(digits);
}

TEST_F(FormatTest, GlyphTableHoldsTheDevicePictures) {
  // Glyph codes in order: digits, lower-case letters, capitals, signs ('^' the upper mark).
  const std::string chars = "0123456789bcdhnoqrtuACEFGHIJLOPSUVXYZ-_ ?^[]";
  ASSERT_EQ(chars.size(), static_cast<size_t>(GLYPH_COUNT));
  for (int code = 0; code < GLYPH_COUNT; ++code) {
    SCOPED_TRACE(chars.substr(code, 1));
    EXPECT_EQ(GlyphTable[code], face::SegmentsOf(chars[code]));
  }
}

// Each routine writes the four digits as glyph pictures (never a point bit in them), the
// blink mask and the dot word, and leaves the two lamp positions alone. Shared pictures
// read back as their digit: S as 5, O as 0.
TEST_F(FormatTest, FormattingRoutinesShowTheirValues) {
  struct Case {
    const char *name;
    void (*show)();
    const char *text;
    uint8_t blink;
    uint16_t dots;
  };
  static const uint8_t LABEL[4] = {28, 26, 24, 13};  // "LIGh"
  static const uint8_t BEYOND_TABLE[4] = {1, 44, 200, 2};
  const Case cases[] = {
      // Temperatures: dd.d and the upper mark above zero, glyph c below.
      {"temp 25.3", [] { fw_ShowTemp(253); }, "253^", 0, 0x0002},
      {"temp 0.5", [] { fw_ShowTemp(5); }, " 05^", 0, 0x0002},
      {"temp 0.0", [] { fw_ShowTemp(0); }, " 00^", 0, 0x0002},
      {"temp -0.1", [] { fw_ShowTemp(-1); }, " 01c", 0, 0x0002},
      {"temp -5.3", [] { fw_ShowTemp(-53); }, " 53c", 0, 0x0002},
      {"temp 10.0 keeps its inner zero", [] { fw_ShowTemp(100); }, "100^", 0, 0x0002},
      {"temp 99.9", [] { fw_ShowTemp(999); }, "999^", 0, 0x0002},
      {"temp -99.9", [] { fw_ShowTemp(-999); }, "999c", 0, 0x0002},
      // Beyond three digits the value stops at 99.9 instead of reading past the glyphs.
      {"temp 100.0 clamps", [] { fw_ShowTemp(1000); }, "999^", 0, 0x0002},
      {"temp largest clamps", [] { fw_ShowTemp(32767); }, "999^", 0, 0x0002},
      {"temp smallest clamps", [] { fw_ShowTemp(-32768); }, "999c", 0, 0x0002},
      // Times: hh.mm with the point of position 1 lit and blinking.
      {"time 9:05", [] { fw_ShowTime(0x0905); }, " 905", 0, 0x0202},
      {"time 23:59", [] { fw_ShowTime(0x173B); }, "2359", 0, 0x0202},
      {"time 0:00", [] { fw_ShowTime(0x0000); }, " 000", 0, 0x0202},
      {"time 10:00 keeps its zero", [] { fw_ShowTime(0x0A00); }, "1000", 0, 0x0202},
      {"time hour 123 shows 99", [] { fw_ShowTime(0x7B00); }, "9900", 0, 0x0202},
      {"time minute 200 shows 99", [] { fw_ShowTime(0x0CC8); }, "1299", 0, 0x0202},
      {"time all ones", [] { fw_ShowTime(0xFFFF); }, "9999", 0, 0x0202},
      // Dates: dd_m with a blinking underscore; months 10..12 as o, n, d.
      {"date 25 February", [] { fw_ShowDate(0x3219); }, "25_2", 0x04, 0},
      {"date 1 November", [] { fw_ShowDate(0x0B01); }, " 1_n", 0x04, 0},
      {"date 7 October", [] { fw_ShowDate(0x0A07); }, " 7_o", 0x04, 0},
      {"date 31 December", [] { fw_ShowDate(0x0C1F); }, "31_d", 0x04, 0},
      {"date 10 January", [] { fw_ShowDate(0x010A); }, "10_1", 0x04, 0},
      {"date month 13 uses glyph 13", [] { fw_ShowDate(0x0D01); }, " 1_h", 0x04, 0},
      // Numbers with a unit glyph before or after; four digits push the glyph out.
      {"number 5 after S", [] { fw_ShowNumber(5, GLYPH_S, 1); }, "5  5", 0, 0},
      {"number 40 before h", [] { fw_ShowNumber(40, GLYPH_h, 0); }, " 40h", 0, 0},
      {"number 0 after blank", [] { fw_ShowNumber(0, GLYPH_BLANK, 1); }, "   0", 0, 0},
      {"number 105 before d", [] { fw_ShowNumber(105, GLYPH_d, 0); }, "105d", 0, 0},
      {"number 7 before d", [] { fw_ShowNumber(7, GLYPH_d, 0); }, "  7d", 0, 0},
      {"number 2013 hides the glyph", [] { fw_ShowNumber(2013, GLYPH_h, 0); }, "2013", 0, 0},
      {"number 1000 keeps its zeros", [] { fw_ShowNumber(1000, GLYPH_A, 1); }, "1000", 0, 0},
      {"number 12345 shows 2345", [] { fw_ShowNumber(12345, GLYPH_d, 0); }, "2345", 0, 0},
      {"number 65535 shows 5535", [] { fw_ShowNumber(65535, GLYPH_d, 1); }, "5535", 0, 0},
      {"number with a glyph code past the table", [] { fw_ShowNumber(7, 200, 1); }, "   7", 0, 0},
      // Labels: four glyph codes, steady.
      {"label LIGh", [] { fw_ShowGlyphs(LABEL); }, "LIGh", 0, 0},
      {"label codes past the table show dark", [] { fw_ShowGlyphs(BEYOND_TABLE); }, "1  2", 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fw_DisplaySet(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFFFF);
    fw_DisplaySetPos(POS_GROUP_A, 0xA5);
    fw_DisplaySetPos(POS_GROUP_B, 0x5A);
    c.show();
    EXPECT_EQ(DigitsText(), c.text);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Display.buffer[i].load() & 0x04, 0) << "digit " << i;
    EXPECT_EQ(Display.blinkMask.load(), c.blink);
    EXPECT_EQ(fw_DisplayGetDots(), c.dots);
    EXPECT_EQ(Display.buffer[POS_GROUP_A].load(), 0xA5);
    EXPECT_EQ(Display.buffer[POS_GROUP_B].load(), 0x5A);
  }
}

}  // namespace
}  // namespace rttest
