// Contents of "wavlor2.dat": the five meshes, 8-bit pictures and light maps, 16-bit lights and
// sprites, and the palettes the colour tables are built from.
//
// Direction: light as material, in hicolor. Almost everything on screen is lit: coloured lights,
// sparks, glows and blobs brighten the pictures through shade tables, so the 8-bit pictures are
// surfaces waiting for light (carved sandstone, terraced agate, honeycomb glass, flame marble)
// and the 16-bit pieces are light itself (soft-cored glows, chrome type, hairline frames with a
// dark rim). One mark runs through the show: a ring cut in two by a double wave.
//
// Colour direction by scene. A shade table shows level 128 as the colour itself, ramps to black
// below and to white above, so every palette is one ramp from black through its hue to white:
// - lights (39): sandstone, warm and quiet, so the three coloured lights read on it;
// - sparks (the 16-bit night sky): indigo, with gold type;
// - tunnel flight (41): ice cyan. 41 is also the object's half of the wobble's sum table, which
//   saturates: it starts at black, so where there is no object nothing is added;
// - bump blobs, dot cloud and the closing scroller (37): the picture's ramp in entries 0..175,
//   black through indigo and violet to a hot magenta that keeps its green low, so light added
//   over it stays coloured until it saturates (a shade table turns any colour white only near
//   the top level); blue rises all along it, because the relief is read from the blue channel.
//   Entries 176..255 are the closing scroller's type, rose gold to cream;
// - object grid (42): navy, ultramarine, teal, jade. The wobble's picture keeps to its dark
//   lower part, the low half of the sum table, so the object added over it does not burn out;
// - panels (43): a plum and crimson ground with veins of flame at a few levels of the plasma;
// - the flying tiles' tunnel and the finale (38): bronze, copper, gold.
// Values that tables add keep headroom: the texture stays within 16..168, because the finale adds
// half a copy of it and half the sliding picture on top; the height picture stays low, because
// half of it is added onto the lit tunnel.
#include <algorithm>
#include <cmath>
#include <string>

#include "datafiles.h"
#include "drawing.h"
#include "meshes.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr const char *kDisplay = "League Spartan";
constexpr const char *kText = "DejaVu Sans";

// ---- Shared shapes and sprite makers ---------------------------------------------------------

// The show's mark: a ring cut in two where a double wave runs through it. `weight` scales the
// strokes (a glow is the mark drawn heavier and fainter).
void Mark(cairo_t *cr, double cx, double cy, double r, double weight = 1) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, r * 0.16 * weight);
  const double gap = 0.55;
  cairo_arc(cr, cx, cy, r, kPi + gap, 2 * kPi - gap);
  cairo_stroke(cr);
  cairo_arc(cr, cx, cy, r, gap, kPi - gap);
  cairo_stroke(cr);
  cairo_set_line_width(cr, r * 0.11 * weight);
  for (double offset : {-0.16, 0.16}) {
    for (int i = 0; i <= 40; i++) {
      double t = i / 40.0, x = cx - 1.3 * r + 2.6 * r * t;
      double y = cy + offset * r - 0.3 * r * std::sin(2 * kPi * t);
      i ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
    }
    cairo_stroke(cr);
  }
}

void SetHex(cairo_t *cr, int rgb, double alpha = 1) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0,
                        (rgb & 255) / 255.0, alpha);
}

// A 16-bit sprite from vector art, drawn opaque or blended: pixels at least half covered keep
// their painted colour, the rest are see-through.
BitmapPtr ColourSprite(int width, int height, const std::function<void(cairo_t *)> &draw) {
  ColourPaint paint = PaintColour(width, height, draw);
  BitmapPtr sprite = NewBitmap(16, width, height);
  FillColour16(sprite.get(), [&](int x, int y) -> std::optional<Rgb> {
    if (paint.Alpha(x, y) < 0.5) return std::nullopt;
    return paint.Straight(x, y);
  });
  return sprite;
}

// A 16-bit picture that is added onto the frame: the painting over black, so faint edges add
// little; with `masked`, pixels nothing was painted on are see-through as well.
BitmapPtr AddedPicture(int width, int height, bool masked,
                       const std::function<void(cairo_t *)> &draw) {
  ColourPaint paint = PaintColour(width, height, draw);
  BitmapPtr picture = NewBitmap(16, width, height);
  FillColour16(picture.get(), [&](int x, int y) -> std::optional<Rgb> {
    if (masked && paint.Alpha(x, y) == 0) return std::nullopt;
    return paint.Premultiplied(x, y);
  });
  return picture;
}

