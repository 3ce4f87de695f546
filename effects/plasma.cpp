// Plasmas: a picture wobbled column by column and row by row, and the additive sine plasma.
#include <cmath>
#include <cstring>

#include "variant.h"

namespace {

// A wave sum scaled by amp/16 around 64: offsets of 0..128 for amp up to 256.
int PlasmaOffset(fixed waves, int amp) {
  return fixtoi(waves * amp / 16 + itofix(64));
}

// A whole angle from a double, truncated, then taken modulo 256.
int AngleOf(double value) {
  return int(std::fmod(std::trunc(value), 256.0));
}

uint8_t SineByte(fixed waves) {
  return uint8_t((fixtoi(waves * 16) + 63) & 255);
}

// Each column's and each row's offset at time t, 0..128.
struct PlasmaWaves {
  int column[320], row[200];
};

void CalcPlasmaWaves(PlasmaWaves &waves, int t, int amp) {
  for (int x = 0; x < 320; ++x) {
    fixed sum = SinOf(t + x) + CosOf(t / 4) + SinOf(t / 2 - x) + CosOf(t / 4 + x / 3);
    waves.column[x] = PlasmaOffset(sum, amp);
  }
  for (int y = 0; y < 200; ++y) {
    fixed sum = CosOf(t / 3) + SinOf(t / 9 + y) + SinOf(y + t) + CosOf(y / 7 + 3 * t);
    waves.row[y] = PlasmaOffset(sum, amp);
  }
}

// The column and row values of the additive plasma at time t.
struct SineWaves {
  uint8_t column[320], row[256];
};

void CalcSineWaves(SineWaves &waves, int t, double f) {
  for (int x = 0; x < 320; ++x) {
    int n = AngleOf(x * f + 3.0 * t);
    waves.column[x] = SineByte(SinOf(x + 2 * t) + SinOf(n) + SinOf(9 * t - x) + CosOf(t / 7 - x));
  }
  for (int y = 0; y < 256; ++y) {
    int n = AngleOf(y * f + t);
    waves.row[y] = SineByte(SinOf(2 * t - y) + CosOf(n) + SinOf(t / 5 - y) + SinOf(7 * t + y));
  }
}

}  // namespace

void DrawPlasmaByPixel(BITMAP *dest, BITMAP *src, int t, int amp, int mode) {
  EFFECTS_REQUIRE(bitmap_color_depth(dest) == 8 && dest->w >= 320 && dest->h >= 200);
  EFFECTS_REQUIRE(bitmap_color_depth(src) == 8 && src->w >= 448 && src->h >= 328);
  PlasmaWaves waves;
  CalcPlasmaWaves(waves, t, amp);
  const int *column = waves.column, *row = waves.row;
  // Mode 0: the column waves move pixels sideways and the row waves up and
  // down; otherwise the roles are exchanged.
  for (int y = 199; y >= 0; --y) {
    uint8_t *out = dest->line[y];
    if (mode == 0) {
      const uint8_t *in = src->line[y + row[y]];
      for (int x = 0; x < 320; ++x) out[x] = in[x + column[x]];
    } else {
      for (int x = 0; x < 320; ++x) out[x] = src->line[y + column[x]][x + row[y]];
    }
  }
}

void DrawPlasma(BITMAP *dest, BITMAP *src, int t, int amp, int mode) {
  EFFECTS_REQUIRE(bitmap_color_depth(dest) == 8 && dest->w >= 320 && dest->h >= 200);
  EFFECTS_REQUIRE(bitmap_color_depth(src) == 8 && src->w >= 448 && src->h >= 328);
  PlasmaWaves waves;
  CalcPlasmaWaves(waves, t, amp);
  // The same reads as above with the arithmetic hoisted: mode 0 takes each column's source
  // x once a frame; mode 1 keeps the 328 source rows it reads in a local array, which byte
  // stores cannot alias as they can the bitmap's own.
  if (mode == 0) {
    uint16_t from[320];
    for (int x = 0; x < 320; ++x) from[x] = uint16_t(x + waves.column[x]);
    for (int y = 199; y >= 0; --y) {
      uint8_t *out = dest->line[y];
      const uint8_t *in = src->line[y + waves.row[y]];
#pragma GCC unroll 8
      for (int x = 0; x < 320; ++x) out[x] = in[from[x]];
    }
    return;
  }
  const uint8_t *lines[328];
  for (int v = 0; v < 328; ++v) lines[v] = src->line[v];
  for (int y = 199; y >= 0; --y) {
    uint8_t *out = dest->line[y];
    const uint8_t *const *down = lines + y;
    const int across = waves.row[y];
#pragma GCC unroll 8
    for (int x = 0; x < 320; ++x) out[x] = down[waves.column[x]][x + across];
  }
}

void DrawSinePlasmaByPixel(BITMAP *dest, int t, double f) {
  EFFECTS_REQUIRE(bitmap_color_depth(dest) == 8 && dest->w <= 320 && dest->h <= 256);
  SineWaves waves;
  CalcSineWaves(waves, t, f);
  for (int y = dest->h - 1; y >= 0; --y) {
    uint8_t *out = dest->line[y];
    for (int x = 0; x < dest->w; ++x) out[x] = uint8_t(waves.column[x] + waves.row[y]);
  }
}

void DrawSinePlasma(BITMAP *dest, int t, double f) {
  EFFECTS_REQUIRE(bitmap_color_depth(dest) == 8 && dest->w <= 320 && dest->h <= 256);
  SineWaves waves;
  CalcSineWaves(waves, t, f);
  // Whole blocks of 16 with the width and row value held in locals, and each block's column
  // values copied before its sums are stored, so that compilers vectorise the sums; a byte
  // store could otherwise change them as far as they know.
  constexpr int kBlock = 16;
  const int w = dest->w;
  for (int y = dest->h - 1; y >= 0; --y) {
    uint8_t *out = dest->line[y];
    const uint8_t level = waves.row[y];
    int x = 0;
    for (; x + kBlock <= w; x += kBlock) {
      uint8_t sums[kBlock];
      std::memcpy(sums, waves.column + x, kBlock);
      for (uint8_t &sum : sums) sum = uint8_t(sum + level);
      std::memcpy(out + x, sums, kBlock);
    }
    for (; x < w; ++x) out[x] = uint8_t(waves.column[x] + level);
  }
}
