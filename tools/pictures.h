// Drawing helpers for the placeholder art: bitmaps, fields, glows, labels and palette ramps.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <memory>
#include <span>

struct BitmapDeleter {
  void operator()(BITMAP *bitmap) const { destroy_bitmap(bitmap); }
};
using BitmapPtr = std::unique_ptr<BITMAP, BitmapDeleter>;

// Fixed-seed generator, so every run draws the same noise on every machine.
struct Rng {
  uint32_t state;
  explicit Rng(uint32_t seed) : state(seed) {}
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  int Below(int limit) { return static_cast<int>(Next() % static_cast<uint32_t>(limit)); }
};

// Colour stop of a palette ramp, components 0..63.
struct RampStop {
  int index, r, g, b;
};

BitmapPtr NewBitmap(int depth, int width, int height);

// Sine/cosine in Allegro angle units (256 per turn), scaled to -amplitude..amplitude.
// Table-driven fixed point, so results do not depend on the C library.
int Sine(int angle, int amplitude);
int Cosine(int angle, int amplitude);

// Smooth interference field: four sine waves over x and y, mapped to low..high.
// `frequency` is the number of waves per 256 pixels, so a 256x256 field tiles seamlessly.
void PaintWaveField(BITMAP *bitmap, int frequency, int phase, int low, int high);
// Concentric bands around (cx, cy) that alternate between two values every `period` pixels.
void PaintRingBands(BITMAP *bitmap, int cx, int cy, int period, int first, int second);
// Value falls linearly from `centre` at (cx, cy) to `edge` at `radius` and beyond.
void PaintRadial(BITMAP *bitmap, int cx, int cy, int radius, int centre, int edge);
void PaintNoise(BITMAP *bitmap, Rng &rng, int low, int high);
void PaintChecker(BITMAP *bitmap, int cell, int first, int second);

// 16-bit helpers: vertical gradient between two 0xRRGGBB colours, and an additive light
// that is black at its border.
void PaintGradient16(BITMAP *bitmap, int topRgb, int bottomRgb);
void PaintGlow16(BITMAP *bitmap, int r, int g, int b);

// Text of the built-in 8x8 font scaled by `scale`, centred on (cx, cy).
void DrawLabel(BITMAP *bitmap, const char *text, int cx, int cy, int scale, int color);
// Lines across the whole bitmap every `spacing` pixels, both ways, from (0, 0).
void DrawGrid(BITMAP *bitmap, int spacing, int color);
// A rectangle outline `thickness` pixels wide.
void DrawFrame(BITMAP *bitmap, int x, int y, int w, int h, int thickness, int color);

// Fills a palette by straight lines between the stops (indexes ascending, first 0, last 255).
void RampPalette(PALETTE palette, std::span<const RampStop> stops);
