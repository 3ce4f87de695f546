// Shared drawing helpers of the art: tiling noise, dithered fields in 8 and 16 bits, Cairo
// shapes and type, ramps.
#include "drawing.h"

#include <algorithm>
#include <cmath>

namespace {

uint32_t Hash(int x, int y, uint32_t seed) {
  // The multiplications wrap modulo 2^32, which is well defined for unsigned numbers. The same
  // cell and seed therefore give the same hash on every machine.
  uint32_t h = seed ^ (uint32_t(x) * 0x8da6b343u) ^ (uint32_t(y) * 0xd8163841u);
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return h;
}

double Lattice(int x, int y, int period, uint32_t seed) {
  // The second modulo brings negative cells into 0..period-1: for -1 and period 4, -1 % 4 is -1,
  // plus 4 is 3. Cell `period` becomes cell 0, which closes the tile. The period must be above
  // zero.
  x = ((x % period) + period) % period;
  y = ((y % period) + period) % period;
  return (Hash(x, y, seed) & 0xffff) / 65535.0;
}

// Slope and curvature are zero at both 0 and 1, so neighbouring noise cells meet without a visible
// crease.
double Fade(double t) {
  return t * t * t * (t * (t * 6 - 15) + 10);
}

}  // namespace

int Sine(int angle, int amplitude) {
  // Masking wraps the angle into one turn, negative angles too (-64 becomes 192), before itofix
  // could overflow. The product is still 16.16 fixed point, so an amplitude beyond 32767 would
  // overflow it.
  return fixtoi(fixsin(itofix(angle & 255)) * amplitude);
}

int Cosine(int angle, int amplitude) {
  return fixtoi(fixcos(itofix(angle & 255)) * amplitude);
}

