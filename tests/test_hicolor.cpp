// Colour tables and helpers: shade and sum tables, layer combining, additive light, fading and
// wavlor's colour maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "effects.h"

namespace {

struct Lookup {
  ColorLookup table;
};

int Pack(int r, int g, int b) {
  return makecol16(r, g, b);
}

TEST(ShadeLookup, RampsFromBlackThroughTheColourToWhite) {
  PALETTE palette;
  for (int i = 0; i < 256; ++i) palette[i] = RGB{uint8_t(i / 4), uint8_t(63 - i / 4), 20, 0};
  palette[7] = RGB{32, 0, 16, 0};
  palette[9] = RGB{0, 0, 0, 0};
  auto lookup = std::make_unique<Lookup>();
  CalcShadeLookup(lookup->table, palette);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(lookup->table[i], 0) << i;
    ASSERT_EQ(lookup->table[128 * 256 + i],
              Pack(4 * palette[i].r, 4 * palette[i].g, 4 * palette[i].b))
        << i;
  }
  EXPECT_EQ(lookup->table[64 * 256 + 7], Pack(64, 0, 32));
  EXPECT_EQ(lookup->table[192 * 256 + 7], Pack(192, 128, 160));
  EXPECT_EQ(lookup->table[255 * 256 + 9], 0xffff);
}

TEST(AddLookup, SaturatedSumsOfTwoPalettes) {
  PALETTE white, black, ramp;
  for (int i = 0; i < 256; ++i) {
    white[i] = RGB{63, 63, 63, 0};
    black[i] = RGB{0, 0, 0, 0};
    ramp[i] = RGB{uint8_t(i / 4), uint8_t(i % 64), uint8_t(63 - i / 4), 0};
  }
  auto lookup = std::make_unique<Lookup>();
  CalcAddLookup(lookup->table, white, white);
  EXPECT_EQ(lookup->table[12345], Pack(255, 255, 255));
  // A black high palette makes every row a copy of the low one, and the
  // other way round every column.
  CalcAddLookup(lookup->table, ramp, black);
  for (int row : {0, 99, 255}) {
    for (int j = 0; j < 256; j += 15) {
      ASSERT_EQ(lookup->table[row * 256 + j], Pack(4 * ramp[j].r, 4 * ramp[j].g, 4 * ramp[j].b));
    }
  }
  CalcAddLookup(lookup->table, black, ramp);
  EXPECT_EQ(lookup->table[200 * 256 + 3], Pack(4 * ramp[200].r, 4 * ramp[200].g, 4 * ramp[200].b));
}

TEST(CombineLayers, LooksUpHighTimes256PlusLowInTheCommonRectangle) {
  auto lookup = std::make_unique<Lookup>();
  for (int i = 0; i < 65536; ++i) lookup->table[i] = uint16_t(i ^ 0x5a5a);
  BITMAP *dest = create_bitmap_ex(16, 100, 80);
  BITMAP *high = create_bitmap_ex(8, 60, 90), *low = create_bitmap_ex(8, 120, 50);
  clear_to_color(dest, 0x1234);
  clear_to_color(high, 3);
  clear_to_color(low, 200);
  CombineLayers(dest, high, low, lookup->table);
  EXPECT_EQ(getpixel(dest, 0, 0), (3 * 256 + 200) ^ 0x5a5a);
  EXPECT_EQ(getpixel(dest, 59, 49), (3 * 256 + 200) ^ 0x5a5a);
  EXPECT_EQ(getpixel(dest, 60, 0), 0x1234);
  EXPECT_EQ(getpixel(dest, 0, 50), 0x1234);
  destroy_bitmap(dest);
  destroy_bitmap(high);
  destroy_bitmap(low);
}

// Bytes from a fixed-seed generator, so every index and table entry differs from its neighbours.
struct Noise {
  unsigned seed;
  int operator()() { return int((seed = seed * 1103515245u + 12345u) >> 16); }
};

