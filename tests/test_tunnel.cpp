// Tunnel tables, texture copies, the wave table and both programs' tunnel drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "effects.h"

namespace {

// Gives the expected value for byte-swapped tables: 0x8000 becomes 0x0080, and swapping twice
// returns the original entry.
uint16_t Swapped(uint16_t entry) {
  return uint16_t((entry & 0xff) << 8 | entry >> 8);
}

// In deep2, flat2 and wideDeep2 an entry is the angle times 256 plus a distance term. The other
// three hold the same kind of entry with its two bytes exchanged.
struct Tables {
  TunnelTable deep, deep2, flat, flat2;
  WideTunnelTable wideDeep2, wideFlat;
};

// The tables are built on the first call and then shared by the tests, so they are handed out
// const. They live on the heap because together they take about 1.5 MB.
const Tables &BuiltTables() {
  static const std::unique_ptr<Tables> tables = [] {
    auto built = std::make_unique<Tables>();
    // The first flag asks for swapped bytes, the second for the deep distance term, which falls
    // off as 4096 / distance; without it the term is the distance itself.
    CalcTunnelLookup(built->deep, 1, 1);
    CalcTunnelLookup(built->deep2, 0, 1);
    CalcTunnelLookup(built->flat, 1, 0);
    CalcTunnelLookup(built->flat2, 0, 0);
    CalcTunnelLookup(built->wideDeep2, 0, 1);
    CalcTunnelLookup(built->wideFlat, 1, 0);
    return built;
  }();
  return *tables;
}

TEST(TunnelTables, EntriesAtTheCentreAndOnTheMiddleRowAndColumn) {
  const Tables &t = BuiltTables();
  // Takes coordinates relative to the centre, which lies at column 160, row 100. So x may run from
  // -160 to 159 and y from -100 to 99.
  auto at = [](const TunnelTable &table, int x, int y) { return table[(y + 100) * 320 + x + 160]; };
  // The distance term is added to the angle, not masked to a byte, so large terms spill over. At
  // distance 10 the deep term is 4096 / 10 = 409, giving 0x8000 + 409 = 0x8199; at (30, 30) the
  // flat one is the root of 1800, cut to 42.
  const struct {
    const char *what;
    uint16_t entry, expected;
  } cases[] = {
      {"centre, unswapped", at(t.deep2, 0, 0), 0x8000},
      {"centre, swapped", at(t.deep, 0, 0), 0x0080},
      {"centre, flat", at(t.flat2, 0, 0), 0x8000},
      {"centre of the wide table", t.wideDeep2[200 * 640 + 320], 0x8000},
      {"distance 1, deep: 4096 carries 16 into the high byte", at(t.deep2, 1, 0), 0x9000},
      {"distance 17, deep: below 256", at(t.deep2, 17, 0), 0x80f0},
      {"middle row, flat", at(t.flat2, -10, 0), 0x800a},
      {"middle row, deep", at(t.deep2, 10, 0), 0x8000 + 409},
      {"middle column starts from angle 0", at(t.deep2, 0, 10), 409},
      {"middle column, flat", at(t.flat2, 0, -100), 100},
      {"a quarter of a half turn", at(t.flat2, 30, 30), 0x4000 + 42},
      {"the other side", at(t.flat2, -30, 30), uint16_t(0xc000 + 42)},
  };
  for (const auto &c : cases) EXPECT_EQ(c.entry, c.expected) << c.what;
}

TEST(TunnelTables, SwappedTablesAreTheExactByteExchange) {
  const Tables &t = BuiltTables();
  // Differences are counted and checked once at the end, so a broken table gives one failure
  // instead of thousands.
  int mismatches = 0;
  for (int p = 0; p < 320 * 200; ++p) {
    mismatches += t.deep[p] != Swapped(t.deep2[p]);
    mismatches += t.flat[p] != Swapped(t.flat2[p]);
  }
  struct Wide {
    WideTunnelTable table;
  };
  // The shared tables have no unswapped flat wide table, so the reference for wideFlat is built
  // here, on the heap since it takes half a megabyte.
  auto wideFlat2 = std::make_unique<Wide>();
  CalcTunnelLookup(wideFlat2->table, 0, 0);
  for (int p = 0; p < 640 * 400; ++p) mismatches += t.wideFlat[p] != Swapped(wideFlat2->table[p]);
  EXPECT_EQ(mismatches, 0);
}

// _map and _image are globals that the drawing code reads and some tests overwrite, so SetUp
// refills them, and the wave record, before each test.
class TunnelDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    dest = create_bitmap_ex(8, 320, 200);
    other = create_bitmap_ex(8, 320, 200);
    // The factor 7 alone would repeat on every 256-entry row; adding 13 per row makes a lookup
    // that is one row off show up as well.
    for (int i = 0; i < 65536; ++i) _map[i] = uint8_t(i * 7 + (i >> 8) * 13);
    for (int i = 0; i < 64000; ++i) _image[i] = uint8_t(i % 5);
    record = DeformTable{};
    for (int i = 0; i < 256; ++i) record.values[i] = (i * 37) % 90;
  }
  void TearDown() override {
    destroy_bitmap(dest);
    destroy_bitmap(other);
  }
  // Compares row by row through the line pointers, so it does not rely on rows being adjacent in
  // memory.
  bool Same() const {
    for (int y = 0; y < 200; ++y) {
      if (memcmp(dest->line[y], other->line[y], 320) != 0) return false;
    }
    return true;
  }
  BITMAP *dest = nullptr, *other = nullptr;
  DeformTable record;
};

