// Thresholds, plasmas, bump mapping, deformation, the rotated background and the aim.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "effects.h"

namespace {

// An 8-bit bitmap whose pixel (x, y) is value(x, y).
template <typename Value>
BITMAP *Filled(int w, int h, Value value) {
  BITMAP *bitmap = create_bitmap_ex(8, w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) bitmap->line[y][x] = uint8_t(value(x, y));
  }
  return bitmap;
}

// A 16x16 mask holding each value 0..255 once, at (v % 16, v / 16).
BITMAP *AllLevels() {
  return Filled(16, 16, [](int x, int y) { return y * 16 + x; });
}

int At(BITMAP *bitmap, int v) {
  return bitmap->line[v / 16][v % 16];
}

TEST(Threshold, HardEdgeKeepsPixelsBelowTheLevel) {
  BITMAP *mask = AllLevels(), *src = Filled(16, 16, [](int, int) { return 99; });
  BITMAP *dest = create_bitmap_ex(8, 16, 16);
  for (int level : {0, 256}) {
    Threshold(dest, src, mask, level);
    for (int v = 0; v < 256; ++v) ASSERT_EQ(At(dest, v), 0) << level;
  }
  Threshold(dest, src, mask, 255);
  for (int v = 0; v < 255; ++v) ASSERT_EQ(At(dest, v), 99);
  EXPECT_EQ(At(dest, 255), 0);
  destroy_bitmap(mask);
  destroy_bitmap(src);
  destroy_bitmap(dest);
}

TEST(Threshold, SmoothEdgeRampsThroughTwentyShades) {
  BITMAP *mask = AllLevels(), *src = Filled(16, 16, [](int x, int) { return x; });
  BITMAP *dest = create_bitmap_ex(8, 16, 16);
  static COLOR_MAP levelWins, garbage;
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      levelWins.data[a][b] = uint8_t(a);
      garbage.data[a][b] = 7;
    }
  }
  color_map = &garbage;
  ThresholdSmooth(dest, src, mask, 246);
  for (int v = 0; v < 256; ++v) ASSERT_EQ(At(dest, v), v % 16);
  color_map = &levelWins;
  ThresholdSmooth(dest, src, mask, 245);
  for (int v = 0; v <= 234; ++v) ASSERT_EQ(At(dest, v), 255) << v;
  for (int v = 235; v <= 254; ++v) ASSERT_EQ(At(dest, v), 255 - 10 * (v - 235)) << v;
  EXPECT_EQ(At(dest, 255), 0);
  ThresholdSmooth(dest, src, mask, 5);
  EXPECT_EQ(At(dest, 0), 255);
  EXPECT_EQ(At(dest, 14), 115);
  for (int v = 15; v < 256; ++v) ASSERT_EQ(At(dest, v), 0) << v;
  ThresholdSmooth(dest, src, mask, -10);
  for (int v = 0; v < 256; ++v) ASSERT_EQ(At(dest, v), 0) << v;
  color_map = nullptr;
  destroy_bitmap(mask);
  destroy_bitmap(src);
  destroy_bitmap(dest);
}

TEST(Threshold, ContrastRampAndItsLimits) {
  BITMAP *src = AllLevels(), *dest = create_bitmap_ex(8, 16, 16);
  ThresholdContrast(dest, src, 0, 1, 0, 255);
  for (int v = 0; v <= 127; ++v) ASSERT_EQ(At(dest, v), 0) << v;
  EXPECT_EQ(At(dest, 128), 127);
  for (int v = 129; v < 256; ++v) ASSERT_EQ(At(dest, v), 255) << v;
  for (int shift : {-128, -40, 0, 60, 127}) {
    for (int width : {0, 10, 127, 300}) {
      ThresholdContrast(dest, src, shift, width, 40, 200);
      int previous = 0;
      for (int v = 0; v < 256; ++v) {
        ASSERT_GE(At(dest, v), 40) << shift << " " << width;
        ASSERT_LE(At(dest, v), 200) << shift << " " << width;
        ASSERT_GE(At(dest, v), previous);
        previous = At(dest, v);
      }
    }
  }
  destroy_bitmap(src);
  destroy_bitmap(dest);
}

class PlasmaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Sources whose pixels tell the column or the row they were read from.
    across = Filled(450, 330, [](int u, int) { return u; });
    down = Filled(450, 330, [](int, int v) { return v; });
    dest = create_bitmap_ex(8, 320, 200);
  }
  void TearDown() override {
    destroy_bitmap(across);
    destroy_bitmap(down);
    destroy_bitmap(dest);
  }
  // The offset by which pixel (x, y) was moved, as read back from a source.
  int ShiftX(int x, int y) { return uint8_t(dest->line[y][x] - x); }
  BITMAP *across = nullptr, *down = nullptr, *dest = nullptr;
};

TEST_F(PlasmaTest, AmplitudeZeroCopiesTheSourceFrom64And64) {
  BITMAP *src = Filled(450, 330, [](int u, int v) { return u * 7 + v * 3; });
  for (int mode : {0, 1}) {
    DrawPlasma(dest, src, 1234, 0, mode);
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) ASSERT_EQ(dest->line[y][x], src->line[y + 64][x + 64]);
    }
  }
  destroy_bitmap(src);
}

TEST_F(PlasmaTest, ModesExchangeWhichWavesMoveAcrossAndDown) {
  for (int t : {-5000, -1, 0, 77, 40000}) {
    DrawPlasma(dest, across, t, 255, 0);
    // Mode 0 moves each column sideways by its own amount, the same all the way down.
    for (int x = 0; x < 320; ++x) {
      ASSERT_LE(ShiftX(x, 0), 128);
      ASSERT_EQ(ShiftX(x, 0), ShiftX(x, 199)) << t;
    }
    DrawPlasma(dest, across, t, 255, 1);
    // Mode 1 moves each row sideways by its own amount, the same all along it.
    for (int y = 0; y < 200; ++y) {
      ASSERT_LE(ShiftX(0, y), 128);
      ASSERT_EQ(ShiftX(0, y), ShiftX(319, y)) << t;
    }
    DrawPlasma(dest, down, t, 256, 0);
    for (int y = 0; y < 200; ++y) ASSERT_LE(uint8_t(dest->line[y][0] - y), 128);
  }
}

// The fast and plain forms read the same source pixels in both modes, at the extremes of the
// swing and the clock, from a noise source that is a sub-bitmap of a wider picture, into the
// corner of a larger destination whose other pixels stay as they were.
TEST_F(PlasmaTest, MatchesThePlainFormByteForByte) {
  unsigned seed = 9;
  auto noise = [&seed](int, int) { return (seed = seed * 1103515245u + 12345u) >> 16; };
  BITMAP *wide = Filled(470, 340, noise);
  BITMAP *src = create_sub_bitmap(wide, 13, 7, 450, 330);
  BITMAP *dests[2] = {Filled(330, 210, noise), create_bitmap_ex(8, 330, 210)};
  for (int mode : {0, 1}) {
    for (int t : {-5000, -1, 0, 77, 40000}) {
      for (int amp : {0, 100, 255, 256}) {
        blit(dests[0], dests[1], 0, 0, 0, 0, 330, 210);
        DrawPlasmaByPixel(dests[0], src, t, amp, mode);
        DrawPlasma(dests[1], src, t, amp, mode);
        for (int y = 0; y < 210; ++y) {
          ASSERT_EQ(memcmp(dests[0]->line[y], dests[1]->line[y], 330), 0)
              << "mode " << mode << ", t " << t << ", amp " << amp << ", row " << y;
        }
      }
    }
  }
  for (BITMAP *b : {dests[0], dests[1], src, wide}) destroy_bitmap(b);
}

TEST_F(PlasmaTest, SinePlasmaIsAColumnWavePlusARowWave) {
  BITMAP *tall = create_bitmap_ex(8, 320, 256);
  for (double f : {0.0, 0.7, 3.0}) {
    DrawSinePlasma(dest, 321, f);
    DrawSinePlasma(tall, 321, f);
    for (int y = 0; y < 200; ++y) {
      ASSERT_EQ(memcmp(dest->line[y], tall->line[y], 320), 0) << y;
      for (int x = 0; x < 320; x += 7) {
        ASSERT_EQ(uint8_t(tall->line[y][x] - tall->line[0][x]),
                  uint8_t(tall->line[y][0] - tall->line[0][0]));
      }
    }
  }
  // With f = 0 the x-dependent part no longer depends on f's wave.
  DrawSinePlasma(dest, 0, 0.0);
  fixed waves = fixsin(itofix(5)) + fixsin(0) + fixsin(itofix(-5 & 255)) + fixcos(itofix(-5 & 255));
  int column5 = (fixtoi(waves * 16) + 63) & 255;
  waves = fixsin(0) + fixsin(0) + fixsin(0) + fixcos(0);
  int column0 = (fixtoi(waves * 16) + 63) & 255;
  EXPECT_EQ(uint8_t(dest->line[10][5] - dest->line[10][0]), uint8_t(column5 - column0));
  destroy_bitmap(tall);
}

