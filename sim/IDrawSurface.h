// IDrawSurface.h - the drawing operations the seven-segment display needs: a solid pen
// with round ends, move to, line to. A binding adapts it to its toolkit's painter.
#pragma once

#include <cstdint>

// Colour as 0x00RRGGBB.
constexpr uint32_t Rgb(int r, int g, int b) {
  return (static_cast<uint32_t>(r & 0xFF) << 16) | (static_cast<uint32_t>(g & 0xFF) << 8) |
         static_cast<uint32_t>(b & 0xFF);
}

// A solid pen: lines of `width` pixels in `colour`, with circular ends, so a line of
// length zero is a dot of the pen's width.
struct Pen {
  int width = 1;
  uint32_t colour = 0;
  bool operator==(const Pen &) const = default;
};

class IDrawSurface {
 public:
  virtual ~IDrawSurface() = default;
  // Lines drawn from now on use this pen.
  virtual void SelectPen(const Pen &pen) = 0;
  // Moves the current point to (x, y) in the window's client pixels, drawing nothing.
  virtual void MoveTo(int x, int y) = 0;
  // Draws a line from the current point to (x, y); (x, y) becomes the current point.
  virtual void LineTo(int x, int y) = 0;
};