// Hairlines and type in `colour` with a dark rim, so they stay apart from any picture.
void RimmedStroke(cairo_t *cr, int colour, double width) {
  SetHex(cr, 0x0a0608);
  cairo_set_line_width(cr, width + 2.5);
  cairo_stroke_preserve(cr);
  SetHex(cr, colour);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void RimmedFill(cairo_t *cr, int colour) {
  SetHex(cr, 0x0a0608);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke_preserve(cr);
  SetHex(cr, colour);
  cairo_fill(cr);
}

// Corner brackets of a frame inset from the edges of a w x h picture.
void Brackets(cairo_t *cr, double w, double h, double inset, double arm) {
  for (int cx : {0, 1}) {
    for (int cy : {0, 1}) {
      double x = cx ? w - inset : inset, y = cy ? h - inset : inset;
      double sx = cx ? -1 : 1, sy = cy ? -1 : 1;
      cairo_move_to(cr, x, y + sy * arm);
      cairo_line_to(cr, x, y);
      cairo_line_to(cr, x + sx * arm * 1.4, y);
    }
  }
}

// Type for an 8-bit picture: the letters in `fill`, their anti-aliased edges falling towards
// `rim`, a dark outline around them; 0 stays see-through.
void Type8(BITMAP *bitmap, int fill, int rim, const std::function<void(cairo_t *)> &path) {
  Coverage letters = Paint(bitmap->w, bitmap->h, [&](cairo_t *cr) {
    path(cr);
    cairo_fill(cr);
  });
  Coverage outline = Paint(bitmap->w, bitmap->h, [&](cairo_t *cr) {
    path(cr);
    cairo_set_line_width(cr, 4);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
  });
  for (int y = 0; y < bitmap->h; y++) {
    for (int x = 0; x < bitmap->w; x++) {
      int a = letters.At(x, y);
      if (a > 0) {
        bitmap->line[y][x] = static_cast<unsigned char>(rim + (fill - rim) * a / 255);
      } else if (outline.At(x, y) > 90) {
        bitmap->line[y][x] = 3;
      }
    }
  }
}

// ---- Lights ----------------------------------------------------------------------------------

// The lit picture: a sandstone wall of ashlar courses with the mark carved in a round panel and
// the name cut deep into a smooth dressed plaque below it, its letters dark inside with lit
// edges so they read at the ambient light alone; lit softly from the upper left. The scene's
// lights do the rest.
BitmapPtr SandstoneWall() {
  const int w = 320, h = 200;
  auto name = [](cairo_t *cr) { CentredText(cr, kDisplay, true, 27, 160, 189, "WAVLOR 2"); };
  Coverage carving = Paint(w, h, [&](cairo_t *cr) {
    cairo_arc(cr, 160, 86, 64, 0, 2 * kPi);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    Mark(cr, 160, 86, 42, 1.1);
    name(cr);
  });
  Coverage letters = Paint(w, h, name);
  // The plaque: a raised band the joints do not cross.
  auto inPlaque = [](int x, int y) { return x >= 70 && x < 250 && y >= 161 && y < 197; };
  Coverage plaque = Paint(w, h, [](cairo_t *cr) {
    cairo_rectangle(cr, 70, 161, 180, 36);
    cairo_fill(cr);
  });
  HeightField relief = Soften(carving, 2), raised = Soften(plaque, 2);
  BitmapPtr picture = NewBitmap(8, w, h);
  FillField(picture.get(), 8, 235, [&](int x, int y) {
    // Courses 40 rows high, blocks 80 wide, every other course shifted by half a block; the
    // joints wander a little, as cut stone does.
    int course = y / 40;
    int column = (x + (course % 2) * 40) / 80;
    int bx = (x + (course % 2) * 40) % 80, by = y % 40;
    double wear = 1.5 * TileFbm(x / 9.0, y / 9.0, 64, 2, 0.5, 0x5a4cu);
    double joint = Smoothstep(0.5, 2.5, std::min({bx, 79 - bx, by, 39 - by}) + wear - 0.7);
    if (inPlaque(x, y)) joint = 1;
    double grain = TileFbm(x / 20.0, y / 20.0, 32, 4, 0.55, 0x5a4du);
    double strata = 0.5 + 0.5 * std::sin(y / 3.0 + 6 * TileFbm(x / 90.0, y / 60.0, 8, 2, 0.5, 7));
    uint32_t block = (uint32_t(course * 31 + column) * 2654435761u) >> 24;
    double tone = 0.5 + 0.22 * grain + 0.06 * strata + 0.1 * (block / 255.0);
    if (inPlaque(x, y)) tone = 0.62 + 0.12 * grain;
    // Carved: the panel and letters sink in, their walls catching or losing the light; the
    // plaque stands out. The letters' floors lie in shadow.
    double light = relief.Light(x, y, -3.5) * raised.Light(x, y, 2.5);
    double value = tone * (0.55 + 0.45 * joint) * light * (1 - 0.08 * relief.At(x, y));
    value *= 1 - 0.5 * letters.At(x, y) / 255.0;
    return std::clamp(value, 0.0, 1.0);
  });
  return picture;
}

// The three lights: a white-hot core in a halo of the light's colour with four faint rays, black
// at the border so no square shows round a light when it is added.
BitmapPtr Light(int rgb) {
  BitmapPtr light = NewBitmap(16, 58, 58);
  const Rgb tint = FromHex(rgb);
  FillColour16(light.get(), [&](int x, int y) -> std::optional<Rgb> {
    double dx = (x - 28.5) / 28.5, dy = (y - 28.5) / 28.5, d = std::hypot(dx, dy);
    double fade = 1 - Smoothstep(0.7, 1.0, d);
    double halo = std::pow(std::max(0.0, 1 - d), 2.4);
    double rays = std::exp(-std::abs(dx) * 24) + std::exp(-std::abs(dy) * 24);
    double core = std::exp(-d * d * 70);
    Rgb c = Scale(tint, (1.1 * halo + 0.25 * rays * (1 - d)) * fade);
    return Rgb{std::min(1.0, c.r + core), std::min(1.0, c.g + core), std::min(1.0, c.b + core)};
  });
  return light;
}

// Shown while the shadows fall: a thin dial around the lights' circle (the name is cut in the
// wall below it).
BitmapPtr LightsOverlay() {
  return ColourSprite(320, 200, [](cairo_t *cr) {
    cairo_arc(cr, 159, 99, 86, 0, 2 * kPi);
    RimmedStroke(cr, 0xffe6c0, 1.5);
    for (int k = 0; k < 24; k++) {
      double a = k * 2 * kPi / 24, inner = k % 6 ? 90 : 84;
      cairo_move_to(cr, 159 + inner * std::cos(a), 99 + inner * std::sin(a));
      cairo_line_to(cr, 159 + 96 * std::cos(a), 99 + 96 * std::sin(a));
    }
    RimmedStroke(cr, 0xffe6c0, 1.5);
  });
}

// Shadow mask: the lattice of an arched window, soft-edged; each light throws it across the wall.
BitmapPtr WindowShadow() {
  Coverage lattice = Paint(320, 200, [](cairo_t *cr) {
    cairo_set_line_width(cr, 9);
    cairo_move_to(cr, 90, 190);
    cairo_line_to(cr, 90, 80);
    cairo_arc(cr, 160, 80, 70, kPi, 2 * kPi);
    cairo_line_to(cr, 230, 190);
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 6);
    for (int x : {125, 160, 195}) {
      cairo_move_to(cr, x, 190);
      cairo_line_to(cr, x, x == 160 ? 10 : 26);
    }
    for (int y : {80, 125, 160}) {
      cairo_move_to(cr, 90, y);
      cairo_line_to(cr, 230, y);
    }
    cairo_stroke(cr);
  });
  HeightField soft = Soften(lattice, 2);
  BitmapPtr mask = NewBitmap(8, 320, 200);
  for (int y = 0; y < 200; y++) {
    for (int x = 0; x < 320; x++) {
      mask->line[y][x] = static_cast<unsigned char>(std::lround(190 * soft.At(x, y)));
    }
  }
  return mask;
}