// Block by block and pixel by pixel give the same bytes, at the object grid's times and pulses
// and at odd ones, on the screen, the tallest picture allowed, part blocks and a sub-bitmap whose
// parent's border stays as it was.
TEST(SinePlasma, MatchesThePlainFormByteForByte) {
  const struct {
    int w, h, t;
    double f;
  } cases[] = {{320, 200, 0, 2.0}, {320, 200, 12345, 27.5}, {320, 256, -77, 0.3},
               {17, 3, 5, 3.9},    {1, 1, 1, 2.1},          {100, 60, 600, 12.2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.w);
    BITMAP *parents[2], *dests[2];
    for (int i = 0; i < 2; ++i) {
      parents[i] = Filled(c.w + 4, c.h + 4, [](int x, int y) { return x ^ y; });
      dests[i] = create_sub_bitmap(parents[i], 2, 1, c.w, c.h);
    }
    DrawSinePlasmaByPixel(dests[0], c.t, c.f);
    DrawSinePlasma(dests[1], c.t, c.f);
    for (int y = 0; y < parents[0]->h; ++y) {
      ASSERT_EQ(memcmp(parents[0]->line[y], parents[1]->line[y], parents[0]->w), 0) << "row " << y;
    }
    for (int i = 0; i < 2; ++i) {
      destroy_bitmap(dests[i]);
      destroy_bitmap(parents[i]);
    }
  }
}

class BumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitBump(&map);
    dest = create_bitmap_ex(8, 320, 200);
    clear_to_color(dest, 1);
  }
  void TearDown() override {
    destroy_bitmap(map.bumpTable);
    if (map.bumpDelta) destroy_bitmap(map.bumpDelta);
    destroy_bitmap(dest);
  }
  int LitPixels() const {
    int lit = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) lit += dest->line[y][x] != 1;
    }
    return lit;
  }
  BumpMap map{};
  BITMAP *dest = nullptr;
};

TEST_F(BumpTest, LightSpotLevelsByRadius) {
  const struct {
    int radius, level;
  } cases[] = {{0, 255}, {3, 255}, {4, 254}, {5, 254}, {45, 129}, {46, 128}, {100, 128}};
  for (const auto &c : cases) {
    EXPECT_EQ(map.bumpTable->line[127][127 + c.radius], c.level) << c.radius;
  }
  for (auto [x, y] : {std::pair{0, 0}, std::pair{255, 0}, std::pair{0, 255}, std::pair{255, 255}}) {
    EXPECT_EQ(map.bumpTable->line[y][x], 128);
  }
  EXPECT_EQ(map.bumpDelta, nullptr);
}

TEST_F(BumpTest, SlopesAreHalfDifferencesSaturatedAt64) {
  BITMAP *height =
      Filled(20, 10, [](int x, int y) { return x < 10 ? 0 : (y < 5 ? 255 : (y < 9 ? 100 : 0)); });
  CalcBump(&map, height);
  ASSERT_EQ(map.bumpDelta->w, 40);
  auto slope = [&](int x, int y, int axis) {
    return int(int8_t(map.bumpDelta->line[y][2 * x + axis]));
  };
  EXPECT_EQ(slope(9, 2, 0), -64);  // (0 - 255) / 2 saturates
  EXPECT_EQ(slope(9, 7, 0), -50);  // (0 - 100) / 2
  EXPECT_EQ(slope(12, 4, 1), 64);  // (255 - 100) / 2 saturates
  EXPECT_EQ(slope(3, 3, 0), 0);
  // Row 0, the last two rows, column 0 and the last two columns keep slope 0.
  for (int y = 0; y < 10; ++y) {
    EXPECT_EQ(slope(0, y, 0), 0);
    EXPECT_EQ(slope(18, y, 0), 0);
  }
  EXPECT_EQ(slope(12, 8, 1), 0);  // (100 - 0) / 2 were it computed
  EXPECT_EQ(slope(10, 0, 1), 0);
  destroy_bitmap(height);
}

