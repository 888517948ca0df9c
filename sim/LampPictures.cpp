// LampPictures.cpp - pixel table of the lamp disc, lamp colours, and the drawn icon.
#include "LampPictures.h"

#include "IDrawSurface.h"
#include "PanelLayout.h"

namespace {

// The lamp disc at columns 3..11, rows 3..11: X outline, o lamp colour, . transparent.
constexpr int DISC_ORIGIN = 3;
constexpr const char *DISC[9] = {
    "...XXX...", ".XXoooXX.", ".XoooooX.", "XoooooooX", "XoooooooX",
    "XoooooooX", ".XoooooX.", ".XXoooXX.", "...XXX...",
};

struct LampColourRow {
  int picture;
  uint32_t rgb;
};
constexpr LampColourRow LAMP_COLOURS[] = {
    {PIC_OFF, Rgb(96, 84, 97)},  {PIC_YELLOW, Rgb(247, 253, 15)}, {PIC_RED, Rgb(254, 7, 1)},
    {PIC_GREEN, Rgb(7, 250, 1)}, {PIC_BLUE, Rgb(28, 0, 223)},
};

// The zero fill makes every pixel fully transparent, so callers write only the pixels they want to
// show.
Picture Blank(int w, int h) {
  Picture p;
  p.width = w;
  p.height = h;
  p.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  return p;
}

// Does no bounds check, so x and y must lie inside the picture. Pixels are stored row by row, four
// bytes each in R, G, B, A order: in a picture 32 wide, (1, 2) starts at byte (2 * 32 + 1) * 4 =
// 260.
void Put(Picture &p, int x, int y, uint32_t rgb, uint8_t alpha = 255) {
  uint8_t *px = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
  px[0] = static_cast<uint8_t>(rgb >> 16);
  px[1] = static_cast<uint8_t>(rgb >> 8);
  px[2] = static_cast<uint8_t>(rgb);
  px[3] = alpha;
}

bool InEllipse(double x, double y, double cx, double cy, double rx, double ry) {
  const double dx = (x - cx) / rx, dy = (y - cy) / ry;
  return dx * dx + dy * dy <= 1.0;
}

// Differs from any colour Rgb makes, as Rgb leaves the top byte zero; even white is 0x00FFFFFF.
constexpr uint32_t TRANSPARENT = 0xFFFFFFFF;

// Colour of the icon at (x, y) on a 32-unit grid; TRANSPARENT around the tank.
uint32_t IconColour(double x, double y) {
  // The tests run from front to back and the first hit wins, so their order is the stacking order:
  // the eye must come before the body that surrounds it, and water comes last.
  const uint32_t frame = Rgb(96, 84, 97), lid = Rgb(0, 128, 0), fish = Rgb(247, 253, 15);
  const uint32_t plant = Rgb(7, 250, 1), gravel = Rgb(208, 190, 120), air = Rgb(208, 208, 208);
  // Lid with the lamp: a green bar across the top.
  if (y >= 3 && y < 6 && x >= 1 && x < 31) return lid;
  // Has to follow the lid test, because the lid is wider than the tank and lies above y = 6, where
  // this line would cut it away.
  if (x < 2 || x >= 30 || y < 6 || y >= 29) return TRANSPARENT;
  // Glass frame.
  if (x < 3.5 || x >= 28.5 || y >= 27.5) return frame;
  if (y < 9) return air;
  if (y >= 24.5) return gravel;
  // Fish: body, tail and eye.
  if (InEllipse(x, y, 23.2, 16.2, 0.9, 0.9)) return 0;
  if (InEllipse(x, y, 21, 17, 5, 3.2)) return fish;
  // The tail is a triangle with its point at x = 16.5, just inside the body's left end at 16,
  // widening to 3.2 units above and below the centre line at x = 12.5.
  if (x >= 12.5 && x < 16.5 && y >= 17 - (16.5 - x) * 0.8 && y <= 17 + (16.5 - x) * 0.8)
    return fish;
  // Two plant blades swaying from the gravel.
  const double sway = (24.5 - y) * 0.15;
  // Sway is zero at the gravel and grows upwards, to 1.875 units at this blade's tip (y = 12); the
  // other blade subtracts it and leans the opposite way.
  if (y >= 12 && x >= 6 + sway && x < 7.6 + sway) return plant;
  if (y >= 15 && x >= 9.2 - sway && x < 10.8 - sway) return plant;
  // A bubble.
  if (InEllipse(x, y, 25, 11.5, 1.2, 1.2) && !InEllipse(x, y, 25, 11.5, 0.6, 0.6)) return air;
  // Water, lighter near the surface.
  const double depth = (y - 9) / 15.5;
  // Only y from 9 to 24.5 gets here, so depth runs from 0 to 1: red falls from 90 to 28 and green
  // from 150 to 20, never below zero.
  return Rgb(static_cast<int>(90 - 62 * depth), static_cast<int>(150 - 130 * depth), 230);
}

}  // namespace

// Packs as 0xAARRGGBB, though alpha is stored last. Outside the picture the result is 0, the same
// as for an untouched pixel.
uint32_t Picture::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const uint8_t *px = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return (static_cast<uint32_t>(px[3]) << 24) | (static_cast<uint32_t>(px[0]) << 16) |
         (static_cast<uint32_t>(px[1]) << 8) | px[2];
}

uint32_t LampColour(int picture) {
  for (const auto &row : LAMP_COLOURS)
    if (row.picture == picture) return row.rgb;
  return 0;
}

Picture LampPicture(int picture) {
  if (picture < PIC_OFF || picture > PIC_BLUE) return Picture{};
  const uint32_t colour = LampColour(picture);
  Picture p = Blank(LAMP_PICTURE_SIZE, LAMP_PICTURE_SIZE);
  for (int row = 0; row < 9; ++row) {
    for (int col = 0; col < 9; ++col) {
      const char c = DISC[row][col];
      if (c == '.') continue;
      // The outline is opaque black: colour 0 with Put's default alpha of 255.
      Put(p, DISC_ORIGIN + col, DISC_ORIGIN + row, c == 'X' ? 0 : colour);
    }
  }
  return p;
}

Picture AppIcon(int size) {
  if (size < 16) return Picture{};
  Picture p = Blank(size, size);
  const double unit = 32.0 / size;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Samples at the pixel's centre, scaled to the 32-unit grid: at size 64, row 10 gives 10.5 *
      // 0.5 = 5.25, inside the lid.
      const uint32_t rgb = IconColour((x + 0.5) * unit, (y + 0.5) * unit);
      if (rgb != TRANSPARENT) Put(p, x, y, rgb);
    }
  }
  return p;
}

Picture PanelPicture(int picture) {
  if (picture == PIC_ICON) return AppIcon(32);
  return LampPicture(picture);
}