// ---- Sparks ----------------------------------------------------------------------------------

// Night sky over dark hills: indigo deepening upwards, a faint violet nebula, stars; kept dark so
// the added sparks and lights carry the picture. Sparks come to rest on the bottom row.
BitmapPtr NightSky() {
  std::vector<double> stars(320 * 200);
  Rng rng(0x57a2u);
  for (int k = 0; k < 160; k++) {
    int x = rng.Below(320), y = rng.Below(170);
    double bright = 0.15 + 0.85 * std::pow(rng.Below(1000) / 1000.0, 3);
    stars[y * 320 + x] += bright;
    if (bright > 0.6) {
      for (int d : {-1, 1}) {
        if (x + d >= 0 && x + d < 320) stars[y * 320 + x + d] += bright * 0.35;
        if (y + d >= 0 && y + d < 200) stars[(y + d) * 320 + x] += bright * 0.35;
      }
    }
  }
  BitmapPtr sky = NewBitmap(16, 320, 200);
  FillColour16(sky.get(), [&](int x, int y) -> std::optional<Rgb> {
    double t = y / 199.0;
    double hill = 178 + 9 * TileFbm(x / 60.0, 0.5, 8, 3, 0.5, 0x41f1u) + 5 * std::sin(x / 37.0);
    if (y > hill) return FromHex(0x040208);
    Rgb colour = Mix(FromHex(0x030210), FromHex(0x1a1040), Smoothstep(0, 1, t));
    colour = Mix(colour, FromHex(0x3a1c52), 0.7 * Smoothstep(0.55, 0.95, t));
    double u = x / 90.0, v = y / 90.0;
    double warp = TileFbm(u, v, 8, 3, 0.5, 0x18a1u);
    double cloud =
        Smoothstep(0.45, 0.8, TileFbm(u + 1.6 * warp, v + 0.9 * warp, 8, 5, 0.55, 0x18a2u));
    colour = Mix(colour, FromHex(0x4a2470), 0.45 * cloud * (1 - 0.5 * t));
    double star = std::min(1.0, stars[y * 320 + x]);
    return Mix(colour, FromHex(0xe8eeff), star);
  });
  return sky;
}

// Title type in chrome: pale gold into a deep amber horizon and back up to a bright rim, with a
// dark edge against the sky. Drawn translucently, one quarter after another.
BitmapPtr ChromeTitle(int width, int height, const std::function<void(cairo_t *)> &path) {
  return ColourSprite(width, height, [&](cairo_t *cr) {
    path(cr);
    SetHex(cr, 0x08040a);
    cairo_set_line_width(cr, 3);
    cairo_stroke_preserve(cr);
    cairo_pattern_t *chrome = cairo_pattern_create_linear(0, height * 0.15, 0, height * 0.85);
    const std::pair<double, int> stops[] = {
        {0, 0xfff6d8}, {0.42, 0xf0b048}, {0.5, 0x6a2c0c}, {0.62, 0xc87428}, {1, 0xffeec0}};
    for (auto [at, rgb] : stops) {
      cairo_pattern_add_color_stop_rgb(chrome, at, ((rgb >> 16) & 255) / 255.0,
                                       ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0);
    }
    cairo_set_source(cr, chrome);
    cairo_fill(cr);
    cairo_pattern_destroy(chrome);
  });
}

BitmapPtr TitleWord(int width, const char *word) {
  return ChromeTitle(width, 80, [=](cairo_t *cr) {
    CentredTextPath(cr, kDisplay, true, 50, width / 2.0, 60, word);
  });
}

BitmapPtr TitleColours() {
  return ChromeTitle(160, 80, [](cairo_t *cr) {
    CentredTextPath(cr, kDisplay, true, 40, 80, 44, "65536");
    CentredTextPath(cr, kDisplay, true, 17, 80, 68, "C O L O U R S");
  });
}

BitmapPtr TitleMark() {
  return ChromeTitle(160, 80, [](cairo_t *cr) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, 46, 40, 30, 0, 2 * kPi);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, 46, 40, 22, 2 * kPi, 0);
    CentredTextPath(cr, kDisplay, true, 72, 112, 68, "2");
  });
}

// ---- Tunnel flight -----------------------------------------------------------------------------