TEST_F(BumpTest, LitWindowIsClippedAndLeavesItsTopRowAndLastColumn) {
  BITMAP *flat = Filled(320, 200, [](int, int) { return 40; });
  CalcBump(&map, flat);
  DrawBump(dest, 128, 128, &map);
  EXPECT_EQ(dest->line[0][10], 1);
  EXPECT_EQ(dest->line[1][0], map.bumpTable->line[1][0]);
  EXPECT_EQ(dest->line[199][253], map.bumpTable->line[199][253]);
  EXPECT_EQ(dest->line[100][254], 1);
  EXPECT_EQ(LitPixels(), 199 * 254);

  const struct {
    int lightX, lightY, lit;
  } cases[] = {{-127, 100, 0}, {100, -127, 0},  {-125, 100, 199},    {600, 100, 0},
               {100, 500, 0},  {-200, -200, 0}, {319 + 128, 100, 0}, {319 + 127, 100, 199}};
  for (const auto &c : cases) {
    clear_to_color(dest, 1);
    DrawBump(dest, c.lightX, c.lightY, &map);
    EXPECT_EQ(LitPixels(), c.lit) << c.lightX << "," << c.lightY;
  }
  destroy_bitmap(flat);
}

TEST_F(BumpTest, SlopesShiftWhereTheLightIsReadAndScrollWithTheirOffsets) {
  // A light bitmap that shows its own column, and one picture pixel sloped.
  for (int v = 0; v < 256; ++v) {
    for (int u = 0; u < 256; ++u) map.bumpTable->line[v][u] = uint8_t(u);
  }
  BITMAP *height = Filled(640, 480, [](int, int) { return 0; });
  CalcBump(&map, height);
  map.bumpDelta->line[60][2 * 50] = uint8_t(int8_t(-7));
  DrawBump(dest, 128, 128, &map);
  EXPECT_EQ(dest->line[60][50], 50 - 7);
  EXPECT_EQ(dest->line[60][51], 51);
  clear_to_color(dest, 1);
  DrawBumpScroll(dest, 128, 128, &map, 40, 50);
  EXPECT_EQ(dest->line[10][10], 10 - 7);
  EXPECT_EQ(dest->line[60][50], 50);
  destroy_bitmap(height);
}

