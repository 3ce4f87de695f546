// Bump mapping: the light spot, the slopes of a height picture, and the lit window.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "variant.h"
#include "wasm_lanes.h"

namespace {

// The part of the 256x256 window around a light that is drawn: its corner
// (x0, y0) and the clipped corner and size.
struct LitWindow {
  int x0, y0;
  int xs, ys;
  int cols, rows;
};

bool ClipWindow(BITMAP *dest, int lightX, int lightY, LitWindow *window) {
  int x0 = lightX - 128, y0 = lightY - 128;
  if (x0 > dest->w || y0 > dest->h || lightX + 127 < 0 || lightY + 127 < 0) return false;
  int cols = std::clamp(dest->cr - x0, 0, 255), rows = std::clamp(dest->cb - y0, 0, 255);
  int xs = x0, ys = y0;
  if (x0 < dest->cl) {
    cols -= dest->cl - x0;
    xs = dest->cl;
  }
  if (y0 < dest->ct) {
    rows -= dest->ct - y0;
    ys = dest->ct;
  }
  if (cols < 2 || rows < 2) return false;
  *window = {x0, y0, xs, ys, cols, rows};
  return true;
}

// Lights the window; the slope pair of screen pixel (xs + j, ys + k) comes
// from picture pixel (slopeX + j, slopeY + k). The window's top row and its
// last column are left as they are.
void LightWindowByPixel(BITMAP *dest, const LitWindow &w, const BumpMap *map, int slopeX,
                        int slopeY) {
  EFFECTS_REQUIRE(bitmap_color_depth(dest) == 8 && map->bumpTable && map->bumpDelta);
  BITMAP *light = map->bumpTable;
  for (int k = w.rows - 1; k >= 1; --k) {
    int y = w.ys + k;
    uint8_t *out = dest->line[y] + w.xs;
    const int8_t *slopes =
        reinterpret_cast<const int8_t *>(map->bumpDelta->line[slopeY + k]) + 2 * slopeX;
    int u0 = w.xs - w.x0, v0 = y - w.y0;
    for (int j = 0; j <= w.cols - 2; ++j) {
      int u = (u0 + j + slopes[2 * j]) & 255, v = (v0 + slopes[2 * j + 1]) & 255;
      out[j] = light->line[v][u];
    }
  }
}

// Whether the light's 256 rows follow each other 256 bytes apart, as create_bitmap lays them out,
// so that texel (u, v) sits at v * 256 + u from the first.
bool IsPackedLight(BITMAP *light) {
  if (light->w != 256 || light->h < 256) return false;
  for (int v = 1; v < 256; ++v) {
    if (light->line[v] != light->line[0] + 256 * v) return false;
  }
  return true;
}

static_assert(std::endian::native == std::endian::little, "slope pairs are read as words");

// Adds two byte pairs, each byte wrapping on its own as the light's u and v do.
uint16_t AddBytePairs(uint16_t a, uint16_t b) {
  return uint16_t(((a & 0x7f7f) + (b & 0x7f7f)) ^ ((a ^ b) & 0x8080));
}

// The same pixels. A slope pair (u step, v step) added byte by byte to the pair (u, v) is the
// light's texel offset v * 256 + u at once; a block of them is made together, in a loop GCC
// vectorises, before the lookups.
void LightWindow(BITMAP *dest, const LitWindow &w, const BumpMap *map, int slopeX, int slopeY) {
  EFFECTS_REQUIRE(bitmap_color_depth(dest) == 8 && map->bumpTable && map->bumpDelta);
  if (!IsPackedLight(map->bumpTable)) {
    LightWindowByPixel(dest, w, map, slopeX, slopeY);
    return;
  }
  const uint8_t *light = map->bumpTable->line[0];
  constexpr int kBlock = 16;
  for (int k = w.rows - 1; k >= 1; --k) {
    int y = w.ys + k;
    uint8_t *out = dest->line[y] + w.xs;
    const uint8_t *slopes = map->bumpDelta->line[slopeY + k] + 2 * slopeX;
    int u0 = w.xs - w.x0, v0 = y - w.y0;
    int count = w.cols - 1, j = 0;
#ifdef __wasm_simd128__
    // clang for WebAssembly widens the pairs to 32-bit lanes and back: there the pairs are
    // added in byte lanes, and the offsets go from their lanes straight to the lookups.
    const v128_t across = wasm_i8x16_make(0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0);
    for (; j + kBlock <= count; j += kBlock) {
      v128_t at =
          wasm_i8x16_add(wasm_i16x8_splat(int16_t((u0 + j) & 255 | (v0 & 255) << 8)), across);
      v128_t first = wasm_i8x16_add(wasm_v128_load(slopes + 2 * j), at);
      v128_t second = wasm_i8x16_add(wasm_v128_load(slopes + 2 * j + 16),
                                     wasm_i8x16_add(at, wasm_i16x8_splat(8)));
      wasm_v128_store(out + j, LookUpBytes(light, first, second));
    }
#endif
    for (; j + kBlock <= count; j += kBlock) {
      uint16_t offset[kBlock];
      for (int i = 0; i < kBlock; ++i) {
        uint16_t step;  // u step in the low byte, v step in the high one
        std::memcpy(&step, slopes + 2 * (j + i), 2);
        auto at = uint16_t(((u0 + j + i) & 255) | (v0 & 255) << 8);
        offset[i] = AddBytePairs(step, at);
      }
#pragma GCC unroll 16
      for (int i = 0; i < kBlock; ++i) out[j + i] = light[offset[i]];
    }
    for (; j < count; ++j) {
      auto step = uint16_t(slopes[2 * j] | slopes[2 * j + 1] << 8);
      out[j] = light[AddBytePairs(step, uint16_t(((u0 + j) & 255) | (v0 & 255) << 8))];
    }
  }
}

}  // namespace