double Smoothstep(double edge0, double edge1, double x) {
  // The edges may be given in falling order: with 75 and 12, x = 75 gives 0 and x = 12 gives 1.
  // Equal edges would divide by zero.
  double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

double TileNoise(double x, double y, int period, uint32_t seed) {
  // floor, unlike a cast, rounds towards minus infinity, so the fractions below stay in 0..1 for
  // negative coordinates as well.
  int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  double fx = Fade(x - x0), fy = Fade(y - y0);
  double a = Lattice(x0, y0, period, seed), b = Lattice(x0 + 1, y0, period, seed);
  double c = Lattice(x0, y0 + 1, period, seed), d = Lattice(x0 + 1, y0 + 1, period, seed);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

double TileFbm(double x, double y, int period, int octaves, double gain, uint32_t seed) {
  double sum = 0, weight = 1, total = 0;
  for (int o = 0; o < octaves; o++) {
    // The period doubles along with the coordinates, so each octave still repeats over the
    // original tile. Shifting the seed keeps the octaves from being enlarged copies of one
    // another.
    sum += weight * TileNoise(x, y, period, seed + 977u * o);
    total += weight;
    weight *= gain;
    x *= 2;
    y *= 2;
    period *= 2;
  }
  // Dividing by the summed weights brings the result back to 0..1: three octaves at gain 0.5 weigh
  // 1.75 together. At least one octave is needed, or this is 0/0.
  return sum / total;
}

int DitherIndex(double value, int x, int y, int low, int high) {
  static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  double level = std::clamp(value, 0.0, 1.0) * (high - low);
  int base = int(level);
  double fraction = level - base;
  // The thresholds run from 0.5/16 to 15.5/16, so the fraction decides how many pixels of each 4x4
  // tile step up. For value 0.5 in 10..15 the level is 2.5: eight of the sixteen pixels get 13,
  // the others 12. A fraction of 0 never steps up.
  if (fraction > (bayer[y & 3][x & 3] + 0.5) / 16.0) base++;
  return std::min(high, low + base);
}

void FillField(BITMAP *bitmap, int low, int high, const std::function<double(int, int)> &field) {
  for (int y = 0; y < bitmap->h; y++) {
    for (int x = 0; x < bitmap->w; x++) {
      // Each pixel is written as one byte, so the bitmap must be 8-bit and low..high must lie
      // within 0..255.
      bitmap->line[y][x] = static_cast<unsigned char>(DitherIndex(field(x, y), x, y, low, high));
    }
  }
}

// Runs `draw` on a fresh, transparent Cairo image and hands each row of the result to `keep`.
static void Render(cairo_format_t format, int width, int height,
                   const std::function<void(cairo_t *)> &draw,
                   const std::function<void(int, const unsigned char *)> &keep) {
  cairo_surface_t *surface = cairo_image_surface_create(format, width, height);
  cairo_t *cr = cairo_create(surface);
  draw(cr);
  cairo_destroy(cr);
  // Cairo may hold back drawing until the surface is flushed, so this has to come before the
  // pixels are read.
  cairo_surface_flush(surface);
  const unsigned char *bytes = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  // Cairo may pad its rows, hence the stride instead of the width. The row pointer dies with the
  // surface below, so `keep` must copy what it needs.
  for (int y = 0; y < height; y++) keep(y, bytes + y * stride);
  cairo_surface_destroy(surface);
}

Coverage Paint(int width, int height, const std::function<void(cairo_t *)> &draw) {
  Coverage coverage{width, height, std::vector<uint8_t>(size_t(width) * height)};
  Render(
      CAIRO_FORMAT_A8, width, height,
      [&](cairo_t *cr) {
        // An A8 surface stores alpha alone, so a colour that `draw` sets counts by its opacity and
        // not by its hue.
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        draw(cr);
      },
      [&](int y, const unsigned char *row) {
        std::copy(row, row + width, &coverage.alpha[size_t(y) * width]);
      });
  return coverage;
}

static void SetFont(cairo_t *cr, const char *family, bool bold, double size) {
  cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

static void MoveToCentred(cairo_t *cr, const char *family, bool bold, double size, double cx,
                          double baseline, const char *text) {
  SetFont(cr, family, bold, size);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text, &extents);
  // Centres the inked shape, not the advance width. With cx 100, a bearing of 2 and a width of 40,
  // the text starts at 78 and its ink covers 80 to 120. The font must be set before measuring.
  cairo_move_to(cr, cx - extents.x_bearing - extents.width / 2, baseline);
}

void CentredText(cairo_t *cr, const char *family, bool bold, double size, double cx,
                 double baseline, const char *text) {
  MoveToCentred(cr, family, bold, size, cx, baseline, text);
  cairo_show_text(cr, text);
}

void CentredTextPath(cairo_t *cr, const char *family, bool bold, double size, double cx,
                     double baseline, const char *text) {
  MoveToCentred(cr, family, bold, size, cx, baseline, text);
  cairo_text_path(cr, text);
}

void LeftText(cairo_t *cr, const char *family, bool bold, double size, double x, double baseline,
              const char *text) {
  SetFont(cr, family, bold, size);
  cairo_move_to(cr, x, baseline);
  cairo_show_text(cr, text);
}

// Needs at least one stop, with positions in rising order. Entries before the first stop or after
// the last take that stop's colour, and a range of one entry takes the first stop's.
void Ramp(PALETTE palette, int first, int last, std::span<const ColourStop> stops) {
  for (int i = first; i <= last; i++) {
    double t = last > first ? double(i - first) / (last - first) : 0;
    size_t k = 0;
    while (k + 2 < stops.size() && t > stops[k + 1].at) k++;
    const ColourStop &a = stops[k], &b = stops[std::min(k + 1, stops.size() - 1)];
    // Two stops at the same position would divide by zero, as would a single stop, where a and b
    // are the same; u = 0 then takes a's colour.
    double u = b.at > a.at ? std::clamp((t - a.at) / (b.at - a.at), 0.0, 1.0) : 0;
    u = u * u * (3 - 2 * u);
    auto channel = [&](int shift) {
      double from = (a.rgb >> shift) & 255, to = (b.rgb >> shift) & 255;
      // Allegro palettes hold 6 bits a channel: 255 becomes 63, and 128 becomes 31.6, rounded to
      // 32.
      return static_cast<unsigned char>(std::lround((from + (to - from) * u) * 63 / 255));
    };
    palette[i].r = channel(16);
    palette[i].g = channel(8);
    palette[i].b = channel(0);
  }
}

void CoverageToSprite(BITMAP *bitmap, const Coverage &coverage, int low, int high) {
  for (int y = 0; y < bitmap->h && y < coverage.height; y++) {
    for (int x = 0; x < bitmap->w && x < coverage.width; x++) {
      int a = coverage.At(x, y);
      // Uncovered pixels are left as they were, so the bitmap must already hold 0 there. For
      // 16..31, coverage 128 gives 16 + 15 * 128 / 255 = 23. `low` should be above 0, or faint
      // edges turn see-through.
      if (a > 0) bitmap->line[y][x] = static_cast<unsigned char>(low + (high - low) * a / 255);
    }
  }
}

BitmapPtr VectorSprite(int width, int height, int low, int high,
                       const std::function<void(cairo_t *)> &draw) {
  BitmapPtr sprite = NewBitmap(8, width, height);
  CoverageToSprite(sprite.get(), Paint(width, height, draw), low, high);
  return sprite;
}

// t is not limited: outside 0..1 the result runs past a or b. FillColour16 clamps such channels
// when it dithers them.
Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(Rgb colour, double k) {
  return {colour.r * k, colour.g * k, colour.b * k};
}

Rgb FromHex(int rgb) {
  return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0};
}

void FillColour16(BITMAP *bitmap, const std::function<std::optional<Rgb>(int, int)> &colour) {
  // Taken from the bitmap, which must be 16-bit: the rows below are written as uint16_t.
  const int mask = bitmap_mask_color(bitmap);
  for (int y = 0; y < bitmap->h; y++) {
    auto *row = reinterpret_cast<uint16_t *>(bitmap->line[y]);
    for (int x = 0; x < bitmap->w; x++) {
      std::optional<Rgb> c = colour(x, y);
      if (!c) {
        row[x] = static_cast<uint16_t>(mask);
        continue;
      }
      int pixel = DitherIndex(c->r, x, y, 0, 31) << 11 | DitherIndex(c->g, x, y, 0, 63) << 5 |
                  DitherIndex(c->b, x, y, 0, 31);
      // Full red and blue without green is the mask colour: one step of green less or more
      // is invisible.
      if (pixel == mask) pixel ^= 1 << 5;
      row[x] = static_cast<uint16_t>(pixel);
    }
  }
}

Rgb ColourPaint::Premultiplied(int x, int y) const {
  uint32_t p = pixels[y * width + x];
  return {((p >> 16) & 255) / 255.0, ((p >> 8) & 255) / 255.0, (p & 255) / 255.0};
}

Rgb ColourPaint::Straight(int x, int y) const {
  double a = Alpha(x, y);
  // Fully transparent pixels have no colour to recover and would divide by zero. A half-covered
  // pure red has alpha and red both 128, which divides back to 1.
  return a > 0 ? Scale(Premultiplied(x, y), 1 / a) : Rgb{0, 0, 0};
}

ColourPaint PaintColour(int width, int height, const std::function<void(cairo_t *)> &draw) {
  ColourPaint paint{width, height, std::vector<uint32_t>(size_t(width) * height)};
  Render(CAIRO_FORMAT_ARGB32, width, height, draw, [&](int y, const unsigned char *bytes) {
    // Cairo stores ARGB32 as native-endian 32-bit words, so reading whole words lets the shifts in
    // Alpha and Premultiplied work on either byte order.
    const auto *row = reinterpret_cast<const uint32_t *>(bytes);
    std::copy(row, row + width, &paint.pixels[size_t(y) * width]);
  });
  return paint;
}

double HeightField::At(int x, int y) const {
  x = std::clamp(x, 0, width - 1);
  y = std::clamp(y, 0, height - 1);
  return value[size_t(y) * width + x];
}

double HeightField::Light(int x, int y, double depth) const {
  double nx = (At(x - 1, y) - At(x + 1, y)) * depth / 2;
  double ny = (At(x, y - 1) - At(x, y + 1)) * depth / 2;
  // Light from up and to the left, a little above the picture.
  const double lx = -0.5, ly = -0.5, lz = 0.707;
  // The surface normal is (nx, ny, 1); its dot product with the light is divided by its length,
  // and by lz so that flat ground gives exactly 1. The result is not clamped: nx = ny = 1 gives
  // about -0.24.
  return (nx * lx + ny * ly + lz) / (std::sqrt(nx * nx + ny * ny + 1) * lz);
}

HeightField Soften(const Coverage &coverage, int radius) {
  HeightField field{coverage.width, coverage.height, {}};
  int w = field.width, h = field.height;
  field.value.resize(size_t(w) * h);
  for (size_t i = 0; i < field.value.size(); i++) field.value[i] = coverage.alpha[i] / 255.0;
  if (radius <= 0) return field;
  std::vector<double> line;
  // Three box blurs come close to a Gaussian; edges repeat the border pixel.
  auto blurLine = [&](double *first, int count, int stride) {
    // The line is copied first because the results overwrite it in place while later pixels still
    // need the old values.
    line.clear();
    for (int i = 0; i < count; i++) line.push_back(first[i * stride]);
    double sum = 0;
    for (int k = -radius; k <= radius; k++) sum += line[std::clamp(k, 0, count - 1)];
    for (int i = 0; i < count; i++) {
      first[i * stride] = sum / (2 * radius + 1);
      sum += line[std::min(i + radius + 1, count - 1)] - line[std::max(i - radius, 0)];
    }
  };
  for (int pass = 0; pass < 3; pass++) {
    for (int y = 0; y < h; y++) blurLine(&field.value[size_t(y) * w], w, 1);
    for (int x = 0; x < w; x++) blurLine(&field.value[x], h, w);
  }
  return field;
}