// Tunnel and object texture: honeycomb glass, bevelled cells in grooves, each cell a little
// different in tone, some with a lit core. The tunnel's angle lookup steps two texels at a time
// (rows in one table, columns in the other), so the cells are drawn on a 128x128 grid and every
// texel doubled both ways: nothing is finer than two texels, and the 16-bit index wraps it
// seamlessly both ways. Values 16..168.
BitmapPtr HoneycombTexture() {
  const int n = 128, columns = 8, rows = 10;
  const double cellW = double(n) / columns, rowH = double(n) / rows;
  std::vector<double> height(n * n), tone(n * n), core(n * n);
  for (int y = 0; y < n; y++) {
    for (int x = 0; x < n; x++) {
      double best = 1e9, second = 1e9;
      int bestId = 0;
      double bestX = 0, bestY = 0;
      for (int r = -1; r <= rows; r++) {
        for (int c = -1; c <= columns; c++) {
          double cx = (c + (r & 1 ? 0.5 : 0.0)) * cellW, cy = (r + 0.5) * rowH;
          // The nearest copy of the centre on the wrapped plane.
          double dx = std::remainder(x + 0.5 - cx, n), dy = std::remainder(y + 0.5 - cy, n);
          double d = std::hypot(dx, dy * 1.08);
          int id = (((r % rows) + rows) % rows) * columns + ((c % columns) + columns) % columns;
          if (d < best - 1e-9) {
            if (id != bestId || best == 1e9) second = best;
            best = d;
            bestId = id;
            bestX = dx;
            bestY = dy;
          } else if (d < second && id != bestId) {
            second = d;
          }
        }
      }
      (void)bestX;
      (void)bestY;
      double edge = (second - best) / 2;  // about the distance to the cell's border
      double face = Smoothstep(0.4, 2.6, edge);
      double dome = 1 - std::pow(best / (cellW * 0.62), 2);
      uint32_t h = (bestId * 2654435761u) >> 16;
      height[y * n + x] = face * (0.55 + 0.45 * std::max(0.0, dome));
      tone[y * n + x] = 0.72 + 0.28 * ((h & 255) / 255.0);
      core[y * n + x] = (h % 5 == 0) ? std::exp(-best * best / 10) : 0;
    }
  }
  auto at = [&](int x, int y) { return height[((y + n) % n) * n + (x + n) % n]; };
  BitmapPtr texture = NewBitmap(8, 256, 256);
  for (int ty = 0; ty < n; ty++) {
    for (int tx = 0; tx < n; tx++) {
      double dx = at(tx + 1, ty) - at(tx - 1, ty), dy = at(tx, ty + 1) - at(tx, ty - 1);
      double light = std::clamp(0.8 - 1.3 * (dx + dy), 0.2, 1.5);
      double grain = TileFbm(tx / 16.0, ty / 16.0, 8, 3, 0.5, 0x22c0u);
      double value = height[ty * n + tx] * tone[ty * n + tx] * light * (0.85 + 0.3 * grain);
      value = std::clamp(0.08 + 0.62 * value + 0.3 * core[ty * n + tx], 0.0, 1.0);
      int v = DitherIndex(value, tx, ty, 16, 168);
      for (int k = 0; k < 4; k++) texture->line[2 * ty + k / 2][2 * tx + k % 2] = uint8_t(v);
    }
  }
  return texture;
}

// Flash of the light layer on the beat: a star of twelve rays over a bright core. It never drops
// below 128, so the tunnel keeps its own colours under it.
BitmapPtr StarFlash() {
  BitmapPtr picture = NewBitmap(8, 320, 200);
  FillField(picture.get(), 128, 255, [](int x, int y) {
    double dx = x - 159.5, dy = y - 99.5, r = std::hypot(dx, dy), a = std::atan2(dy, dx);
    double rays = std::pow(std::abs(std::cos(6 * a)), 16) * std::exp(-r / 150);
    return std::min(1.0, 0.08 + 0.7 * std::exp(-r / 45) + 0.45 * rays);
  });
  return picture;
}

// Added into the light over the silhouette on the beat: nested hexagons and spokes, the
// honeycomb's shape as a sight.
BitmapPtr HexSight() {
  return VectorSprite(320, 200, 110, 255, [](cairo_t *cr) {
    for (double r : {38.0, 70.0, 104.0}) {
      for (int k = 0; k <= 6; k++) {
        double a = kPi / 6 + k * kPi / 3;
        double x = 160 + r * std::cos(a), y = 100 + r * std::sin(a) * 0.9;
        k ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
      }
      cairo_set_line_width(cr, r < 50 ? 4 : 2.5);
      cairo_stroke(cr);
    }
    for (int k = 0; k < 6; k++) {
      double a = k * kPi / 3;
      cairo_move_to(cr, 160 + 112 * std::cos(a), 100 + 101 * std::sin(a));
      cairo_line_to(cr, 160 + 150 * std::cos(a), 100 + 135 * std::sin(a));
    }
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  });
}

// ---- Bump blobs, dot cloud and the closing scroller ---------------------------------------------

// The large picture: terraced agate, domain-warped layers stepping up in smooth risers with fine
// banding, and the mark raised in a medallion. Its indices climb palette 37's ramp, whose blue
// rises all along, so the relief the bump pass reads is this picture's own height.
constexpr int kPictureTop = 175;  // the large picture's last entry of palette 37; type above it

BitmapPtr AgatePicture() {
  Coverage medallion = Paint(640, 480, [](cairo_t *cr) {
    cairo_arc(cr, 320, 240, 122, 0, 2 * kPi);
    cairo_set_line_width(cr, 10);
    cairo_stroke(cr);
    Mark(cr, 320, 240, 80, 1.1);
  });
  HeightField raised = Soften(medallion, 3);
  BitmapPtr picture = NewBitmap(8, 640, 480);
  FillField(picture.get(), 4, kPictureTop, [&](int x, int y) {
    double u = x / 190.0, v = y / 190.0;
    double wx = TileFbm(u, v, 8, 4, 0.5, 0xa6a1u),
           wy = TileFbm(u + 4.3, v + 2.1, 8, 4, 0.5, 0xa6a2u);
    double f = Smoothstep(0.2, 0.8, TileFbm(u + 1.7 * wx, v + 1.7 * wy, 8, 5, 0.5, 0xa6a3u));
    const int levels = 6;
    double t = f * levels, step = std::floor(t);
    double terrace = (step + Smoothstep(0.72, 1.0, t - step)) / levels;
    double bands = 0.5 + 0.5 * std::sin(f * 90);
    double ring = Smoothstep(150, 128, std::hypot(x - 320, y - 240));
    double height = 0.12 + 0.66 * terrace + 0.05 * bands;
    // The medallion sits on a smooth plinth that levels the agate under it.
    height = height * (1 - 0.6 * ring) + 0.3 * ring + 0.3 * raised.At(x, y);
    return std::clamp(height, 0.0, 1.0);
  });
  return picture;
}