void InitBump(BumpMap *map) {
  map->bumpTable = create_bitmap_ex(8, 256, 256);
  map->bumpDelta = nullptr;
  // Circles from three centres close the gaps between consecutive radii;
  // larger radii, drawn later, win where they overlap.
  for (int r = 0; r < 256; ++r) {
    int level = std::clamp(255 - r * r / 16, 128, 255);
    circle(map->bumpTable, 127, 127, r, level);
    circle(map->bumpTable, 128, 127, r, level);
    circle(map->bumpTable, 127, 128, r, level);
  }
}

void CalcBump(BumpMap *map, BITMAP *height) {
  if (map->bumpDelta) destroy_bitmap(map->bumpDelta);
  int w = height->w, h = height->h;
  map->bumpDelta = create_bitmap_ex(8, 2 * w, h);
  clear_to_color(map->bumpDelta, 0);
  for (int y = 1; y <= h - 3; ++y) {
    for (int x = 1; x <= w - 3; ++x) {
      int sx = (getpixel(height, x - 1, y) - getpixel(height, x + 1, y)) / 2;
      int sy = (getpixel(height, x, y - 1) - getpixel(height, x, y + 1)) / 2;
      map->bumpDelta->line[y][2 * x] = uint8_t(std::clamp(sx, -64, 64));
      map->bumpDelta->line[y][2 * x + 1] = uint8_t(std::clamp(sy, -64, 64));
    }
  }
}

void DrawBump(BITMAP *dest, int lightX, int lightY, const BumpMap *map) {
  LitWindow window;
  if (!ClipWindow(dest, lightX, lightY, &window)) return;
  LightWindow(dest, window, map, window.xs, window.ys);
}

void DrawBumpScroll(BITMAP *dest, int lightX, int lightY, const BumpMap *map, int slopeX,
                    int slopeY) {
  LitWindow window;
  if (!ClipWindow(dest, lightX, lightY, &window)) return;
  LightWindow(dest, window, map, slopeX, slopeY);
}

void DrawBumpScrollByPixel(BITMAP *dest, int lightX, int lightY, const BumpMap *map, int slopeX,
                           int slopeY) {
  LitWindow window;
  if (!ClipWindow(dest, lightX, lightY, &window)) return;
  LightWindowByPixel(dest, window, map, slopeX, slopeY);
}
