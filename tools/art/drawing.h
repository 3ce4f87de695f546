// Shared drawing helpers of the art: tiling noise, fields quantised into palette ramps with
// ordered dithering, 16-bit colour fields, vector shapes and type through Cairo, and palettes
// built from ramps.
#pragma once

#include <allegro.h>
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "bitmap.h"
#include "fixed_random.h"

// Sine and cosine in Allegro angle units (256 a turn) scaled to -amplitude..amplitude, from
// Allegro's fixed-point tables, so results do not depend on the C library.
int Sine(int angle, int amplitude);
int Cosine(int angle, int amplitude);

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
// The outline of centred text as the current path, to be filled or stroked.
void CentredTextPath(cairo_t *cr, const char *family, bool bold, double size, double cx,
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
// An 8-bit sprite from vector art, its coverage written as indices low..high.
BitmapPtr VectorSprite(int width, int height, int low, int high,
                       const std::function<void(cairo_t *)> &draw);

// A colour with channels 0..1.
struct Rgb {
  double r, g, b;
};
Rgb Mix(Rgb a, Rgb b, double t);
Rgb Scale(Rgb colour, double k);
Rgb FromHex(int rgb);

// Writes colour(x, y) into a 16-bit bitmap as 5-6-5, each channel ordered-dithered so
// gradients show no steps; where it gives nothing, the mask colour (magenta), which sprites
// and masked drawing leave out. No drawn pixel comes out as the mask colour by chance.
void FillColour16(BITMAP *bitmap, const std::function<std::optional<Rgb>(int, int)> &colour);

// What `draw` paints in colour on a transparent w x h Cairo canvas, anti-aliased.
struct ColourPaint {
  int width, height;
  std::vector<uint32_t> pixels;  // Cairo's premultiplied ARGB
  double Alpha(int x, int y) const { return (pixels[y * width + x] >> 24) / 255.0; }
  // Colour as painted, premultiplied: what the paint adds over black.
  Rgb Premultiplied(int x, int y) const;
  // Colour as painted, coverage divided out.
  Rgb Straight(int x, int y) const;
};
ColourPaint PaintColour(int width, int height, const std::function<void(cairo_t *)> &draw);

double Smoothstep(double edge0, double edge1, double x);

// A height field (0..1 a pixel) for reliefs: carved and embossed shapes softened into bevels.
struct HeightField {
  int width, height;
  std::vector<double> value;
  double At(int x, int y) const;  // clamped at the edges
  // Brightness of the surface lit from the upper left: 1 where it is flat, more on slopes that
  // face the light, less on those turned away; `depth` makes the field steeper.
  double Light(int x, int y, double depth) const;
};
// The coverage as heights, blurred into bevels about `radius` pixels wide.
HeightField Soften(const Coverage &coverage, int radius);