// Light layer of the dot cloud on the beat, drawn opaque: three thin rings and a crown of dashes.
BitmapPtr RingBurst() {
  return VectorSprite(320, 200, 150, 245, [](cairo_t *cr) {
    for (double r : {36.0, 62.0, 90.0}) {
      cairo_arc(cr, 160, 100, r, 0, 2 * kPi);
      cairo_set_line_width(cr, r < 40 ? 3 : 2);
      cairo_stroke(cr);
    }
    for (int k = 0; k < 16; k++) {
      double a = k * 2 * kPi / 16;
      cairo_move_to(cr, 160 + 100 * std::cos(a), 100 + 100 * std::sin(a));
      cairo_line_to(cr, 160 + (k % 2 ? 112 : 124) * std::cos(a),
                    100 + (k % 2 ? 112 : 124) * std::sin(a));
    }
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  });
}

// Bump overlay: a hairline frame with cut corners and the name, in rose gold.
BitmapPtr BumpOverlay() {
  return ColourSprite(320, 200, [](cairo_t *cr) {
    Brackets(cr, 320, 200, 9, 16);
    RimmedStroke(cr, 0xffd0b8, 2);
    Mark(cr, 26, 180, 7, 0.9);
    SetHex(cr, 0xffd0b8);
    LeftText(cr, kDisplay, true, 11, 40, 184, "WAVLOR 2");
  });
}

// Revealed into the dot layer, highest values first, through a ramp 200 values wide: an iris
// whose fibres light up first, then the white around it in ripples, the pupil last. Neighbouring
// fibres and ripples differ by a third of the ramp, so the eye reads while it opens.
BitmapPtr RippleIris() {
  BitmapPtr map = NewBitmap(8, 320, 200);
  FillField(map.get(), 10, 255, [](int x, int y) {
    double dx = x - 159.5, dy = y - 99.5, r = std::hypot(dx, dy), a = std::atan2(dy, dx);
    double warp = TileFbm(x / 60.0, y / 60.0, 8, 3, 0.5, 0x35a5u);
    if (r < 20) return 0.1 + 0.1 * Smoothstep(14, 20, r);
    if (r < 72) {
      double fibres = TileFbm(a * 24 / kPi + 2 * warp, r / 9.0, 48, 3, 0.55, 0x1415u);
      double collarette = std::exp(-std::pow((r - 34) / 6, 2));
      double limbus = Smoothstep(58, 72, r);
      return 0.62 + 0.34 * fibres + 0.12 * collarette - 0.2 * limbus;
    }
    double ripple = 0.09 * std::sin(r / 6 + 4 * warp);
    return std::clamp(0.72 - 0.0046 * (r - 72) + ripple, 0.0, 1.0);
  });
  return map;
}

// The closing scroller's pictures, 256 wide and centred on the screen. The two rise together,
// the greetings wobbling behind the credits, so each keeps to its own rows: the credits first,
// the greetings after them. Letters in pale gold (roles in rose) with a dark outline over the
// agate picture.
constexpr int kScrollWidth = 256;

BitmapPtr CreditsScroll() {
  BitmapPtr sprite = NewBitmap(8, kScrollWidth, 600);
  Type8(sprite.get(), 250, 200,
        [](cairo_t *cr) { CentredTextPath(cr, kDisplay, true, 46, 128, 70, "Wavlor 2"); });
  Type8(sprite.get(), 236, 190, [](cairo_t *cr) {
    CentredTextPath(cr, kText, false, 12, 128, 94, "a real-time show in hicolor");
  });
  const std::pair<const char *, const char *> credits[] = {
      {"C O D E", "Kestrel"},
      {"M U S I C", "Fennec"},
      {"G R A P H I C S", "Moth"},
      {"3 D   O B J E C T S", "Kestrel & Moth"}};
  int y = 170;
  for (auto [role, handle] : credits) {
    Type8(sprite.get(), 205, 182,
          [=](cairo_t *cr) { CentredTextPath(cr, kDisplay, true, 13, 128, y, role); });
    Type8(sprite.get(), 252, 205,
          [=](cairo_t *cr) { CentredTextPath(cr, kDisplay, true, 30, 128, y + 36, handle); });
    y += 100;
  }
  return sprite;
}

BitmapPtr GreetingsScroll() {
  BitmapPtr sprite = NewBitmap(8, kScrollWidth, 1090);
  Type8(sprite.get(), 205, 182, [](cairo_t *cr) {
    CentredTextPath(cr, kDisplay, true, 15, 128, 640, "G R E E T I N G S   T O");
  });
  const char *groups[] = {"Lamplighters", "Paper Moons",     "Quiet Static", "Bluebottle",
                          "Orbital Tea",  "The Night Ferry", "Ninefold",     "Pixel Orchard"};
  int y = 690;
  for (const char *group : groups) {
    Type8(sprite.get(), 250, 205,
          [=](cairo_t *cr) { CentredTextPath(cr, kDisplay, true, 24, 128, y, group); });
    y += 40;
  }
  Type8(sprite.get(), 236, 190, [](cairo_t *cr) {
    CentredTextPath(cr, kText, false, 13, 128, 1060, "thank you for watching");
  });
  return sprite;
}

// ---- Object grid
// ---------------------------------------------------------------------------------