TEST_F(TunnelDrawing, WavlorPixelsFollowTableWaveAndOffsetPicture) {
  const TunnelTable &table = BuiltTables().deep;
  DrawTunnel(dest, table, 3, 250, &record);
  for (int p : {0, 1, 319, 320, 32160, 63999}) {
    uint16_t e = table[p];
    // The wave is picked by the entry's high byte, and the sum wraps at 65536. At the centre, p =
    // 32160, the entry is 0x0080 and the wave 0, so k = 128 + 1018 = 1146; _map holds 138 there
    // and _image 0, so the pixel is 138.
    int k = (e + (3 << 8 | 250) + record.values[e >> 8]) & 0xffff;
    EXPECT_EQ(dest->line[p / 320][p % 320], uint8_t(_image[p] + _map[k])) << p;
  }
  // Offsets count modulo 256.
  DrawTunnel(other, table, 3 + 256, 250 - 512, &record);
  EXPECT_TRUE(Same());
  // A wave value of 256 moves the lookup by one texture row.
  DeformTable lifted = record;
  // Adding 256 to each wave value must equal raising the high offset from 3 to 4, which the next
  // two calls compare.
  for (int &value : lifted.values) value += 256;
  DrawTunnel(other, table, 4, 250, &record);
  DrawTunnel(dest, table, 3, 250, &lifted);
  EXPECT_TRUE(Same());
}

// Every pixel of both tunnels against the lookup written out pixel by pixel, with waves that
// bend backwards and by more than a turn of the texture, and offsets past a byte.
TEST_F(TunnelDrawing, EveryPixelIsThePlainLookup) {
  const TunnelTable &table = BuiltTables().deep;
  const WideTunnelTable &wide = BuiltTables().wideDeep2;
  // The mask also brings negative sums back into the 65536 texels, so backward waves wrap round.
  auto texel = [](uint16_t entry, int offset, const int *values) {
    return _map[(entry + offset + values[entry >> 8]) & 0xffff];
  };
  const struct {
    int low, high, cx, cy, spread;
  } cases[] = {{250, 3, 0, 0, 90}, {-7, 300, 40, -30, 700}, {0, 0, -159, 99, 70000}};
  for (const auto &c : cases) {
    // Spreads the values between -spread and +spread; 70000 is more than the whole texture of
    // 65536 texels.
    for (int i = 0; i < 256; ++i) record.values[i] = (i * 7919) % (2 * c.spread + 1) - c.spread;
    // Only the low byte of each offset counts: -7 becomes 249 and 300 becomes 44, so the offset is
    // 44 * 256 + 249 = 11513.
    int offset = (c.high & 255) << 8 | (c.low & 255);
    DrawTunnel(dest, table, c.high, c.low, &record);
    // The wide overload takes the low offset before the high one, the reverse of the call above.
    DrawTunnel(other, wide, c.cx, c.cy, c.low, c.high, &record);
    // The window's top left corner in the 640x400 table: cx = 40, cy = -30 gives column 120, row
    // 130.
    int left = 160 - c.cx, top = 100 - c.cy, wrong = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        uint8_t plain =
            uint8_t(_image[y * 320 + x] + texel(table[y * 320 + x], offset, record.values));
        // The wide tunnel shows the texel alone, with no _image added.
        uint8_t plainWide = texel(wide[(top + y) * 640 + left + x], offset, record.values);
        wrong += dest->line[y][x] != plain || other->line[y][x] != plainWide;
      }
    }
    EXPECT_EQ(wrong, 0) << "spread " << c.spread;
  }
}

