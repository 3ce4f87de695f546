// Colour tables and helpers: 16-bit shade and sum tables, layer combining, additive light,
// fading, and wavlor's colour maps.
#include <algorithm>
#include <cstring>

#include "variant.h"
#include "wasm_lanes.h"

namespace {

// 8-bit components into a 16-bit colour, the way makecol16 packs them.
uint16_t Pack(int r, int g, int b) {
  return uint16_t((r >> 3) << _rgb_r_shift_16 | (g >> 2) << _rgb_g_shift_16 |
                  (b >> 3) << _rgb_b_shift_16);
}

// Two 5-6-5 pixels added channel by channel, each saturated. Always inlined: the row adder's
// blocks vectorise only with it in place.
[[gnu::always_inline]] inline uint16_t AddSaturated(int a, int b) {
  int red = std::min(31, ((a >> 11) & 31) + ((b >> 11) & 31));
  int green = std::min(63, ((a >> 5) & 63) + ((b >> 5) & 63));
  int blue = std::min(31, (a & 31) + (b & 31));
  return uint16_t(red << 11 | green << 5 | blue);
}

constexpr int kLightSize = 58;

}  // namespace

void CalcShadeLookup(ColorLookup &table, const RGB *palette) {
  for (int i = 0; i < 256; ++i) {
    const double colour[3] = {4.0 * palette[i].r, 4.0 * palette[i].g, 4.0 * palette[i].b};
    table[128 * 256 + i] = Pack(int(colour[0]), int(colour[1]), int(colour[2]));
    // Straight ramps from black to the colour and from the colour towards
    // white, a multiple of 1/128 per level, so the floors are exact.
    double darker[3] = {0, 0, 0};
    for (int m = 0; m < 128; ++m) {
      table[m * 256 + i] = Pack(int(darker[0]), int(darker[1]), int(darker[2]));
      for (int c = 0; c < 3; ++c) darker[c] += colour[c] / 128;
    }
    double lighter[3] = {colour[0], colour[1], colour[2]};
    for (int m = 1; m < 128; ++m) {
      for (int c = 0; c < 3; ++c) lighter[c] += (256 - colour[c]) / 128;
      table[(128 + m) * 256 + i] = Pack(int(lighter[0]), int(lighter[1]), int(lighter[2]));
    }
  }
}

void CalcAddLookup(ColorLookup &table, const RGB *lowPalette, const RGB *highPalette) {
  for (int i = 0; i < 256; ++i) {
    for (int j = 0; j < 256; ++j) {
      table[i * 256 + j] = Pack(std::min(255, 4 * lowPalette[j].r + 4 * highPalette[i].r),
                                std::min(255, 4 * lowPalette[j].g + 4 * highPalette[i].g),
                                std::min(255, 4 * lowPalette[j].b + 4 * highPalette[i].b));
    }
  }
}

void CombineLayersByPixel(BITMAP *dest, BITMAP *layerHigh, BITMAP *layerLow,
                          const ColorLookup &table) {
  EFFECTS_REQUIRE(bitmap_color_depth(dest) == 16 && bitmap_color_depth(layerHigh) == 8 &&
                  bitmap_color_depth(layerLow) == 8);
  int w = std::min({dest->w, layerHigh->w, layerLow->w});
  int h = std::min({dest->h, layerHigh->h, layerLow->h});
  for (int y = h - 1; y >= 0; --y) {
    auto *out = reinterpret_cast<uint16_t *>(dest->line[y]);
    const uint8_t *high = layerHigh->line[y], *low = layerLow->line[y];
    for (int x = 0; x < w; ++x) out[x] = table[high[x] << 8 | low[x]];
  }
}

void CombineLayers(BITMAP *dest, BITMAP *layerHigh, BITMAP *layerLow, const ColorLookup &table) {
  EFFECTS_REQUIRE(bitmap_color_depth(dest) == 16 && bitmap_color_depth(layerHigh) == 8 &&
                  bitmap_color_depth(layerLow) == 8);
  int w = std::min({dest->w, layerHigh->w, layerLow->w});
  int h = std::min({dest->h, layerHigh->h, layerLow->h});
#ifdef __wasm_simd128__
  // WebAssembly has no vector form of the byte interleave below and runs the lookups as plain
  // loads and stores at less than half the native speed: there the indices of 16 pixels are
  // interleaved in one shuffle each half, and their colours gathered into the lanes of two
  // vector stores.
  constexpr int kLanes = 16;
  for (int y = h - 1; y >= 0; --y) {
    auto *out = reinterpret_cast<uint16_t *>(dest->line[y]);
    const uint8_t *high = layerHigh->line[y], *low = layerLow->line[y];
    int x = 0;
    for (; x + kLanes <= w; x += kLanes) {
      v128_t highBytes = wasm_v128_load(high + x), lowBytes = wasm_v128_load(low + x);
      v128_t first = wasm_i8x16_shuffle(lowBytes, highBytes, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5,
                                        21, 6, 22, 7, 23);
      v128_t second = wasm_i8x16_shuffle(lowBytes, highBytes, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28,
                                         13, 29, 14, 30, 15, 31);
      wasm_v128_store(out + x, LookUpWords(table, first));
      wasm_v128_store(out + x + 8, LookUpWords(table, second));
    }
    for (; x < w; ++x) out[x] = table[high[x] << 8 | low[x]];
  }
#else
  // The indices of a stretch of row are made first, 16 at a time in a byte interleave GCC
  // vectorises; the lookups then run as bare loads and stores.
  constexpr int kBlock = 16, kStretch = 320;
  for (int y = h - 1; y >= 0; --y) {
    auto *out = reinterpret_cast<uint16_t *>(dest->line[y]);
    const uint8_t *high = layerHigh->line[y], *low = layerLow->line[y];
    for (int start = 0; start < w; start += kStretch) {
      const int count = std::min(kStretch, w - start);
      uint16_t index[kStretch];
      int x = 0;
      for (; x + kBlock <= count; x += kBlock) {
        for (int i = 0; i < kBlock; ++i) {
          index[x + i] = uint16_t(high[start + x + i] << 8 | low[start + x + i]);
        }
      }
      for (; x < count; ++x) index[x] = uint16_t(high[start + x] << 8 | low[start + x]);
#pragma GCC unroll 8
      for (x = 0; x < count; ++x) out[start + x] = table[index[x]];
    }
  }
#endif
}