// Revealed into the light, lowest values first: the white screen the dot cloud left closes in
// from the edges towards the middle in slow ripples, and the show's mark, highest, glows on
// alone before it too sinks into the scene.
BitmapPtr GridDissolve() {
  Coverage mark = Paint(320, 200, [](cairo_t *cr) { Mark(cr, 160, 100, 46, 1.2); });
  HeightField glow = Soften(mark, 3);
  BitmapPtr map = NewBitmap(8, 320, 200);
  FillField(map.get(), 4, 250, [&](int x, int y) {
    double r = std::hypot(x - 159.5, (y - 99.5) * 1.5) / 190;
    double warp = TileFbm(x / 50.0, y / 50.0, 8, 3, 0.5, 0x34d1u);
    double ground = 0.7 * (1 - r) + 0.05 * std::sin(r * 40 + 3 * warp);
    return std::clamp(std::max(ground, 0.02) + 0.3 * glow.At(x, y), 0.0, 1.0);
  });
  return map;
}

// Blinks over the grid on the beat: a thin double ring with ticks round the middle of the
// grid and brackets at the corners, the hairlines the other scenes frame themselves with.
BitmapPtr GridOverlay() {
  return ColourSprite(320, 200, [](cairo_t *cr) {
    for (double r : {70.0, 76.0}) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, 160, 100, r, 0, 2 * kPi);
    }
    for (int k = 0; k < 16; k++) {
      double a = k * kPi / 8, outer = k % 4 ? 86 : 94;
      cairo_move_to(cr, 160 + 80 * std::cos(a), 100 + 80 * std::sin(a));
      cairo_line_to(cr, 160 + outer * std::cos(a), 100 + outer * std::sin(a));
    }
    Brackets(cr, 320, 200, 4, 12);
    RimmedStroke(cr, 0xd8fff0, 1.5);
  });
}

// ---- Panels ------------------------------------------------------------------------------------

// Source of the panels' plasma and the wobble's deform map: slow flame marble, large warped
// clouds. As a deform map its values are sideways shifts: along a row they never drop by more
// than one from a pixel to the next (the picture would fold back on itself and smear), and from
// row to row they change by half a pixel at most (letters lean, they do not tear). So the clouds
// are a few hundred pixels wide, scaled to those slopes, and rounded without dither: they span
// kMarbleLow..kMarbleHigh, over which palette 43 spreads its flame ramp. Rows of exactly 450
// bytes, 200 rows plus 128 of swing.
constexpr int kMarbleLow = 66, kMarbleHigh = 110;

BitmapPtr FlameMarble() {
  const int w = 450, h = 328;
  std::vector<double> field(w * h);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      double u = x / 260.0, v = y / 300.0;
      double wx = TileFbm(u, v, 8, 2, 0.5, 0xf1a1u),
             wy = TileFbm(u + 3.7, v + 1.9, 8, 2, 0.5, 0xf1a2u);
      field[y * w + x] = TileFbm(u + 0.9 * wx, v + 0.9 * wy, 8, 3, 0.42, 0xf1a3u);
    }
  }
  double low = 1, high = 0, steepestAcross = 0, steepestDown = 0;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      double f = field[y * w + x];
      low = std::min(low, f);
      high = std::max(high, f);
      if (x + 1 < w) steepestAcross = std::max(steepestAcross, std::abs(field[y * w + x + 1] - f));
      if (y + 1 < h) steepestDown = std::max(steepestDown, std::abs(field[(y + 1) * w + x] - f));
    }
  }
  // The span, or as much of it as the slopes allow, a little inside them for the rounding.
  double scale = std::min(
      {(kMarbleHigh - kMarbleLow) / (high - low), 0.8 / steepestAcross, 0.45 / steepestDown});
  double middle = (kMarbleLow + kMarbleHigh) / 2.0, centre = (low + high) / 2;
  BitmapPtr source = NewBitmap(8, w, h);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      source->line[y][x] = uint8_t(std::lround(middle + scale * (field[y * w + x] - centre)));
    }
  }
  return source;
}

// The panels' overlay: two bezels round the emblems (centred on (89, 81) and (232, 81)) with the
// rail the lightning runs along, a frame with cut corners and the name.
BitmapPtr PanelsOverlay() {
  return ColourSprite(320, 200, [](cairo_t *cr) {
    for (double cx : {89.0, 232.0}) {
      cairo_new_sub_path(cr);
      cairo_arc(cr, cx, 81, 38, 0, 2 * kPi);
      for (int k = 0; k < 12; k++) {
        double a = k * kPi / 6;
        cairo_move_to(cr, cx + 40 * std::cos(a), 81 + 40 * std::sin(a));
        cairo_line_to(cr, cx + 45 * std::cos(a), 81 + 45 * std::sin(a));
      }
    }
    for (double y : {67.0, 95.0}) {
      cairo_move_to(cr, 127, y);
      cairo_line_to(cr, 194, y);
    }
    Brackets(cr, 320, 200, 7, 18);
    RimmedStroke(cr, 0xffe0a8, 2);
    CentredTextPath(cr, kDisplay, true, 16, 160, 186, "W A V L O R   2");
    RimmedFill(cr, 0xfff0d0);
  });
}

// The emblem, turned and zoomed and added onto the frame: the mark in gold with a white core and
// an amber glow; see-through where nothing glows.
BitmapPtr GlowingMark() {
  return AddedPicture(64, 64, true, [](cairo_t *cr) {
    SetHex(cr, 0xff7020, 0.28);
    Mark(cr, 32, 32, 22, 2.2);
    SetHex(cr, 0xffc040);
    Mark(cr, 32, 32, 22, 1.0);
    SetHex(cr, 0xfff8e0);
    Mark(cr, 32, 32, 22, 0.4);
  });
}

// ---- Wobble ------------------------------------------------------------------------------------