TEST_F(TunnelDrawing, Wavlor2WindowFollowsTheVanishingPointAndSticksToTheEdges) {
  const WideTunnelTable &table = BuiltTables().wideDeep2;
  std::fill(std::begin(_map), std::end(_map), 0);
  _map[0x8000] = 77;  // only the table's centre reads it with no offset
  std::fill(std::begin(record.values), std::end(record.values), 0);
  const struct {
    // The table's centre, column 320, row 200, appears at 160 + cx, 100 + cy. The last case puts
    // it one pixel beyond the right and bottom edges, so nothing is found.
    int cx, cy, shownX, shownY;
  } cases[] = {{0, 0, 160, 100}, {-159, -99, 1, 1}, {100, 50, 260, 150}, {160, 100, 320, 200}};
  for (const auto &c : cases) {
    clear_bitmap(dest);
    DrawTunnel(dest, table, c.cx, c.cy, 0, 0, &record);
    int count = 0, foundX = -1, foundY = -1;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        if (dest->line[y][x] == 77) {
          ++count;
          foundX = x;
          foundY = y;
        }
      }
    }
    bool inside = c.shownX < 320 && c.shownY < 200;
    EXPECT_EQ(count, inside ? 1 : 0) << c.cx << "," << c.cy;
    if (inside) {
      EXPECT_EQ(foundX, c.shownX);
      EXPECT_EQ(foundY, c.shownY);
    }
  }
  for (int i = 0; i < 65536; ++i) _map[i] = uint8_t(i ^ i >> 8);
  // Beyond the limits the window stays put: 200 draws as 160, where it starts at table column 0,
  // and below, -300 and -150 draw as -159 and -99.
  DrawTunnel(dest, table, 200, 0, 9, 1, &record);
  DrawTunnel(other, table, 160, 0, 9, 1, &record);
  EXPECT_TRUE(Same());
  DrawTunnel(dest, table, -300, -150, 9, 1, &record);
  DrawTunnel(other, table, -159, -99, 9, 1, &record);
  EXPECT_TRUE(Same());
}

TEST_F(TunnelDrawing, BitmapTunnelReadsTheTextureDirectly) {
  const WideTunnelTable &table = BuiltTables().wideFlat;
  BITMAP *texture = create_bitmap_ex(8, 256, 256);
  for (int v = 0; v < 256; ++v) {
    for (int u = 0; u < 256; ++u) texture->line[v][u] = uint8_t(u * 3 + v);
  }
  DrawTunnelBitmap(dest, table, 10, -20, 5, 300, texture);
  // Both corners and the pixel (170, 80), which falls on the table's centre: 150 + 170 = 320 and
  // 120 + 80 = 200.
  for (auto [x, y] : {std::pair{0, 0}, std::pair{170, 80}, std::pair{319, 199}}) {
    uint16_t e = table[(100 + 20 + y) * 640 + (160 - 10) + x];
    // The low byte of k is the texture column and the high byte its row; neither a wave nor _image
    // takes part.
    int k = (e + (300 % 256 << 8 | 5)) & 0xffff;
    EXPECT_EQ(dest->line[y][x], uint8_t((k & 255) * 3 + (k >> 8))) << x << "," << y;
  }
  destroy_bitmap(texture);
}

