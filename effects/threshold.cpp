// Threshold transitions: hard and soft reveals through a mask, and the contrast ramp.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "variant.h"

namespace {

// dest = lookup(table value of the mask pixel, source pixel) over the source's size.
template <typename Combine>
void ApplyMaskTable(BITMAP *dest, BITMAP *src, BITMAP *mask, const uint8_t *table,
                    Combine combine) {
  EFFECTS_REQUIRE(bitmap_color_depth(dest) == 8 && bitmap_color_depth(src) == 8 &&
                  bitmap_color_depth(mask) == 8);
  // The source sets the area drawn, so a larger destination keeps its old pixels beyond it.
  EFFECTS_REQUIRE(dest->w >= src->w && dest->h >= src->h && mask->w >= src->w && mask->h >= src->h);
  for (int y = 0; y < src->h; ++y) {
    uint8_t *out = dest->line[y];
    const uint8_t *in = src->line[y];
    const uint8_t *levels = mask->line[y];
    for (int x = 0; x < src->w; ++x) out[x] = combine(table[levels[x]], in[x]);
  }
}

}  // namespace

void Threshold(BITMAP *dest, BITMAP *src, BITMAP *mask, int level) {
  uint8_t table[256];
  // Only the low byte of level counts, so 256 acts like 0 and hides everything; mask value 255
  // stays hidden at any level.
  int limit = level & 255;
  for (int i = 0; i < 256; ++i) table[i] = i < limit ? 255 : 0;
  ApplyMaskTable(dest, src, mask, table,
                 [](uint8_t keep, uint8_t pixel) { return uint8_t(pixel & keep); });
}

void ThresholdSmooth(BITMAP *dest, BITMAP *src, BITMAP *mask, int level) {
  if (level > 245) {
    blit(src, dest, 0, 0, 0, 0, src->w, src->h);
    return;
  }
  // Fully shown below the edge, then a ramp of 20 shades, then hidden.
  uint8_t table[256];
  int i = 0;
  for (; i < 256 && i < level - 10; ++i) table[i] = 255;
  // At level 100, entries 90 to 109 run from 255 down to 65 and 110 onwards are 0. Below level 10
  // the ramp still starts with 255, at entry 0.
  for (int shade = 255; i < 256 && i < level + 10; ++i, shade -= 10) table[i] = uint8_t(shade);
  for (; i < 256; ++i) table[i] = 0;
  // Allegro's global color_map must be set before the call, except above level 245, where the
  // plain copy returns first.
  const COLOR_MAP *blend = color_map;
  ApplyMaskTable(dest, src, mask, table,
                 [blend](uint8_t light, uint8_t pixel) { return blend->data[light][pixel]; });
}

void ThresholdContrast(BITMAP *dest, BITMAP *src, int shift, int width, int floor, int ceiling) {
  EFFECTS_REQUIRE(bitmap_color_depth(dest) == 8 && bitmap_color_depth(src) == 8);
  EFFECTS_REQUIRE(src->w >= dest->w && src->h >= dest->h);
  // A width of at least 1 keeps the slope's divisor from being zero.
  width = std::clamp(width, 1, 127);
  shift = std::clamp(shift, -128, 127);
  // The centre moves away from 128 with the square of the shift.
  int centre = 128 + int(-shift * (std::abs(shift) + 1.2 * width) / 128);
  float slope = 255.0f / float(2 * width);
  int low = centre - width, high = centre + width;
  // A ramp that begins below entry 0 is joined partway: with low at -47 and width 50, entry 0
  // starts at 47 * 2.55, about 119.
  float ramp = low < 0 ? float(width - centre) * slope : 0.0f;
  uint8_t table[256];
  for (int i = 0; i < 256; ++i) {
    int t;
    if (i < low) {
      t = 0;
    } else if (i > high) {
      t = 255;
    } else {
      t = int(ramp);
      ramp += slope;
    }
    // The floor is applied last, so it wins if it exceeds the ceiling.
    t = std::max(std::min(t, ceiling), floor);
    table[i] = uint8_t(t);
  }
  for (int y = dest->h - 1; y >= 0; --y) {
    uint8_t *out = dest->line[y];
    const uint8_t *in = src->line[y];
    for (int x = 0; x < dest->w; ++x) out[x] = table[in[x]];
  }
}