// The deformed picture: rings from two centres beating against each other in the dark of palette
// 42, under the name in pale aqua set as a wallpaper, staggered rows of it with a drop shadow, so
// whatever window the wobble shows holds a whole word. The deform map shifts it right by 24 to
// 152 and its window by up to 120: the picture reads up to column 591 and down to row 319.
BitmapPtr InterferenceName() {
  const int w = 704, h = 320;
  Coverage letters = Paint(w, h, [](cairo_t *cr) {
    for (int row = 0; row < 4; row++) {
      double baseline = 62 + row * 80, offset = row % 2 ? 130 : 0;
      for (double cx = offset - 260; cx < 704 + 260; cx += 260) {
        CentredText(cr, kDisplay, true, 46, cx, baseline, "WAVLOR 2");
      }
    }
  });
  BitmapPtr picture = NewBitmap(8, w, h);
  FillField(picture.get(), 4, 236, [&](int x, int y) {
    double r1 = std::hypot(x - 170, y - 90), r2 = std::hypot(x - 540, y - 240);
    double rings = 0.5 + 0.25 * std::sin(r1 / 7) + 0.25 * std::sin(r2 / 9);
    double background = 0.04 + 0.2 * rings;
    double shadow = x >= 4 && y >= 4 ? letters.At(x - 4, y - 4) / 255.0 : 0;
    double letter = letters.At(x, y) / 255.0;
    double value = background * (1 - 0.85 * shadow);
    return value + (0.94 + 0.06 * (y % 4 < 2) - value) * letter;
  });
  return picture;
}

// ---- Finale ------------------------------------------------------------------------------------

// Slides through the finale's texture, added at half: the mark between chevrons pointing the way
// it travels.
BitmapPtr MarkBetweenChevrons() {
  return VectorSprite(256, 256, 90, 255, [](cairo_t *cr) {
    Mark(cr, 128, 128, 52, 1.3);
    for (int k = 0; k < 2; k++) {
      for (double x : {18.0, 200.0}) {
        double y = k ? 200 : 56, s = 18;
        cairo_move_to(cr, x, y - s);
        cairo_line_to(cr, x + s, y);
        cairo_line_to(cr, x, y + s);
        cairo_line_to(cr, x + 8, y);
        cairo_close_path(cr);
        cairo_move_to(cr, x + 20, y - s);
        cairo_line_to(cr, x + 20 + s, y);
        cairo_line_to(cr, x + 20, y + s);
        cairo_line_to(cr, x + 28, y);
        cairo_close_path(cr);
      }
    }
    cairo_fill(cr);
  });
}

// The finale's height picture: the mark embossed on a field of faint concentric ripples. It is
// also added at half onto the lit tunnel, so it stays low (0..110): the mark glows, the tunnel
// does not burn out.
BitmapPtr EmbossedMark() {
  HeightField mark = Soften(Paint(320, 200,
                                  [](cairo_t *cr) {
                                    Mark(cr, 160, 100, 62, 1.2);
                                    cairo_arc(cr, 160, 100, 92, 0, 2 * kPi);
                                    cairo_set_line_width(cr, 5);
                                    cairo_stroke(cr);
                                  }),
                            3);
  BitmapPtr picture = NewBitmap(8, 320, 200);
  FillField(picture.get(), 0, 110, [&](int x, int y) {
    double r = std::hypot(x - 159.5, y - 99.5);
    double ripple = (0.5 + 0.5 * std::cos(r / 4.5)) * std::exp(-r / 160);
    return std::min(1.0, 0.85 * mark.At(x, y) + 0.18 * ripple);
  });
  return picture;
}

// Blob added into a light bitmap at half: a cone, 150 at its tip and 0 (see-through) from its
// rim to the corners. A single blob lifts the light to about 200, so two must overlap before
// the light saturates; and a cone has a slope everywhere, so the relief's offsets always land on
// other levels and the relief shows inside the light instead of a flat white disc.
BitmapPtr Blob() {
  BitmapPtr blob = NewBitmap(8, 64, 64);
  FillField(blob.get(), 0, 150, [](int x, int y) {
    double r = std::hypot(x - 31.5, y - 31.5) / 31.5;
    return r < 1 ? std::pow(1 - r, 1.25) : 0.0;
  });
  return blob;
}

// ---- Palettes ----------------------------------------------------------------------------------

constexpr ColourStop kSandstone[] = {{0, 0x000000},    {0.25, 0x2e1c12}, {0.5, 0x86603c},
                                     {0.72, 0xc8a276}, {0.9, 0xf0dcb4},  {1, 0xfffaf0}};
constexpr ColourStop kIceCyan[] = {{0, 0x000000},    {0.25, 0x032a3c}, {0.5, 0x0a7c94},
                                   {0.68, 0x34d2dc}, {0.85, 0xb0fff2}, {1, 0xffffff}};
// Blue climbs from stop to stop, so heights read from it climb with the index.
// The picture's ramp: blue and red climb, green stays low until the very top.
constexpr ColourStop kAmethyst[] = {{0, 0x000000},    {0.22, 0x1a0c46}, {0.48, 0x4c1a8c},
                                    {0.74, 0x9c24aa}, {0.9, 0xe03ca8},  {1, 0xff6cc0}};
// The closing scroller's type over it.
constexpr ColourStop kRoseGold[] = {
    {0, 0xf07a9c}, {0.4, 0xf8a880}, {0.75, 0xffd8a0}, {1, 0xfff6e4}};
// One hue family, deep sea to foam: the object grid's plasma keeps to its middle, a slow climb
// in brightness that turns from ultramarine through blue and teal to sea green, so its fine
// bands shimmer in hue instead of checking the screen in light and dark; the wobble's picture
// keeps to the dark start and the pale end.
constexpr ColourStop kJade[] = {
    {0, 0x000000},   {0.12, 0x060c2a}, {0.26, 0x0a1c50}, {0.38, 0x162c78}, {0.5, 0x0e4c80},
    {0.6, 0x0c6a7c}, {0.7, 0x1c827a},  {0.8, 0x44a698},  {0.9, 0xa8e8d0},  {1, 0xffffff}};