TEST(TunnelMap, CopiesTextureAndOffsetPicture) {
  // Larger than 256x256 on purpose: only the top left part is copied, and rows 300 pixels wide
  // must land 256 entries apart in _map.
  BITMAP *texture = create_bitmap_ex(8, 300, 260);
  BITMAP *image = create_bitmap_ex(8, 320, 200);
  for (int y = 0; y < 260; ++y) {
    for (int x = 0; x < 300; ++x) putpixel(texture, x, y, (x + 2 * y) & 255);
  }
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) putpixel(image, x, y, (x * y) & 255);
  }
  SetTunnelMap(texture, image);
  EXPECT_EQ(_map[3 * 256 + 5], 11);
  EXPECT_EQ(_map[255 * 256 + 255], (255 + 510) & 255);
  EXPECT_EQ(_image[199 * 320 + 319], (199 * 319) & 255);
  clear_to_color(texture, 9);
  // Without a picture the call replaces the texture only; _image keeps what the first call stored.
  SetTunnelMap(texture);
  EXPECT_EQ(_map[65535], 9);
  EXPECT_EQ(_image[199 * 320 + 319], (199 * 319) & 255);
  destroy_bitmap(texture);
  destroy_bitmap(image);
}

TEST(DeformTable, ConstantWavesGiveEqualValuesInEachProgram) {
  // With zero frequencies every index reads the same angle. At phase 64 the four sines are each 1:
  // wavlor gives 4 * 128 / 6 + 128 = 213 whatever the amplitude, wavlor2 at amplitude 256 gives 4
  // * 128 + 128 = 640.
  const struct {
    EffectsVariant variant;
    int phase, amplitude, value;
  } cases[] = {
      {EffectsVariant::wavlor, 0, 0, 128},       {EffectsVariant::wavlor, 64, 0, 213},
      {EffectsVariant::wavlor, 192, 0, 43},      {EffectsVariant::wavlor2, 0, 101, 50},
      {EffectsVariant::wavlor2, 0, 0, 0},        {EffectsVariant::wavlor2, 64, 256, 640},
      {EffectsVariant::wavlor2, 192, 128, -192},
  };
  for (const auto &c : cases) {
    // The variant is a global choice that lasts until the next call, so it is set before each
    // table is computed.
    EffectsSelectVariant(c.variant);
    DeformTable record{};
    record.phase1 = record.phase2 = record.phase3 = record.phase4 = c.phase;
    record.amplitude = c.amplitude;
    DoDeformTable(&record, 12345);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(record.values[i], c.value) << i << " " << c.phase;
  }
}

TEST(DeformTable, WavlorUsesWholeAnglesAndWavlor2KeepsTheFraction) {
  DeformTable record{};
  // Half an angle unit per index, so index 65 stands at 32.5. The other three waves stay at angle
  // 0 and add nothing.
  record.freq1 = ftofix(0.5);
  record.amplitude = 256;
  EffectsSelectVariant(EffectsVariant::wavlor);
  DoDeformTable(&record, 0);
  // Whole angles: indexes 2k and 2k + 1 read the same angle k.
  EXPECT_EQ(record.values[64], record.values[65]);
  // Angle 32 is an eighth of a turn: 0.707 * 128 / 6 is about 15, so the value is 143.
  EXPECT_EQ(record.values[64], fixtoi(fixsin(itofix(32)) * 128 / 6) + 128);
  EffectsSelectVariant(EffectsVariant::wavlor2);
  DoDeformTable(&record, 0);
  EXPECT_NE(record.values[64], record.values[65]);
  // The sine of 32.5 is about 0.716, and 0.716 * 128 rounds to 92, so the value is 220.
  EXPECT_EQ(record.values[65], fixtoi(fixsin(ftofix(32.5)) * 128) + 128);
  EffectsSelectVariant(EffectsVariant::wavlor);
}

}  // namespace