BITMAP *NoiseBitmap(int depth, int w, int h, Noise &noise) {
  BITMAP *bitmap = create_bitmap_ex(depth, w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) putpixel(bitmap, x, y, noise() & (depth == 8 ? 0xff : 0xffff));
  }
  return bitmap;
}

bool SameBitmaps(BITMAP *a, BITMAP *b) {
  int rowBytes = a->w * ((bitmap_color_depth(a) + 7) / 8);
  for (int y = 0; y < a->h; ++y) {
    if (std::memcmp(a->line[y], b->line[y], rowBytes) != 0) {
      ADD_FAILURE() << "row " << y;
      return false;
    }
  }
  return true;
}

// Block by block and pixel by pixel give the same bytes: widths below, at and between whole
// blocks, rows longer than the stretch of indices made at once, layers of other sizes than the
// destination, the extreme levels, and sub-bitmaps whose rows lie inside wider parents (the parents
// compared whole, so nothing lands outside).
TEST(CombineLayers, MatchesThePlainFormByteForByte) {
  struct Case {
    const char *what;
    int w, h, highW, highH, lowW, lowH;
    bool subBitmaps;
    int fill;  // -1 noise, else the value of every layer pixel
  };
  const Case cases[] = {
      {"the shows' screen", 320, 200, 320, 200, 320, 200, false, -1},
      {"rows longer than a screen's", 700, 3, 700, 3, 700, 3, false, -1},
      {"one pixel", 1, 1, 1, 1, 1, 1, false, -1},
      {"under one block", 15, 3, 15, 3, 15, 3, false, -1},
      {"one block and one pixel", 17, 2, 40, 2, 17, 9, false, -1},
      {"narrowest layer decides", 100, 80, 60, 90, 120, 50, false, -1},
      {"sub-bitmaps", 77, 21, 77, 21, 77, 21, true, -1},
      {"level 255 over colour 255", 48, 4, 48, 4, 48, 4, false, 255},
      {"level 0 over colour 0", 48, 4, 48, 4, 48, 4, false, 0},
  };
  Noise noise{7};
  auto lookup = std::make_unique<Lookup>();
  for (uint16_t &entry : lookup->table) entry = uint16_t(noise());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BITMAP *> made;
    auto within = [&](BITMAP *parent, int w, int h) {
      made.push_back(parent);
      if (c.subBitmaps) made.push_back(create_sub_bitmap(parent, 7, 3, w, h));
      return made.back();
    };
    int margin = c.subBitmaps ? 12 : 0;
    auto layer = [&](int w, int h) {
      BITMAP *parent = NoiseBitmap(8, w + margin, h + margin, noise);
      if (c.fill >= 0) clear_to_color(parent, c.fill);
      return within(parent, w, h);
    };
    BITMAP *high = layer(c.highW, c.highH), *low = layer(c.lowW, c.lowH);
    BITMAP *parents[2] = {NoiseBitmap(16, c.w + margin, c.h + margin, noise), nullptr};
    parents[1] = create_bitmap_ex(16, parents[0]->w, parents[0]->h);
    blit(parents[0], parents[1], 0, 0, 0, 0, parents[0]->w, parents[0]->h);
    CombineLayersByPixel(within(parents[0], c.w, c.h), high, low, lookup->table);
    CombineLayers(within(parents[1], c.w, c.h), high, low, lookup->table);
    EXPECT_TRUE(SameBitmaps(parents[0], parents[1]));
    for (auto b = made.rbegin(); b != made.rend(); ++b) destroy_bitmap(*b);
  }
}