// The fast and plain lit windows leave the same bytes: lights clipped on each side and in the
// corners, a clip rectangle and a sub-bitmap on the destination, windows whose width leaves a
// part block, slopes of every byte value (so both steps wrap past 0 and 255), and a light
// that is itself a sub-bitmap, whose rows are not packed.
TEST_F(BumpTest, ScrollMatchesThePlainFormByteForByte) {
  unsigned seed = 5;
  auto noise = [&seed](int, int) { return (seed = seed * 1103515245u + 12345u) >> 16; };
  BITMAP *light = Filled(256, 256, noise);
  blit(light, map.bumpTable, 0, 0, 0, 0, 256, 256);
  map.bumpDelta = Filled(2 * 640, 480, noise);
  BITMAP *wideLight = Filled(300, 260, noise);
  BITMAP *unpacked = create_sub_bitmap(wideLight, 20, 3, 256, 256);
  struct Case {
    const char *what;
    int lightX, lightY, slopeX, slopeY;
    bool clipped, subBitmap, unpackedLight;
  };
  const Case cases[] = {
      {"centred", 160, 100, 37, 121, false, false, false},
      {"past the left and top", 10, -20, 0, 0, false, false, false},
      {"past the right and bottom", 300, 190, 300, 200, false, false, false},
      {"a sliver at the left", -125, 100, 3, 9, false, false, false},
      {"a sliver at the right", 446, 50, 3, 9, false, false, false},
      {"a part block", 146, 100, 21, 17, false, false, false},
      {"into a clip rectangle", 150, 90, 5, 5, true, false, false},
      {"into a sub-bitmap", 60, 40, 100, 50, false, true, false},
      {"an unpacked light", 160, 100, 37, 121, false, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    BumpMap used = map;
    if (c.unpackedLight) used.bumpTable = unpacked;
    BITMAP *whole[2], *target[2];
    for (int i = 0; i < 2; ++i) {
      whole[i] = Filled(320, 200, [](int x, int y) { return x ^ y; });
      target[i] = c.subBitmap ? create_sub_bitmap(whole[i], 17, 9, 203, 141) : whole[i];
      if (c.clipped) set_clip_rect(target[i], 31, 12, 250, 170);
    }
    DrawBumpScrollByPixel(target[0], c.lightX, c.lightY, &used, c.slopeX, c.slopeY);
    DrawBumpScroll(target[1], c.lightX, c.lightY, &used, c.slopeX, c.slopeY);
    for (int y = 0; y < 200; ++y) {
      ASSERT_EQ(std::memcmp(whole[0]->line[y], whole[1]->line[y], 320), 0) << "row " << y;
    }
    for (int i = 0; i < 2; ++i) {
      if (c.subBitmap) destroy_bitmap(target[i]);
      destroy_bitmap(whole[i]);
    }
  }
  destroy_bitmap(unpacked);
  destroy_bitmap(wideLight);
  destroy_bitmap(light);
}

TEST(Deform, ValuesPushTheSourceSideways) {
  BITMAP *src = Filled(600, 60, [](int u, int v) { return u + v; });
  BITMAP *deform = Filled(100, 100, [](int x, int y) { return y == 30 ? 255 : (x == 5 ? 3 : 0); });
  BITMAP *dest = create_bitmap_ex(8, 40, 20);
  DeformBitmapScroll(dest, src, deform, 0, 0, 7, 9);
  EXPECT_EQ(dest->line[2][0], uint8_t(7 + 9 + 2));
  EXPECT_EQ(dest->line[2][5], uint8_t(7 + 5 + 3 + 9 + 2));
  // A row of the result depends only on one row of the deform bitmap.
  DeformBitmapScroll(dest, src, deform, 10, 20, 0, 0);
  EXPECT_EQ(dest->line[10][4], uint8_t(4 + 255 + 10));
  EXPECT_EQ(dest->line[9][4], uint8_t(4 + 9));
  destroy_bitmap(src);
  destroy_bitmap(deform);
  destroy_bitmap(dest);
}

// Row by row and pixel by pixel give the same bytes, whatever the sizes and windows: wavlor's
// picture that is its own deform map, wavlor2's separate map, windows at the far edges, and a
// destination that is a sub-bitmap.
TEST(Deform, RowByRowMatchesPixelByPixel) {
  struct Case {
    const char *what;
    int w, h, deformX, deformY, srcX, srcY;
    bool sameSourceAndDeform, subBitmap;
  };
  const Case cases[] = {
      {"wavlor's background", 320, 200, 150, 90, 300, 180, true, false},
      {"wavlor2's wobble", 320, 200, 37, 11, 64, 5, false, false},
      {"windows at the far edges", 320, 200, 280, 120, 341, 120, false, false},
      {"one pixel", 1, 1, 599, 319, 0, 0, false, false},
      {"odd width, one row", 77, 1, 3, 0, 9, 300, false, false},
      {"into a sub-bitmap", 100, 60, 5, 7, 11, 13, false, true},
  };
  unsigned seed = 15;
  auto noise = [&seed](int, int) { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    BITMAP *src = Filled(c.w + 640, c.h + 320, noise);
    BITMAP *deform = c.sameSourceAndDeform ? src : Filled(c.w + 600, c.h + 320, noise);
    BITMAP *parent[2] = {Filled(c.w + 20, c.h + 20, noise), nullptr};
    parent[1] = create_bitmap_ex(8, parent[0]->w, parent[0]->h);
    blit(parent[0], parent[1], 0, 0, 0, 0, parent[0]->w, parent[0]->h);
    BITMAP *dest[2];
    for (int i = 0; i < 2; ++i) {
      dest[i] = c.subBitmap ? create_sub_bitmap(parent[i], 9, 4, c.w, c.h)
                            : create_bitmap_ex(8, c.w, c.h);
    }
    DeformBitmapScrollByPixel(dest[0], src, deform, c.deformX, c.deformY, c.srcX, c.srcY);
    DeformBitmapScroll(dest[1], src, deform, c.deformX, c.deformY, c.srcX, c.srcY);
    BITMAP *whole[2] = {c.subBitmap ? parent[0] : dest[0], c.subBitmap ? parent[1] : dest[1]};
    for (int y = 0; y < whole[0]->h; ++y) {
      ASSERT_EQ(std::memcmp(whole[0]->line[y], whole[1]->line[y], whole[0]->w), 0) << "row " << y;
    }
    for (int i = 0; i < 2; ++i) {
      destroy_bitmap(dest[i]);
      destroy_bitmap(parent[i]);
    }
    if (deform != src) destroy_bitmap(deform);
    destroy_bitmap(src);
  }
}

TEST(RotatedBack, CoversTheScreenAndTurnsAndBreathes) {
  // Texel values never 0, so a pixel left at 0 was not covered.
  BITMAP *texture = Filled(256, 256, [](int u, int) { return std::max(1, u); });
  BITMAP *dest = create_bitmap_ex(8, 320, 200);
  for (int angle = 0; angle < 256; angle += 8) {
    clear_to_color(dest, 0);
    drawRotatedBack(dest, texture, itofix(angle));
    int untouched = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) untouched += dest->line[y][x] == 0;
    }
    EXPECT_EQ(untouched, 0) << angle;
  }
  // At angle 0 the square's half diagonal is 420: corner (0, 0) of the
  // texture sits at (580, 100) and column 255 at (-260, 100) along the middle row.
  drawRotatedBack(dest, texture, 0);
  for (int x : {0, 160, 319}) EXPECT_NEAR(dest->line[100][x], (580.0 - x) / 840 * 255, 2) << x;
  // A quarter turn: the largest square, 570, with the diagonal running down the middle column.
  drawRotatedBack(dest, texture, itofix(64));
  for (int y : {0, 100, 199}) EXPECT_NEAR(dest->line[y][160], (670.0 - y) / 1140 * 255, 2) << y;
  destroy_bitmap(texture);
  destroy_bitmap(dest);
}

