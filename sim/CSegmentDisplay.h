// CSegmentDisplay.h - the panel's seven-segment display: up to eight digits drawn as
// line strokes, lit or unlit, from the segment bytes the firmware multiplexes out.
#pragma once

#include <cstdint>

#include "IDrawSurface.h"

class CSegmentDisplay {
 public:
  static constexpr int MAX_DIGITS = 8;
  // Grid units from one digit's corner to the next one's.
  static constexpr int DIGIT_PITCH = 6;

  // Origin 0, 0; scale 1; no digits; no pens.
  CSegmentDisplay() = default;

  // Places and styles the display: digit 0's corner at (x, y) in client pixels, `scale`
  // pixels per grid unit, `count` digits (1..8), lit strokes `width` pixels wide and unlit
  // strokes 5 pixels wider. Clears every digit. False, changing nothing, for another count.
  bool Setup(int x, int y, int scale, int count, uint32_t lit, uint32_t unlit, int width);
  // Stores the segment byte of one digit (bit 0 e, 1 d, 2 point, 3 a, 4 f, 5 b, 6 c, 7 g);
  // false unless 0 <= position < count. Shown at the next Draw.
  bool SetDigit(int position, uint8_t segments) {
    if (position < 0 || position >= count_) return false;
    digits_[position] = segments;
    return true;
  }
  // Draws every stroke of every digit, lit or unlit; nothing is erased first, since an
  // unlit stroke covers the narrower lit one. False when no digits are set up.
  bool Draw(IDrawSurface &surface) const;

  int X() const { return x_; }
  int Y() const { return y_; }
  int Scale() const { return scale_; }
  int Count() const { return count_; }
  uint8_t Digit(int position) const {
    return position >= 0 && position < MAX_DIGITS ? digits_[position] : 0;
  }
  const uint8_t *Digits() const { return digits_; }
  const Pen &LitPen() const { return lit_; }
  const Pen &UnlitPen() const { return unlit_; }

 private:
  int x_ = 0;
  int y_ = 0;
  int scale_ = 1;
  int count_ = 0;
  uint8_t digits_[MAX_DIGITS] = {};
  Pen lit_{};
  Pen unlit_{};
};