// Eight at a time and one at a time give the same pixels: every pair of channel extremes (each
// channel empty, one step in, one short of full, full) at every place within and after a block,
// rows of every length up to five blocks, unaligned starts, and a row added to itself.
TEST(AddRowSaturated, MatchesThePlainFormByteForByte) {
  std::vector<uint16_t> levels;
  for (int r : {0, 1, 16, 30, 31}) {
    for (int g : {0, 1, 32, 62, 63}) {
      for (int b : {0, 1, 16, 30, 31}) levels.push_back(uint16_t(r << 11 | g << 5 | b));
    }
  }
  const int n = int(levels.size());
  std::vector<uint16_t> in(n * n + 1), plain(n * n + 1), fast;
  for (int i = 0; i < n * n; ++i) {
    in[i] = levels[i / n];
    plain[i] = levels[i % n];
  }
  fast = plain;
  AddRowSaturatedByPixel(plain.data(), in.data(), n * n);
  AddRowSaturated(fast.data(), in.data(), n * n);
  EXPECT_EQ(plain, fast);

  Noise noise{3};
  std::vector<uint16_t> row(48), sprite(48);
  for (int start : {0, 1}) {
    for (int count = 0; count <= 40; ++count) {
      for (int i = 0; i < 48; ++i) {
        row[i] = uint16_t(noise());
        sprite[i] = uint16_t(noise());
      }
      std::vector<uint16_t> expected = row;
      AddRowSaturatedByPixel(expected.data() + start, sprite.data() + 1 - start, count);
      AddRowSaturated(row.data() + start, sprite.data() + 1 - start, count);
      ASSERT_EQ(row, expected) << "start " << start << ", count " << count;
    }
  }
  std::vector<uint16_t> self = in, selfPlain = in;
  AddRowSaturatedByPixel(selfPlain.data(), selfPlain.data(), n * n);
  AddRowSaturated(self.data(), self.data(), n * n);
  EXPECT_EQ(self, selfPlain);
}

class AddLightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dest = create_bitmap_ex(16, 320, 200);
    sprite = create_bitmap_ex(16, 58, 58);
    clear_to_color(dest, 0);
    // Each sprite row carries its number plus one in green, so none is black.
    for (int y = 0; y < 58; ++y) {
      for (int x = 0; x < 58; ++x) putpixel(sprite, x, y, (y + 1) << 5);
    }
  }
  void TearDown() override {
    destroy_bitmap(dest);
    destroy_bitmap(sprite);
  }
  // Destination rows written in column x, and the sprite row shown on the first of them.
  std::pair<int, int> RowsDrawn(int x) const {
    int count = 0, firstSpriteRow = -1;
    for (int y = 0; y < 200; ++y) {
      int pixel = getpixel(dest, x, y);
      if (pixel == 0) continue;
      if (firstSpriteRow < 0) firstSpriteRow = (pixel >> 5) - 1;
      ++count;
    }
    return {count, firstSpriteRow};
  }
  BITMAP *dest = nullptr, *sprite = nullptr;
};

TEST_F(AddLightTest, ClipsRowsAsTheTableSaysAndSkipsOutsideColumns) {
  const struct {
    int x, y, rows, firstSpriteRow;
  } cases[] = {{100, 0, 57, 1}, {100, -49, 8, 50}, {100, 150, 48, 0}, {100, 10, 58, 0},
               {0, 10, 0, -1},  {265, 10, 0, -1},  {100, -50, 0, -1}, {100, 190, 0, -1}};
  for (const auto &c : cases) {
    clear_to_color(dest, 0);
    AddLight(dest, sprite, c.x, c.y);
    auto [rows, first] = RowsDrawn(std::clamp(c.x, 0, 319) + 10);
    EXPECT_EQ(rows, c.rows) << c.x << "," << c.y;
    EXPECT_EQ(first, c.firstSpriteRow) << c.x << "," << c.y;
  }
  // At the right edge the light stops there instead of spilling onto the next row.
  clear_to_color(dest, 0);
  AddLight(dest, sprite, 264, 20);
  EXPECT_EQ(getpixel(dest, 319, 30), 11 << 5);
  EXPECT_EQ(getpixel(dest, 0, 31), 0);
  EXPECT_EQ(getpixel(dest, 1, 31), 0);
}