void AddRowSaturatedByPixel(uint16_t *out, const uint16_t *in, int count) {
  for (int j = 0; j < count; ++j) out[j] = AddSaturated(out[j], in[j]);
}

void AddRowSaturated(uint16_t *out, const uint16_t *in, int count) {
  constexpr int kBlock = 8;
  int j = 0;
#ifdef __wasm_simd128__
  // clang for WebAssembly widens the channels to 32-bit lanes, loaded and stored pixel by pixel:
  // there they are added in the pixels' own 16-bit lanes, the same sums.
  const v128_t green = wasm_u16x8_splat(63 << 5), blue = wasm_u16x8_splat(31);
  for (; j + kBlock <= count; j += kBlock) {
    v128_t a = wasm_v128_load(out + j), b = wasm_v128_load(in + j);
    v128_t r = wasm_u16x8_min(wasm_i16x8_add(wasm_u16x8_shr(a, 11), wasm_u16x8_shr(b, 11)), blue);
    v128_t g =
        wasm_u16x8_min(wasm_i16x8_add(wasm_v128_and(a, green), wasm_v128_and(b, green)), green);
    v128_t bl =
        wasm_u16x8_min(wasm_i16x8_add(wasm_v128_and(a, blue), wasm_v128_and(b, blue)), blue);
    wasm_v128_store(out + j, wasm_v128_or(wasm_i16x8_shl(r, 11), wasm_v128_or(g, bl)));
  }
#else
  // Blocks go through local copies: with the rows possibly overlapping as far as GCC knows,
  // only that lets it add eight pixels at once.
  for (; j + kBlock <= count; j += kBlock) {
    uint16_t a[kBlock], b[kBlock];
    std::memcpy(a, out + j, sizeof a);
    std::memcpy(b, in + j, sizeof b);
    for (int i = 0; i < kBlock; ++i) a[i] = AddSaturated(a[i], b[i]);
    std::memcpy(out + j, a, sizeof a);
  }
#endif
  for (; j < count; ++j) out[j] = AddSaturated(out[j], in[j]);
}

void AddLight(BITMAP *dest, BITMAP *sprite, int x, int y) {
  EFFECTS_REQUIRE(bitmap_color_depth(dest) == 16 && bitmap_color_depth(sprite) == 16);
  EFFECTS_REQUIRE(dest->h >= 198 && sprite->w >= kLightSize && sprite->h >= kLightSize);
  if (x < 1 || x > 264 || y < -49 || y > 189) return;
  int rows = kLightSize, firstSpriteRow = 0, firstRow = y;
  if (y <= 0) {
    firstSpriteRow = 1 - y;
    rows = kLightSize - (1 - y);
    firstRow = 0;
  }
  // Nothing is written past row 197.
  if (firstRow >= 140 && firstRow <= 190) rows = 198 - firstRow;
  // Columns past the right edge are left out rather than spilling onto the
  // start of the next row.
  int columns = std::min(kLightSize, dest->w - x);
  for (int k = 0; k < rows; ++k) {
    auto *out = reinterpret_cast<uint16_t *>(dest->line[firstRow + k]) + x;
    const auto *in = reinterpret_cast<const uint16_t *>(sprite->line[firstSpriteRow + k]);
    AddRowSaturated(out, in, columns);
  }
}

void PutPixelAdd(BITMAP *dest, BITMAP *src, int x, int y, int r, int g, int b) {
  putpixel(dest, x, y, AddSaturated(getpixel(src, x, y), Pack(r, g, b)));
}

void FadeBitmap(BITMAP *bmp, float f, int floor) {
  EFFECTS_REQUIRE(bitmap_color_depth(bmp) == 8);
  f = std::clamp(f, 1.0f, 255.0f);
  float k = float(1.0 - 1.0 / f);
  uint8_t table[256];
  for (int v = 0; v < 256; ++v) table[v] = uint8_t(std::max(int(v * double(k)), floor));
  int width = std::min(bmp->w, 320);
  for (int y = bmp->h - 1; y >= 0; --y) {
    uint8_t *row = bmp->line[y];
    for (int x = 0; x < width; ++x) row[x] = table[row[x]];
  }
}

void CalcAddMap(COLOR_MAP *map, int divisor, int ceiling) {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) map->data[a][b] = uint8_t(std::min(ceiling, b + a / divisor));
  }
}

void CalcMultiplyMap(COLOR_MAP *map) {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) map->data[a][b] = uint8_t(a * b / 256);
  }
}

void CalcAverageMap(COLOR_MAP *map, int ceiling) {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) map->data[a][b] = uint8_t(std::min(ceiling, (a + b) / 2));
  }
}
