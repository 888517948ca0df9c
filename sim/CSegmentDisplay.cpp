// CSegmentDisplay.cpp - stroke table and drawing of the seven-segment digits.
#include "CSegmentDisplay.h"

#include <cstring>

namespace {

// One segment as a line in grid units from the digit's corner (x right, y down).
struct Stroke {
  uint8_t mask;
  int8_t x0, y0, x1, y1;
};

// Drawing order a, b, c, d, e, f, g, point; the point is a zero-length stroke, a dot.
constexpr Stroke STROKES[8] = {
    {0x08, 1, 0, 3, 0}, {0x20, 4, 1, 4, 3}, {0x40, 4, 5, 4, 7}, {0x02, 1, 8, 3, 8},
    {0x01, 0, 5, 0, 7}, {0x10, 0, 1, 0, 3}, {0x80, 1, 4, 3, 4}, {0x04, 5, 9, 5, 9},
};

}  // namespace

bool CSegmentDisplay::Setup(int x, int y, int scale, int count, uint32_t lit, uint32_t unlit,
                            int width) {
  if (count < 1 || count > MAX_DIGITS) return false;
  x_ = x;
  y_ = y;
  scale_ = scale;
  count_ = count;
  std::memset(digits_, 0, sizeof digits_);
  lit_ = Pen{width, lit};
  unlit_ = Pen{width + 5, unlit};
  return true;
}

bool CSegmentDisplay::Draw(IDrawSurface &surface) const {
  if (count_ < 1) return false;
  for (int i = 0; i < count_; ++i) {
    const int cx = x_ + scale_ * DIGIT_PITCH * i;
    const int cy = y_;
    for (const Stroke &s : STROKES) {
      surface.SelectPen((digits_[i] & s.mask) ? lit_ : unlit_);
      surface.MoveTo(cx + s.x0 * scale_, cy + s.y0 * scale_);
      surface.LineTo(cx + s.x1 * scale_, cy + s.y1 * scale_);
    }
  }
  return true;
}