TEST_F(AddLightTest, WhiteSaturatesAndBlackChangesNothing) {
  clear_to_color(dest, Pack(120, 40, 200));
  clear_to_color(sprite, 0);
  AddLight(dest, sprite, 50, 50);
  EXPECT_EQ(getpixel(dest, 60, 60), Pack(120, 40, 200));
  PutPixelAdd(dest, dest, 10, 10, 0, 0, 0);
  EXPECT_EQ(getpixel(dest, 10, 10), Pack(120, 40, 200));
  clear_to_color(sprite, 0xffff);
  AddLight(dest, sprite, 50, 50);
  EXPECT_EQ(getpixel(dest, 60, 60), 0xffff);
  PutPixelAdd(dest, dest, 10, 10, 255, 255, 255);
  EXPECT_EQ(getpixel(dest, 10, 10), 0xffff);
  // Channel by channel: green saturates, red and blue add.
  BITMAP *src = create_bitmap_ex(16, 4, 4);
  clear_to_color(src, 3 << 11 | 60 << 5 | 4);
  PutPixelAdd(dest, src, 1, 1, 8 * 5, 4 * 10, 8 * 6);
  EXPECT_EQ(getpixel(dest, 1, 1), 8 << 11 | 63 << 5 | 10);
  destroy_bitmap(src);
}

TEST(FadeBitmap, ScalesDownToTheFloor) {
  BITMAP *bitmap = create_bitmap_ex(8, 320, 2);
  auto fade = [&](float f, int floor, int value) {
    bitmap->line[1][5] = uint8_t(value);
    FadeBitmap(bitmap, f, floor);
    return int(bitmap->line[1][5]);
  };
  const struct {
    float f;
    int floor, value, faded;
  } cases[] = {{10, 128, 0, 128},   {10, 128, 142, 128}, {10, 128, 143, 128},
               {10, 128, 150, 134}, {10, 128, 255, 229}, {0.5f, 0, 200, 0},
               {0.5f, 50, 200, 50}, {-3, -5, 90, 0},     {1000, 0, 255, 254}};
  for (const auto &c : cases)
    EXPECT_EQ(fade(c.f, c.floor, c.value), c.faded) << c.f << " " << c.value;
  destroy_bitmap(bitmap);
}

TEST(ColourMaps, EntriesOfWavlorsTables) {
  static COLOR_MAP map;
  const struct {
    const char *name;
    void (*build)(COLOR_MAP *);
    int a, b, entry;
  } cases[] = {
      {"tableGlenz1", [](COLOR_MAP *m) { CalcAddMap(m, 2, 127); }, 100, 100, 127},
      {"tableGlenz1", [](COLOR_MAP *m) { CalcAddMap(m, 2, 127); }, 21, 10, 20},
      {"tableGlenz2", [](COLOR_MAP *m) { CalcAddMap(m, 4, 127); }, 203, 10, 60},
      {"tableGlenz3", [](COLOR_MAP *m) { CalcAddMap(m, 8, 127); }, 255, 100, 127},
      {"tableBalls", [](COLOR_MAP *m) { CalcAddMap(m, 2, 255); }, 255, 200, 255},
      {"tableBalls", [](COLOR_MAP *m) { CalcAddMap(m, 2, 255); }, 101, 120, 170},
      {"light1", CalcMultiplyMap, 255, 255, 254},
      {"light1", CalcMultiplyMap, 128, 100, 50},
      {"light2", [](COLOR_MAP *m) { CalcAverageMap(m, 127); }, 200, 100, 127},
      {"light2", [](COLOR_MAP *m) { CalcAverageMap(m, 127); }, 21, 10, 15},
  };
  for (const auto &c : cases) {
    c.build(&map);
    EXPECT_EQ(map.data[c.a][c.b], c.entry) << c.name << " [" << c.a << "][" << c.b << "]";
  }
}

}  // namespace