TEST(Aim, AnArrowAboveTheOriginPointingAtIt) {
  Z3DObject aim;
  Z3DInitObject(&aim);
  InitAim(&aim);
  ASSERT_EQ(aim.vertexCount, 7);
  ASSERT_EQ(aim.faceCount, 3);
  const int expected[7][2] = {{0, -100},  {-20, -120}, {20, -120}, {-10, -120},
                              {10, -120}, {-10, -140}, {10, -140}};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(aim.vertices[i].x, itofix(expected[i][0])) << i;
    EXPECT_EQ(aim.vertices[i].y, itofix(expected[i][1])) << i;
    EXPECT_EQ(aim.vertices[i].z, 0) << i;
  }
  EXPECT_EQ(aim.faces[1].va, 5);
  EXPECT_EQ(aim.faces[2].vb, 4);
  BITMAP *dest = create_bitmap_ex(8, 320, 200);
  set_projection_viewport(0, 0, 320, 200);
  Z3DSelectVariant(Z3DVariant::wavlor);
  for (int i = 0; i < 3; ++i) aim.faces[i].color = 50;
  clear_bitmap(dest);
  Z3DPlaceObject(&aim, 0, 0, itofix(400), 0, 0, 0);
  Z3DRenderObject(dest, &aim);
  // Tip at (160, 75), head up to row 70, shaft up to row 65.
  EXPECT_EQ(dest->line[72][160], 50);
  EXPECT_EQ(dest->line[67][160], 50);
  EXPECT_EQ(dest->line[78][160], 0);
  EXPECT_EQ(dest->line[100][160 + 44], 0);
  clear_bitmap(dest);
  Z3DPlaceObject(&aim, 0, 0, itofix(400), 0, 0, itofix(64));
  Z3DRenderObject(dest, &aim);
  EXPECT_EQ(dest->line[72][160], 0);
  // A quarter turn lays the arrow on the middle row, its head 40 to 48 pixels out.
  EXPECT_TRUE(dest->line[100][160 + 44] == 50 || dest->line[100][160 - 44] == 50);
  Z3DDeleteObject(&aim);
  destroy_bitmap(dest);
}

TEST(Contracts, MisusesFailLoudlyInsteadOfWritingOutsideABitmap) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  BITMAP *small = create_bitmap_ex(8, 100, 100), *wide = create_bitmap_ex(16, 320, 200);
  BITMAP *light = create_bitmap_ex(16, 58, 58);
  static DeformTable record;
  static TunnelTable table;
  EXPECT_DEATH(DrawTunnel(small, table, 0, 0, &record), "");
  EXPECT_DEATH(DrawTunnel(wide, table, 0, 0, &record), "");
  EXPECT_DEATH(FadeBitmap(wide, 10, 128), "");
  EXPECT_DEATH(AddLight(small, light, 10, 10), "");
  EXPECT_DEATH(DrawPlasma(wide, small, 0, 0, 0), "");
  destroy_bitmap(small);
  destroy_bitmap(wide);
  destroy_bitmap(light);
}

}  // namespace
