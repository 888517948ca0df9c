// format.cpp - the seven-segment glyphs and the routines that put temperatures, times,
// dates, numbers and labels on the four digits.
#include "runtime/runtime.h"

// Segment bits: 0 e, 1 d, 2 point, 3 a, 4 f, 5 b, 6 c, 7 g.
const uint8_t GlyphTable[GLYPH_COUNT] = {
    0x7B, 0x60, 0xAB, 0xEA, 0xF0, 0xDA, 0xDB, 0x68, 0xFB, 0xFA,  // 0..9
    0xD3, 0x83, 0xE3, 0xD1, 0xC1, 0xC3, 0xF8, 0x81, 0x93, 0x43,  // b c d h n o q r t u
    0xF9, 0x1B, 0x9B, 0x99, 0x5B, 0xF1, 0x11, 0x62, 0x13, 0x7B,  // A C E F G H I J L O
    0xB9, 0xDA, 0x73, 0xB1, 0xF1, 0xF2, 0xAB,                    // P S U V X Y Z
    0x80, 0x02, 0x00, 0xA9, 0x98, 0x1B, 0x6A,                    // - _ blank ? upper-mark [ ]
};

namespace {

constexpr uint16_t TEMP_POINT = 0x0002;         // point of position 1 lit
constexpr uint16_t TIME_POINT = 0x0202;         // point of position 1 lit and blinking
constexpr uint8_t DATE_SEPARATOR_BLINK = 0x04;  // the underscore blinks
constexpr int DISPLAY_MAX = 999;
constexpr int TWO_DIGITS_MAX = 99;

// Segment byte of a glyph code; a code past the table shows nothing rather than reading
// beyond it.
uint8_t Segments(int code) {
  return code >= 0 && code < GLYPH_COUNT ? GlyphTable[code] : GlyphTable[GLYPH_BLANK];
}

// A leading digit that is 0 stays dark.
uint8_t LeadingDigit(int digit) { return Segments(digit == 0 ? GLYPH_BLANK : digit); }

}  // namespace

// Tenths of a degree as dd.d with a sign mark: upper mark above zero, c below it.
// Magnitudes beyond three digits show as 99.9.
void fw_ShowTemp(TempTenths value) {
  int v = value;
  int mark = GLYPH_UPPER_MARK;
  if (v < 0) {
    mark = GLYPH_c;
    v = -v;
  }
  if (v > DISPLAY_MAX) v = DISPLAY_MAX;
  fw_DisplaySet(LeadingDigit(v / 100), Segments(v / 10 % 10), Segments(v % 10), Segments(mark), 0,
                TEMP_POINT);
}

// hh.mm with the point blinking like a clock's colon; each field shows at most 99.
void fw_ShowTime(PackedTime value) {
  int minute = value & 0xFF;
  int hour = value >> 8;
  if (hour > TWO_DIGITS_MAX) hour = TWO_DIGITS_MAX;
  if (minute > TWO_DIGITS_MAX) minute = TWO_DIGITS_MAX;
  fw_DisplaySet(LeadingDigit(hour / 10), Segments(hour % 10), Segments(minute / 10),
                Segments(minute % 10), 0, TIME_POINT);
}

// dd_m with a blinking underscore; months 10, 11 and 12 show as o, n and d.
void fw_ShowDate(PackedDate value) {
  const int day = value & 0xFF;
  const int month = (value >> 8) & 0x0F;
  int monthGlyph = month;
  if (month == 10) monthGlyph = GLYPH_o;
  if (month == 11) monthGlyph = GLYPH_n;
  if (month == 12) monthGlyph = GLYPH_d;
  fw_DisplaySet(LeadingDigit(day / 10), Segments(day % 10), Segments(GLYPH_UNDERSCORE),
                Segments(monthGlyph), DATE_SEPARATOR_BLINK, 0);
}

// Up to three digits with a unit glyph before or after them; a four-digit number takes
// all four positions and pushes the glyph out.
void fw_ShowNumber(uint16_t value, uint8_t glyph, uint8_t glyphFirst) {
  const int units = value % 10;
  const int tens = value / 10 % 10;
  const int hundreds = value / 100 % 10;
  const int thousands = value / 1000;
  int first = glyph;
  bool firstInFront = glyphFirst != 0;
  uint8_t h = Segments(hundreds);
  uint8_t t = Segments(tens);
  if (thousands != 0) {
    first = thousands % 10;
    firstInFront = true;
  } else if (hundreds == 0) {
    h = Segments(GLYPH_BLANK);
    if (tens == 0) t = Segments(GLYPH_BLANK);
  }
  if (firstInFront) {
    fw_DisplaySet(Segments(first), h, t, Segments(units), 0, 0);
  } else {
    fw_DisplaySet(h, t, Segments(units), Segments(first), 0, 0);
  }
}

// A four-character label, steady and without points.
void fw_ShowGlyphs(const uint8_t glyphs[4]) {
  fw_DisplaySet(Segments(glyphs[0]), Segments(glyphs[1]), Segments(glyphs[2]), Segments(glyphs[3]),
                0, 0);
}
