// Drawing helpers for the placeholder art: bitmaps, fields, glows, labels and palette ramps.
#include "pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Fills Allegro bitmaps and palettes from plain arithmetic on pixel positions and indexes. The
// painters work on a bitmap the caller supplies, at whatever size it has, and overwrite each
// pixel; labels, grids and frames draw over what is there. The sine helper feeds the wave field,
// while one distance helper feeds rings, radial and glow. Nothing is kept between calls except the
// state of the caller's noise generator.
BitmapPtr NewBitmap(int depth, int width, int height) {
  BitmapPtr bitmap(create_bitmap_ex(depth, width, height));
  clear_bitmap(bitmap.get());
  return bitmap;
}

int Sine(int angle, int amplitude) {
  // The mask wraps negative angles too (-64 becomes 192). The product is still 16.16 fixed point,
  // so amplitude must stay below 32768.
  return fixtoi(fixsin(itofix(angle & 255)) * amplitude);
}

int Cosine(int angle, int amplitude) {
  return fixtoi(fixcos(itofix(angle & 255)) * amplitude);
}

static int Distance(int dx, int dy) {
  return static_cast<int>(std::sqrt(double(dx * dx + dy * dy)));
}

void PaintWaveField(BITMAP *bitmap, int frequency, int phase, int low, int high) {
  const int amplitude = 1024;
  for (int y = 0; y < bitmap->h; y++) {
    for (int x = 0; x < bitmap->w; x++) {
      int sum = Sine(x * frequency + phase, amplitude) +
                Sine(y * frequency + 3 * phase, amplitude) + Sine((x + y) * frequency, amplitude) +
                Sine((2 * x - y) * frequency + 2 * phase, amplitude);
      // The sum spans -4096..4096, so it is shifted to 0..8192 before scaling: with low 0 and high
      // 63, a sum of 0 gives 4096 * 63 / 8192 = 31.
      putpixel(bitmap, x, y, low + (sum + 4 * amplitude) * (high - low) / (8 * amplitude));
    }
  }
}

void PaintRingBands(BITMAP *bitmap, int cx, int cy, int period, int first, int second) {
  for (int y = 0; y < bitmap->h; y++) {
    for (int x = 0; x < bitmap->w; x++) {
      int band = Distance(x - cx, y - cy) / period;
      putpixel(bitmap, x, y, band % 2 ? second : first);
    }
  }
}

void PaintRadial(BITMAP *bitmap, int cx, int cy, int radius, int centre, int edge) {
  for (int y = 0; y < bitmap->h; y++) {
    for (int x = 0; x < bitmap->w; x++) {
      // Clamping the distance holds everything past the radius at exactly the edge value.
      int d = std::min(Distance(x - cx, y - cy), radius);
      putpixel(bitmap, x, y, centre + (edge - centre) * d / radius);
    }
  }
}

void PaintNoise(BITMAP *bitmap, Rng &rng, int low, int high) {
  for (int y = 0; y < bitmap->h; y++) {
    // The + 1 makes high inclusive. Each pixel takes one draw, so bitmap size and call order
    // decide what later noise looks like.
    for (int x = 0; x < bitmap->w; x++) putpixel(bitmap, x, y, low + rng.Below(high - low + 1));
  }
}

void PaintChecker(BITMAP *bitmap, int cell, int first, int second) {
  for (int y = 0; y < bitmap->h; y++) {
    for (int x = 0; x < bitmap->w; x++) {
      putpixel(bitmap, x, y, ((x / cell) + (y / cell)) % 2 ? second : first);
    }
  }
}

static int Channel(int rgb, int shift) {
  return (rgb >> shift) & 255;
}

void PaintGradient16(BITMAP *bitmap, int topRgb, int bottomRgb) {
  // A one-row bitmap would otherwise divide by zero; it gets the top colour.
  int last = std::max(1, bitmap->h - 1);
  for (int y = 0; y < bitmap->h; y++) {
    int mixed[3];
    for (int k = 0; k < 3; k++) {
      int top = Channel(topRgb, 16 - 8 * k), bottom = Channel(bottomRgb, 16 - 8 * k);
      mixed[k] = top + (bottom - top) * y / last;
    }
    hline(bitmap, 0, y, bitmap->w - 1, makecol16(mixed[0], mixed[1], mixed[2]));
  }
}

void PaintGlow16(BITMAP *bitmap, int r, int g, int b) {
  // Measured in half pixels from the exact centre, so the glow is symmetric and reaches
  // zero on the border: an additive light then leaves no visible square edge.
  int radius = std::min(bitmap->w, bitmap->h) - 1;
  for (int y = 0; y < bitmap->h; y++) {
    for (int x = 0; x < bitmap->w; x++) {
      int d = std::min(Distance(2 * x - (bitmap->w - 1), 2 * y - (bitmap->h - 1)), radius);
      int level = (radius - d) * 256 / radius;
      // Squaring bends the linear falloff: half level 128 drops to 64.
      level = level * level / 256;
      putpixel(bitmap, x, y, makecol16(r * level / 256, g * level / 256, b * level / 256));
    }
  }
}

void DrawLabel(BITMAP *bitmap, const char *text, int cx, int cy, int scale, int color) {
  int w = text_length(font, text), h = text_height(font);
  // Text is drawn at normal size first, in the target's depth, because the masked stretch needs
  // matching depths.
  BitmapPtr label(create_bitmap_ex(bitmap_color_depth(bitmap), w, h));
  clear_to_color(label.get(), bitmap_mask_color(label.get()));
  // Background -1 leaves the mask colour around the glyphs, so only their pixels reach the target.
  textout_ex(label.get(), font, text, 0, 0, color, -1);
  masked_stretch_blit(label.get(), bitmap, 0, 0, w, h, cx - w * scale / 2, cy - h * scale / 2,
                      w * scale, h * scale);
}

void DrawFrame(BITMAP *bitmap, int x, int y, int w, int h, int thickness, int color) {
  // Each pass moves one pixel inward, so thickness never grows outside the given box.
  for (int i = 0; i < thickness; i++)
    rect(bitmap, x + i, y + i, x + w - 1 - i, y + h - 1 - i, color);
}

void RampPalette(PALETTE palette, std::span<const RampStop> stops) {
  // The parameter is really a pointer, so the size must come from the type. Entries outside the
  // stops stay black.
  std::memset(palette, 0, sizeof(PALETTE));
  const RampStop *previous = nullptr;
  for (const RampStop &stop : stops) {
    if (previous) {
      // Two stops on one index make a hard step: the next segment starts there and overwrites the
      // earlier colour.
      int span = std::max(1, stop.index - previous->index);
      for (int i = previous->index; i <= stop.index; i++) {
        int t = i - previous->index;
        palette[i].r = static_cast<unsigned char>(previous->r + (stop.r - previous->r) * t / span);
        palette[i].g = static_cast<unsigned char>(previous->g + (stop.g - previous->g) * t / span);
        palette[i].b = static_cast<unsigned char>(previous->b + (stop.b - previous->b) * t / span);
      }
    }
    previous = &stop;
  }
}

void DrawGrid(BITMAP *bitmap, int spacing, int color) {
  // Spacing must be positive, or the loop never advances.
  for (int x = 0; x < bitmap->w; x += spacing) vline(bitmap, x, 0, bitmap->h - 1, color);
  for (int y = 0; y < bitmap->h; y += spacing) hline(bitmap, 0, y, bitmap->w - 1, color);
}
