// wavlor2's start-up tables: what InitDemo and the scene start-up leave for the scenes.
#include <gtest/gtest.h>

#include <cstring>

#include "wavlor2_fixture.h"

namespace {

TEST_F(Wavlor2Scenes, SceneTablesLeavePalette41AndTheGlowItsCentreAndRim) {
  EXPECT_EQ(std::memcmp(paletteAfterStartUp, DataPalette(41), sizeof(PALETTE)), 0);
  EXPECT_EQ(glowBitmap->w, 640);
  EXPECT_EQ(glowBitmap->h, 400);
  EXPECT_EQ(glowBitmap->line[200][320], 255);
  // The glow falls linearly to 127 at radius 75 and stays there.
  EXPECT_EQ(glowBitmap->line[200][320 + 75], 127);
  EXPECT_EQ(glowBitmap->line[200 + 45][320 + 60], 127);
  EXPECT_EQ(glowBitmap->line[0][0], 127);
  EXPECT_EQ(glowBitmap->line[200][320 + 30], 255 - 30 * 256 / 150);
}

TEST_F(Wavlor2Scenes, ColourMapsAddAFractionOfTheDrawnColourAndSaturate) {
  struct Case {
    const COLOR_MAP *map;
    int s, d, expected;
  };
  const Case cases[] = {
      {&tableAdd1, 100, 100, 200}, {&tableAdd1, 200, 100, 255}, {&tableAdd2, 101, 10, 60},
      {&tableAdd4, 255, 250, 255}, {&tableAdd4, 7, 10, 11},     {&tableAdd8, 255, 0, 31},
      {&tableShadow, 9, 10, 7},    {&tableShadow, 255, 10, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.map->data[c.s][c.d], c.expected) << c.s << " over " << c.d;
  }
}

TEST_F(Wavlor2Scenes, PictureReliefIsLitEvenlyAndTheMeshesAreLoaded) {
  BITMAP *table = pictureBump.bumpTable;
  for (int y = 0; y < table->h; y += 17) {
    for (int x = 0; x < table->w; x += 13) ASSERT_EQ(table->line[y][x], 128);
  }
  for (const Z3DObject *object :
       {&trois, &cityObject, &salleObject, &brastelObject, &autreObject}) {
    EXPECT_GT(object->faceCount, 0);
  }
  // Bitmaps made without a depth are 8-bit from the scene start-up on.
  EXPECT_EQ(get_color_depth(), 8);
}

}  // namespace