// The panels' plasma colours over its values (kMarbleLow..kMarbleHigh): a dark plum to crimson
// ground crossed by four thin veins of flame, each at one level of the slow marble, so the
// plasma flows as lines of fire; the light added over it shows on the dark ground. Above the
// marble's values, on to cream.
constexpr double MarbleAt(double t) {
  return (kMarbleLow + t * (kMarbleHigh - kMarbleLow)) / 255.0;
}
constexpr ColourStop kFlame[] = {{0, 0x000000},
                                 {MarbleAt(0), 0x1a0410},
                                 {MarbleAt(0.1), 0x3a0832},
                                 {MarbleAt(0.16), 0xd8562c},
                                 {MarbleAt(0.22), 0x4a0a3a},
                                 {MarbleAt(0.34), 0x680c44},
                                 {MarbleAt(0.4), 0xff9a46},
                                 {MarbleAt(0.46), 0x760e48},
                                 {MarbleAt(0.58), 0x8c1246},
                                 {MarbleAt(0.64), 0xffcc6c},
                                 {MarbleAt(0.7), 0x981840},
                                 {MarbleAt(0.82), 0xae2038},
                                 {MarbleAt(0.88), 0xff883c},
                                 {MarbleAt(0.94), 0xc0283a},
                                 {MarbleAt(1), 0xe0402e},
                                 {0.7, 0xffd890},
                                 {1, 0xfff4d8}};
constexpr ColourStop kCopper[] = {{0, 0x000000},   {0.2, 0x2a1408},  {0.45, 0x9a4a20},
                                  {0.7, 0xe0a850}, {0.88, 0xfce2a0}, {1, 0xffffff}};

// One ramp through entries 0..split and another through split + 1..255.
DatafileObject TwoRamps(const char *name, int split, std::span<const ColourStop> low,
                        std::span<const ColourStop> high) {
  PALETTE palette;
  Ramp(palette, 0, split, low);
  Ramp(palette, split + 1, 255, high);
  return PaletteObject(name, palette);
}

DatafileObject Palette(const char *name, std::span<const ColourStop> stops) {
  PALETTE palette;
  Ramp(palette, 0, 255, stops);
  return PaletteObject(name, palette);
}

}  // namespace

std::vector<DatafileObject> BuildWavlor2Datafile() {
  std::vector<DatafileObject> objects;
  auto mesh = [&](const char *name, std::string text) {
    objects.push_back(DataObject(name, std::move(text)));
  };
  auto bitmap = [&](const char *name, BitmapPtr b) {
    objects.push_back(BitmapObject(name, std::move(b)));
  };
  auto sprite = [&](const char *name, BitmapPtr b) {
    objects.push_back(RleSpriteObject(name, std::move(b)));
  };
  auto unused = [&](const char *name) { objects.push_back(DataObject(name, "unused")); };
  for (const Wavlor2Mesh &m : Wavlor2Meshes()) mesh(m.name, m.text);                     // 0..4
  objects.push_back(DataObject("NOTES", "Wavlor 2: art and meshes by make_assets.\n"));  // 5
  bitmap("LARGE_PICTURE", AgatePicture());                                               // 6
  bitmap("TITLE_1", TitleWord(120, "WAV"));                                              // 7
  bitmap("TITLE_2", TitleWord(120, "LOR"));                                              // 8
  bitmap("LIT_PICTURE", SandstoneWall());                                                // 9
  sprite("BEAT_FLASH", RingBurst());                                                     // 10
  bitmap("TITLE_3", TitleColours());                                                     // 11
  sprite("PANELS_OVERLAY", PanelsOverlay());                                             // 12
  bitmap("BLOB", Blob());                                                                // 13
  bitmap("LIGHT_1", Light(0x5a8cff));                                                    // 14
  bitmap("LIGHT_2", Light(0xffb43c));                                                    // 15
  bitmap("LIGHT_3", Light(0xff5a78));                                                    // 16
  unused("UNUSED_17");                                                                   // 17
  bitmap("SPARKS_BACKGROUND", NightSky());                                               // 18
  sprite("GRID_OVERLAY", GridOverlay());                                                 // 19
  sprite("LIGHTS_OVERLAY", LightsOverlay());                                             // 20
  sprite("SHADOW_MASK", WindowShadow());                                                 // 21
  bitmap("TEXTURE", HoneycombTexture());                                                 // 22
  sprite("BUMP_OVERLAY", BumpOverlay());                                                 // 23
  bitmap("TITLE_4", TitleMark());                                                        // 24
  bitmap("PLASMA_SOURCE", FlameMarble());                                                // 25
  bitmap("WOBBLE_PICTURE", InterferenceName());                                          // 26
  bitmap("EMBLEM", GlowingMark());                                                       // 27
  bitmap("FLASH_PICTURE", StarFlash());                                                  // 28
  sprite("SCROLL_1", CreditsScroll());                                                   // 29
  sprite("SCROLL_2", GreetingsScroll());                                                 // 30
  sprite("SLIDE_PICTURE", MarkBetweenChevrons());                                        // 31
  sprite("FLASH_OVERLAY", HexSight());                                                   // 32
  bitmap("HEIGHT_PICTURE", EmbossedMark());                                              // 33
  bitmap("REVEAL_GRID", GridDissolve());                                                 // 34
  bitmap("REVEAL_IRIS", RippleIris());                                                   // 35
  unused("UNUSED_36");                                                                   // 36
  objects.push_back(TwoRamps("PAL_PICTURE", kPictureTop, kAmethyst, kRoseGold));         // 37
  objects.push_back(Palette("PAL_FINALE", kCopper));                                     // 38
  objects.push_back(Palette("PAL_LIGHTS", kSandstone));                                  // 39
  unused("UNUSED_40");                                                                   // 40
  objects.push_back(Palette("PAL_TUNNEL", kIceCyan));                                    // 41
  objects.push_back(Palette("PAL_GRID", kJade));                                         // 42
  objects.push_back(Palette("PAL_PANELS", kFlame));                                      // 43
  return objects;
}
