// LampPictures.h - the panel's pictures made in code: the five lamp pictures 129..133
// (a 9 x 9 disc in a 16 x 16 picture) and the application icon 128, a small fish tank.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// An image as rows of RGBA bytes (not premultiplied), top row first.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes

  bool Empty() const { return width == 0; }
  // 0xAARRGGBB of pixel (x, y); 0 outside the picture.
  uint32_t Pixel(int x, int y) const;
};

constexpr int LAMP_PICTURE_SIZE = 16;

// Colour 0x00RRGGBB of lamp picture 129..133; 0 for any other id.
uint32_t LampColour(int picture);
// Lamp picture 129..133: the disc in its colour with a black outline, transparent
// elsewhere; an empty picture for any other id.
Picture LampPicture(int picture);
// The application icon at size x size pixels (16 or more; 32 and 64 are the sizes used).
Picture AppIcon(int size);
// Picture 128 (the icon at 32 x 32) or 129..133; empty for any other id.
Picture PanelPicture(int picture);
