// The lamp pictures and the application icon generated in code.
#include <gtest/gtest.h>

#include "LampPictures.h"
#include "PanelLayout.h"

namespace {

// Compares generated pictures pixel by pixel with a drawn pattern. A lamp is a 9 by 9 disc set 3
// pixels in from the top left of a 16 by 16 picture, with an opaque black outline and an opaque
// fill in the lamp's colour. Pixel gives alpha, red, green and blue from the top byte down, so
// yellow 247, 253, 15 reads 0xFFF7FD0F. Outside the disc just the alpha is compared, leaving the
// colour of transparent pixels free.
TEST(LampPictures, EachLampIsTheOutlinedDiscInItsColourOnTransparency) {
  struct Case {
    const char *name;
    int picture;
    int r, g, b;
  };
  const Case cases[] = {
      {"off", PIC_OFF, 96, 84, 97},   {"yellow", PIC_YELLOW, 247, 253, 15},
      {"red", PIC_RED, 254, 7, 1},    {"green", PIC_GREEN, 7, 250, 1},
      {"blue", PIC_BLUE, 28, 0, 223},
  };
  const char *disc[9] = {"...XXX...", ".XXoooXX.", ".XoooooX.", "XoooooooX", "XoooooooX",
                         "XoooooooX", ".XoooooX.", ".XXoooXX.", "...XXX..."};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Picture p = LampPicture(c.picture);
    ASSERT_EQ(p.width, 16);
    ASSERT_EQ(p.height, 16);
    ASSERT_EQ(p.rgba.size(), 16u * 16u * 4u);
    const uint32_t colour = 0xFF000000u | (c.r << 16) | (c.g << 8) | c.b;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        char want = '.';
        if (x >= 3 && x <= 11 && y >= 3 && y <= 11) want = disc[y - 3][x - 3];
        const uint32_t px = p.Pixel(x, y);
        if (want == '.')
          EXPECT_EQ(px >> 24, 0u) << x << "," << y;
        else
          EXPECT_EQ(px, want == 'X' ? 0xFF000000u : colour) << x << "," << y;
      }
    }
  }
}

// PanelPicture serves the lamps and the icon, LampPicture the lamps alone. An unknown id gives an
// empty picture, or colour 0, rather than an error.
TEST(LampPictures, OnlyIds129To133AreLamps) {
  EXPECT_TRUE(LampPicture(PIC_ICON).Empty());
  EXPECT_TRUE(LampPicture(134).Empty());
  EXPECT_EQ(LampColour(134), 0u);
  EXPECT_EQ(PanelPicture(PIC_RED).rgba, LampPicture(PIC_RED).rgba);
  EXPECT_TRUE(PanelPicture(7).Empty());
}

TEST(LampPictures, IconIsATankWithTransparentCornersAtEverySize) {
  for (int size : {32, 64}) {
    SCOPED_TRACE(size);
    const Picture icon = AppIcon(size);
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    EXPECT_EQ(icon.Pixel(0, 0) >> 24, 0u);
    EXPECT_EQ(icon.Pixel(size - 1, size - 1) >> 24, 0u);
    EXPECT_EQ(icon.Pixel(size / 2, size / 2) >> 24, 0xFFu);
    // Counts distinct pixel values, transparency among them. Both loops stop at eight, which is
    // also the size of seen, so the array cannot overflow.
    int colours = 0;
    uint32_t seen[8] = {};
    for (int y = 0; y < size && colours < 8; ++y) {
      for (int x = 0; x < size && colours < 8; ++x) {
        const uint32_t px = icon.Pixel(x, y);
        bool known = false;
        for (int i = 0; i < colours; ++i) known = known || seen[i] == px;
        if (!known) seen[colours++] = px;
      }
    }
    EXPECT_GE(colours, 5) << "a picture, not a plain square";
  }
  EXPECT_EQ(PanelPicture(PIC_ICON).width, 32);
  // A size that AppIcon does not draw gives an empty picture.
  EXPECT_TRUE(AppIcon(8).Empty());
}

}  // namespace
