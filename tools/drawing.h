// Shared drawing helpers of the art: tiling noise, fields quantised into palette ramps with
// ordered dithering, vector shapes and type through Cairo, and palettes built from ramps.
#pragma once

#include <allegro.h>
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <span>

#include "pictures.h"

// Value noise on a lattice of `period` cells that wraps, so a field sampled over one period
// tiles seamlessly; 0..1, smooth (quintic fade).
double TileNoise(double x, double y, int period, uint32_t seed);
// Octaves of TileNoise, each twice the frequency and `gain` times the weight of the one before;
// 0..1.
double TileFbm(double x, double y, int period, int octaves, double gain, uint32_t seed);

// Writes field(x, y) (0..1) into the bitmap as indices low..high, with a 4x4 ordered dither
// between neighbouring indices so ramps show no bands.
void FillField(BITMAP *bitmap, int low, int high, const std::function<double(int, int)> &field);
// The index a value 0..1 dithers to at (x, y) within low..high.
int DitherIndex(double value, int x, int y, int low, int high);

// Coverage (0..255) of what `draw` paints in white on a transparent w x h Cairo canvas: vector
// shapes and text, anti-aliased.
struct Coverage {
  int width, height;
  std::vector<uint8_t> alpha;
  int At(int x, int y) const { return alpha[y * width + x]; }
};
Coverage Paint(int width, int height, const std::function<void(cairo_t *)> &draw);

// Text centred on (cx, baseline) in a real font ("League Spartan" or "DejaVu Sans").
void CentredText(cairo_t *cr, const char *family, bool bold, double size, double cx,
                 double baseline, const char *text);
// Text with its left end at x.
void LeftText(cairo_t *cr, const char *family, bool bold, double size, double x, double baseline,
              const char *text);

// A palette ramp through colour stops given as 0..1 positions and 0xRRGGBB colours, written
// into entries first..last, interpolated smoothly.
struct ColourStop {
  double at;
  int rgb;
};
void Ramp(PALETTE palette, int first, int last, std::span<const ColourStop> stops);

// Writes a sprite's coverage as indices low..high (coverage 0 stays 0, see-through).
void CoverageToSprite(BITMAP *bitmap, const Coverage &coverage, int low, int high);

double Smoothstep(double edge0, double edge1, double x);
