// Contents of "wavlor.dat": 8-bit pictures, sprites and palettes at indexes 0..46.
//
// Direction: night-time neon in 256 colours, one colour direction per scene.
// - Palette 46 (title, particles, tunnel, pulse cube, city, final) holds two ramps: 0..127
//   "ember" in bands of hue (indigo and violet, magenta and crimson, orange, gold), which the
//   translucency maps add within and the light map multiplies, topped with gold so that stacked
//   translucent faces glow instead of turning cream; and 128..255 "ice" (navy, cyan, white),
//   which only the tunnel reaches: its offset image adds 128, so the tunnel is the cold scene
//   between warm ones. Pictures drawn under translucent objects stay within 0..127, and each
//   scene keeps to bands of its own: the pulse cube's nebula is violet with orange filaments,
//   the city's haze lifts the same nebula into magenta and orange.
// - Palette 45 (vertex plasma): the texture and the floor are moved into 128..255, an acid-green
//   ramp; 0..127 is a sea-green ramp, which the corner mark saturates to.
// - Palette 44 (credits): 0..127 deep teal for the background and the turning arrows' depth
//   shades, 128..255 warm cream for the credits drawn over it.
// - Palette 43 (eye): 0..127 blood red, under the translucent objects; 128..255 violet, which
//   the eye scene's rotated copy turns through the channels on the beat.
// - Palette 42 (end picture): 0..127 skin and sclera, 128..255 the iris from black through
//   sea green to amber, so the light table darkens each towards black along its own hue.
// Sprites keep colour 0 as see-through; translucent ones hold values the maps add half of.
#include <algorithm>
#include <cmath>
#include <string>

#include "datafiles.h"
#include "drawing.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr const char *kDisplay = "League Spartan";
constexpr const char *kText = "DejaVu Sans";

BitmapPtr Canvas(int width, int height) {
  return NewBitmap(8, width, height);
}

// ---- Tunnel ---------------------------------------------------------------------------

// Offset image: 128 moves the tunnel into the ice ramp; towards the vanishing point it adds a
// little less, a depth fog that darkens the far end. The texture stays at 40 and above, so the
// fog never wraps a texel into the other ramp.
BitmapPtr OffsetImage() {
  BitmapPtr image = Canvas(320, 200);
  FillField(image.get(), 96, 128, [](int x, int y) {
    double d = std::hypot(x - 159.5, (y - 99.5) * 1.1);
    return 0.05 + 0.95 * Smoothstep(8, 90, d);
  });
  return image;
}

// Tunnel texture, shared by the tunnel and the vertex plasma's floor. Through the unswapped
// tables its rows follow the angle about the centre and its columns the depth (the tunnel) or
// the radius (the floor), so it is drawn as rings: bevelled ribs across the columns, every
// other one studded, their profile drifting slowly along the rows. The tunnel becomes ribs
// rushing out of the dark, the floor concentric ripples, and neither a starburst of seams; the
// swapped tables of their second halves turn the same ribs into spokes. The angle lookup reads
// every other row (and, swapped, every other column), so the art is drawn at 128x128 and every
// texel doubled both ways: no detail finer than two texels, and the 16-bit index wraps it
// seamlessly in both directions.
BitmapPtr TunnelTexture() {
  const int n = 128, rib = 16;
  std::vector<double> height(n * n);
  for (int v = 0; v < n; v++) {
    for (int u = 0; u < n; u++) {
      double drift = 2.5 * std::sin(2 * kPi * v / n * 2) + 1.5 * std::sin(2 * kPi * v / n * 3);
      double p = std::fmod(u + drift + n, double(rib)) / rib;  // 0..1 across one rib
      double ribProfile = Smoothstep(0.05, 0.3, p) * (1 - Smoothstep(0.7, 0.95, p));
      int ribIndex = int((u + drift + n) / rib) % (n / rib);
      double stud = 0;
      if (ribIndex % 2 == 0) {
        double dv = std::fmod(v + n, 16.0) - 7.5, du = (p - 0.5) * rib;
        stud = 1.0 - Smoothstep(1.0, 2.6, std::hypot(du, dv));
      }
      double grain = TileFbm(u / 16.0, v / 16.0, 8, 3, 0.5, 0x7e11u);
      height[v * n + u] = ribProfile * (0.8 + 0.2 * grain) + 0.45 * stud;
    }
  }
  BitmapPtr texture = Canvas(256, 256);
  FillField(texture.get(), 40, 127, [&](int x, int y) {
    int tx = x / 2, ty = y / 2;
    auto h = [&](int u, int v) { return height[((v + n) % n) * n + (u + n) % n]; };
    double dx = h(tx + 1, ty) - h(tx - 1, ty), dy = h(tx, ty + 1) - h(tx, ty - 1);
    double light = 0.55 + 0.9 * (-dx * 0.8 - dy * 0.4);
    double tone = 0.22 + 0.6 * h(tx, ty) * std::clamp(light, 0.0, 1.4);
    return std::clamp(tone, 0.0, 1.0);
  });
  // The dither above works per output texel; make each 2x2 block one value.
  for (int y = 0; y < 256; y += 2) {
    for (int x = 0; x < 256; x += 2) {
      unsigned char v = texture->line[y][x];
      texture->line[y][x + 1] = texture->line[y + 1][x] = texture->line[y + 1][x + 1] = v;
    }
  }
  return texture;
}

// Tunnel overlays, alternating on the beat: a sighting dial, and the dial with chevrons.
void Dial(cairo_t *cr) {
  cairo_set_line_width(cr, 2);
  cairo_arc(cr, 160, 100, 78, 0, 2 * kPi);
  cairo_stroke(cr);
  for (int k = 0; k < 48; k++) {
    double a = k * 2 * kPi / 48, inner = k % 4 ? 84 : 80;
    cairo_move_to(cr, 160 + inner * std::cos(a), 100 + inner * std::sin(a));
    cairo_line_to(cr, 160 + 90 * std::cos(a), 100 + 90 * std::sin(a));
  }
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  // Corner brackets.
  for (int cx : {0, 1}) {
    for (int cy : {0, 1}) {
      double x = cx ? 306 : 14, y = cy ? 186 : 14, sx = cx ? -1 : 1, sy = cy ? -1 : 1;
      cairo_move_to(cr, x, y + sy * 22);
      cairo_line_to(cr, x, y);
      cairo_line_to(cr, x + sx * 30, y);
    }
  }
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

BitmapPtr TunnelDial() {
  return VectorSprite(320, 200, 60, 127, Dial);
}

BitmapPtr TunnelChevrons() {
  return VectorSprite(320, 200, 60, 127, [](cairo_t *cr) {
    Dial(cr);
    for (int k = 0; k < 4; k++) {
      cairo_save(cr);
      cairo_translate(cr, 160, 100);
      cairo_rotate(cr, k * kPi / 2 + kPi / 4);
      cairo_move_to(cr, 40, -14);
      cairo_line_to(cr, 62, 0);
      cairo_line_to(cr, 40, 14);
      cairo_line_to(cr, 48, 0);
      cairo_close_path(cr);
      cairo_fill(cr);
      cairo_restore(cr);
    }
    CentredText(cr, kDisplay, true, 13, 160, 190, "D E E P E R");
  });
}

// ---- Credits ----------------------------------------------------------------------------

// Roles at the top left (320x120), handles at the lower right (340x120), in the cream ramp.
BitmapPtr CreditRole(const char *role) {
  return VectorSprite(320, 120, 150, 255, [role](cairo_t *cr) {
    LeftText(cr, kDisplay, true, 54, 24, 70, role);
    cairo_rectangle(cr, 26, 84, 120, 4);
    cairo_fill(cr);
    LeftText(cr, kText, false, 13, 152, 90, "wavlor crew");
  });
}

BitmapPtr CreditName(const char *handle) {
  return VectorSprite(340, 120, 150, 255, [handle](cairo_t *cr) {
    cairo_set_font_size(cr, 40);
    cairo_select_font_face(cr, kDisplay, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, handle, &extents);
    double right = 318;
    cairo_move_to(cr, right - extents.x_advance, 72);
    cairo_show_text(cr, handle);
    cairo_rectangle(cr, right - extents.x_advance, 86, extents.x_advance, 2);
    cairo_fill(cr);
  });
}

// The credits background: a deep-teal marble (domain-warped noise) with a large faint mark
// of the show, every pixel opaque (values 1..110 of the teal ramp).
BitmapPtr CreditsBackground() {
  Coverage mark = Paint(640, 480, [](cairo_t *cr) {
    cairo_set_line_width(cr, 10);
    cairo_arc(cr, 470, 260, 150, 0, 2 * kPi);
    cairo_stroke(cr);
    CentredText(cr, kDisplay, true, 210, 470, 335, "W");
  });
  BitmapPtr picture = Canvas(640, 480);
  FillField(picture.get(), 1, 120, [&](int x, int y) {
    double u = x / 160.0, v = y / 160.0;
    double wx = TileFbm(u, v, 4, 4, 0.5, 0xc4e1u),
           wy = TileFbm(u + 5.2, v + 1.3, 4, 4, 0.5, 0xc4e2u);
    double marble = TileFbm(u + 1.6 * wx, v + 1.6 * wy, 4, 5, 0.55, 0xc4e3u);
    double vignette = 1.0 - 0.55 * Smoothstep(200, 480, std::hypot(x - 320, (y - 240) * 1.2));
    double base = (0.3 + 0.6 * marble * marble) * vignette;
    return base + 0.22 * mark.At(x, y) / 255.0;
  });
  return picture;
}

// ---- Title ------------------------------------------------------------------------------

// Rotating background and object texture: an art-deco sunburst tile, four fans to a tile,
// lit as a relief. Its values keep to the magenta and crimson band, so the title glows warm
// between the dark particle scene and the credits, and stay low enough for titles to add over.
BitmapPtr RotatingTexture() {
  BitmapPtr texture = Canvas(256, 256);
  FillField(texture.get(), 36, 96, [](int x, int y) {
    double u = (x % 128) - 63.5, v = (y % 128) - 63.5;
    double r = std::hypot(u, v), a = std::atan2(v, u);
    double rays = 0.5 + 0.5 * std::cos(a * 16);
    double rings = 0.5 + 0.5 * std::cos(r * 2 * kPi / 16);
    double fan = Smoothstep(64, 40, r);
    double grain = TileFbm(x / 32.0, y / 32.0, 8, 3, 0.5, 0x71e5u);
    return 0.12 + 0.25 * grain + fan * (0.35 * rays * (0.6 + 0.4 * rings)) +
           0.25 * Smoothstep(6, 0, r);
  });
  return texture;
}

BitmapPtr TitleWord(const char *word, double size) {
  return VectorSprite(320, 200, 40, 127, [=](cairo_t *cr) {
    CentredText(cr, kDisplay, true, size, 160, 100 + size * 0.36, word);
  });
}

BitmapPtr TitleWithLine() {
  return VectorSprite(320, 200, 40, 127, [](cairo_t *cr) {
    CentredText(cr, kDisplay, true, 64, 160, 104, "WAVLOR");
    cairo_rectangle(cr, 70, 120, 180, 2);
    cairo_fill(cr);
    CentredText(cr, kText, false, 11, 160, 140, "a real-time show in 256 colours");
  });
}

// The last title: the show's mark, a ring cut by a wave, over the name.
void Mark(cairo_t *cr, double cx, double cy, double r, double turn) {
  cairo_set_line_width(cr, r * 0.14);
  for (int k = 0; k < 3; k++) {
    double start = turn + k * 2 * kPi / 3;
    cairo_arc(cr, cx, cy, r, start + 0.25, start + 2 * kPi / 3 - 0.25);
    cairo_stroke(cr);
  }
  cairo_set_line_width(cr, r * 0.12);
  cairo_move_to(cr, cx - r * 0.62, cy);
  for (int i = 0; i <= 24; i++) {
    double t = i / 24.0;
    cairo_line_to(cr, cx - r * 0.62 + t * r * 1.24, cy - r * 0.32 * std::sin(t * 2 * kPi));
  }
  cairo_stroke(cr);
}

BitmapPtr TitleMark() {
  return VectorSprite(320, 200, 40, 127, [](cairo_t *cr) {
    Mark(cr, 160, 78, 52, -kPi / 2);
    CentredText(cr, kDisplay, true, 34, 160, 170, "WAVLOR");
  });
}

// Corner animation: the mark turning a ninth of a third each frame beside the name.
BitmapPtr CounterFrame(int frame) {
  return VectorSprite(88, 32, 50, 127, [frame](cairo_t *cr) {
    Mark(cr, 16, 16, 12, -kPi / 2 + frame * (2 * kPi / 3) / 9);
    LeftText(cr, kDisplay, true, 11, 33, 20, "WAVLOR");
  });
}

// ---- Particles --------------------------------------------------------------------------

// Source of the particle plasma: rows of exactly 450 bytes, 200 rows plus 128 of swing. Soft
// domain-warped clouds within the ember ramp, which the light layer multiplies.
BitmapPtr PlasmaSource() {
  BitmapPtr source = Canvas(450, 328);
  FillField(source.get(), 8, 127, [](int x, int y) {
    double u = x / 75.0, v = y / 82.0;
    double w = TileFbm(u, v, 6, 3, 0.5, 0x9a51u);
    double f = TileFbm(u + 2 * w, v - 1.5 * w, 6, 4, 0.5, 0x9a52u);
    return Smoothstep(0.25, 0.75, f);
  });
  return source;
}

// Flash of the particle scene: a starburst, brightest in the middle.
BitmapPtr Starburst() {
  return VectorSprite(320, 200, 20, 127, [](cairo_t *cr) {
    for (int k = 0; k < 24; k++) {
      double a = k * 2 * kPi / 24, w = k % 2 ? 0.035 : 0.07, len = k % 2 ? 150 : 220;
      cairo_move_to(cr, 160, 100);
      cairo_line_to(cr, 160 + len * std::cos(a - w), 100 + len * std::sin(a - w));
      cairo_line_to(cr, 160 + len * std::cos(a + w), 100 + len * std::sin(a + w));
      cairo_close_path(cr);
    }
    cairo_pattern_t *fade = cairo_pattern_create_radial(160, 100, 10, 160, 100, 200);
    cairo_pattern_add_color_stop_rgba(fade, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(fade, 1, 1, 1, 1, 0);
    cairo_set_source(cr, fade);
    cairo_fill(cr);
    cairo_pattern_destroy(fade);
  });
}

// ---- Vertex plasma ----------------------------------------------------------------------

// Object texture: scales of a reptile, cells of a tiling Voronoi pattern shaded as domes.
// Values 1..127 (the scene moves them to 128..255; 0 would turn transparent).
BitmapPtr ObjectTexture() {
  BitmapPtr texture = Canvas(128, 128);
  const int cells = 8;
  FillField(texture.get(), 1, 127, [&](int x, int y) {
    double u = x / 16.0, v = y / 16.0, nearest = 9, second = 9;
    for (int j = -1; j <= 1; j++) {
      for (int i = -1; i <= 1; i++) {
        int cx = int(u) + i, cy = int(v) + j;
        // Wrap the cell grid so the texture tiles.
        int wx = ((cx % cells) + cells) % cells, wy = ((cy % cells) + cells) % cells;
        double px = cx + 0.2 + 0.6 * TileNoise(wx * 7.3, wy * 3.1, 1 << 20, 0x5c01u);
        double py = cy + 0.2 + 0.6 * TileNoise(wx * 5.9, wy * 8.7, 1 << 20, 0x5c02u);
        double d = std::hypot(u - px, v - py);
        if (d < nearest) {
          second = nearest;
          nearest = d;
        } else {
          second = std::min(second, d);
        }
      }
    }
    double seam = Smoothstep(0.0, 0.18, second - nearest);
    double dome = 1.0 - Smoothstep(0.0, 0.75, nearest);
    return 0.08 + 0.92 * seam * (0.35 + 0.65 * dome);
  });
  return texture;
}

// Dissolve order of the object texture: rings from the middle outwards, warped by noise, so
// the holes open as a ripple. Lowest values vanish first; 0 never comes back, so none is 0.
BitmapPtr DissolveMap() {
  BitmapPtr map = Canvas(128, 128);
  FillField(map.get(), 1, 255, [](int x, int y) {
    double warp = TileFbm(x / 32.0, y / 32.0, 4, 3, 0.5, 0xd155u);
    double d = std::hypot(x - 63.5, y - 63.5) / 90.0 + 0.35 * (warp - 0.5);
    return std::clamp(0.08 + 0.85 * d + 0.07 * std::sin(d * 40), 0.0, 1.0);
  });
  return map;
}

// ---- Pulse cube, city, eye and final backgrounds ----------------------------------------

// Large background: an ember nebula, domain-warped noise at several scales, its ground in the
// indigo and violet band and bright filaments reaching into orange; it is also its own
// deformation map. Values 2..96 leave translucent objects adding visibly over it.
BitmapPtr LargePicture() {
  BitmapPtr picture = Canvas(880, 384);
  FillField(picture.get(), 2, 96, [](int x, int y) {
    double u = x / 110.0, v = y / 96.0;
    double wx = TileFbm(u, v, 8, 4, 0.5, 0xb161u),
           wy = TileFbm(u + 3.1, v + 7.7, 8, 4, 0.5, 0xb162u);
    double f = TileFbm(u + 2.2 * wx, v + 2.2 * wy, 8, 5, 0.55, 0xb163u);
    double filament =
        1.0 - std::abs(2 * TileFbm(u * 1.5 + wy, v * 1.5 + wx, 12, 4, 0.5, 0xb164u) - 1);
    return 0.04 + 0.3 * Smoothstep(0.3, 0.75, f) + 0.6 * std::pow(filament, 6);
  });
  return picture;
}

// City overlays. The first lies over every frame, added at half: the haze of a city at night,
// rising from the streets, that lifts the nebula from violet into magenta and orange (the city's
// own band of the palette), with fainter scanlines, a frame and the name; the second, a
// skyline, flashes on the rows.
BitmapPtr CityScanlines() {
  BitmapPtr sprite = Canvas(320, 200);
  FillField(sprite.get(), 56, 110, [](int x, int y) {
    double t = y / 199.0;
    return 0.15 + 0.85 * std::pow(t, 1.6) + 0.08 * std::sin(x / 320.0 * kPi);
  });
  // Scanlines: every third row hazes less.
  for (int y = 2; y < 200; y += 3) {
    for (int x = 0; x < 320; x++) sprite->line[y][x] = uint8_t(sprite->line[y][x] * 3 / 5);
  }
  // The frame's outer rim is left clear.
  for (int y = 0; y < 200; y++) {
    for (int x = 0; x < 320; x++) {
      if (x < 3 || y < 3 || x >= 317 || y >= 197) sprite->line[y][x] = 0;
    }
  }
  Coverage marks = Paint(320, 200, [](cairo_t *cr) {
    cairo_set_line_width(cr, 2);
    cairo_rectangle(cr, 6, 6, 308, 188);
    cairo_stroke(cr);
    LeftText(cr, kDisplay, true, 10, 14, 186, "WAVLOR  /  NIGHT CITY");
  });
  for (int y = 0; y < 200; y++) {
    for (int x = 0; x < 320; x++) {
      if (marks.At(x, y) > 60) sprite->line[y][x] = uint8_t(100 + 27 * marks.At(x, y) / 255);
    }
  }
  return sprite;
}

BitmapPtr CitySkyline() {
  return VectorSprite(320, 200, 20, 110, [](cairo_t *cr) {
    Rng rng(0xc17u);
    cairo_move_to(cr, 0, 200);
    double x = 0;
    while (x < 320) {
      double w = 10 + rng.Below(18), h = 30 + rng.Below(70);
      cairo_line_to(cr, x, 200 - h);
      if (rng.Below(4) == 0) cairo_line_to(cr, x + w / 2, 200 - h - 14);
      cairo_line_to(cr, x + w, 200 - h);
      x += w;
    }
    cairo_line_to(cr, 320, 200);
    cairo_close_path(cr);
    cairo_pattern_t *glow = cairo_pattern_create_linear(0, 100, 0, 200);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 1, 1, 0.2);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
  });
}

// ---- Eye --------------------------------------------------------------------------------

// The eye outline: an almond of two arcs with the iris inside.
void EyeShape(cairo_t *cr, double cx, double cy, double w, double open) {
  cairo_move_to(cr, cx - w, cy);
  cairo_curve_to(cr, cx - w / 2, cy - w * open, cx + w / 2, cy - w * open, cx + w, cy);
  cairo_curve_to(cr, cx + w / 2, cy + w * open, cx - w / 2, cy + w * open, cx - w, cy);
  cairo_close_path(cr);
}

BitmapPtr EyeOutline() {
  return VectorSprite(320, 200, 30, 127, [](cairo_t *cr) {
    cairo_set_line_width(cr, 5);
    EyeShape(cr, 160, 100, 140, 0.55);
    cairo_stroke(cr);
    cairo_arc(cr, 160, 100, 48, 0, 2 * kPi);
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
    cairo_arc(cr, 160, 100, 20, 0, 2 * kPi);
    cairo_fill(cr);
  });
}

BitmapPtr EyeLashes() {
  return VectorSprite(320, 200, 30, 127, [](cairo_t *cr) {
    cairo_set_line_width(cr, 4);
    EyeShape(cr, 160, 110, 140, 0.5);
    cairo_stroke(cr);
    for (int k = 0; k <= 12; k++) {
      double t = k / 12.0, a = kPi * (0.15 + 0.7 * t);
      double x = 160 - 120 * std::cos(a), y = 110 - 62 * std::sin(a);
      cairo_move_to(cr, x, y);
      cairo_line_to(cr, x - 40 * std::cos(a), y - 40 * std::sin(a) - 6);
    }
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  });
}

BitmapPtr EyeRings() {
  return VectorSprite(320, 200, 30, 127, [](cairo_t *cr) {
    for (int k = 0; k < 6; k++) {
      cairo_arc(cr, 160, 100, 18 + 16 * k, 0, 2 * kPi);
      cairo_set_line_width(cr, 6 - k * 0.7);
      cairo_stroke(cr);
    }
  });
}

BitmapPtr EyeClosing() {
  return VectorSprite(320, 200, 30, 127, [](cairo_t *cr) {
    cairo_set_line_width(cr, 6);
    EyeShape(cr, 160, 100, 150, 0.12);
    cairo_stroke(cr);
    CentredText(cr, kDisplay, true, 22, 160, 170, "LOOK CLOSER");
  });
}

// Opaque letterbox of the eye's first phase, in the upper ramp that turns on the beat.
BitmapPtr EyeBars() {
  BitmapPtr sprite = Canvas(320, 200);
  FillField(sprite.get(), 140, 200, [](int x, int y) {
    double edge = y < 100 ? (23 - y) / 23.0 : (y - 176) / 23.0;
    return 0.3 + 0.5 * edge + 0.2 * std::sin(x / 320.0 * kPi);
  });
  for (int y = 24; y < 176; y++) std::fill(sprite->line[y], sprite->line[y] + 320, 0);
  Coverage text = Paint(320, 200, [](cairo_t *cr) {
    LeftText(cr, kDisplay, true, 12, 12, 192, "WAVLOR");
    LeftText(cr, kText, false, 9, 250, 192, "REC  00:17:26");
    cairo_arc(cr, 242, 189, 3, 0, 2 * kPi);
    cairo_fill(cr);
  });
  for (int y = 176; y < 200; y++) {
    for (int x = 0; x < 320; x++) {
      if (text.At(x, y) > 100) sprite->line[y][x] = 250;
    }
  }
  return sprite;
}

// The end picture: a rendered eye. Skin and sclera use 0..127 of palette 42, the iris
// 128..255. Light comes from the upper left; two wet highlights sit on the cornea.
BitmapPtr EyePicture() {
  BitmapPtr picture = Canvas(358, 363);
  const double cx = 179, cy = 181, irisR = 62, pupilR = 22;
  FillField(picture.get(), 0, 255, [&](int x, int y) {
    double dx = x - cx, dy = y - cy;
    // Lids: an almond opening 150 wide and 84 high.
    double nx = dx / 160.0;
    double lidTop = -92 * (1 - nx * nx) + 6, lidBottom = 76 * (1 - nx * nx) - 2;
    bool open = std::abs(nx) < 1 && dy > lidTop && dy < lidBottom;
    if (!open) {
      // Skin: soft folds and pores, darker into the crease.
      double crease = std::abs(dy - (lidTop - 18)) / 30.0;
      double pores = TileFbm(x / 9.0, y / 9.0, 64, 3, 0.5, 0xe5e1u);
      double shade = 0.62 - 0.28 * Smoothstep(60, 190, std::hypot(dx, dy * 1.2));
      // The crease lies above the eye and fades out past its corners and towards its middle
      // line, instead of stopping there, where it would leave a seam.
      shade -= 0.18 * (1 - Smoothstep(0, 1, crease)) * Smoothstep(10, -20, dy) *
               Smoothstep(1.15, 0.9, std::abs(nx));
      // The lids' dark rims meet in the corners and fade there, so no line runs on past them.
      double edge =
          std::abs(nx) < 1 ? std::min(std::abs(dy - lidTop), std::abs(dy - lidBottom)) : 99;
      shade -= 0.25 * (1 - Smoothstep(0, 6, edge)) * Smoothstep(1.0, 0.9, std::abs(nx));
      return std::clamp(shade + 0.08 * (pores - 0.5), 0.0, 1.0) * 0.49;
    }
    double r = std::hypot(dx, dy);
    // Shadow of the upper lid and the eyelashes.
    double lidShadow = Smoothstep(18, 0, dy - lidTop);
    if (r > irisR) {
      // Sclera: white, shaded into the corners, with veins drawn by ridged noise.
      double ball = 1.0 - 0.45 * Smoothstep(70, 160, std::abs(dx));
      double ridge = 1 - std::abs(2 * TileFbm(x / 40.0, y / 40.0, 16, 4, 0.5, 0x7e1au) - 1);
      double vein = std::pow(ridge, 14) * Smoothstep(irisR + 20, 150, r);
      double value = 0.95 * ball * (1 - 0.55 * lidShadow) - 0.45 * vein;
      return std::clamp(value, 0.0, 1.0) * 0.49;
    }
    // Iris: fibres radiating from the pupil, a darker limbal ring, a lighter collarette.
    double a = std::atan2(dy, dx);
    double fibres = TileFbm(a * 40 / kPi, r / 6.0, 80, 3, 0.6, 0x1415u);
    double collarette =
        Smoothstep(pupilR + 6, pupilR + 14, r) * (1 - Smoothstep(pupilR + 14, pupilR + 24, r));
    double limbus = Smoothstep(irisR - 14, irisR, r);
    double value = 0.35 + 0.45 * fibres + 0.25 * collarette - 0.45 * limbus;
    value *= 1 - 0.6 * lidShadow;
    if (r < pupilR) value = 0.04 + 0.05 * (1 - r / pupilR);
    // Wet highlights: a window on the cornea and a small second glint.
    double glint = std::max(1 - Smoothstep(0, 9, std::hypot(dx + 20, dy + 20)),
                            1 - Smoothstep(0, 4, std::hypot(dx - 22, dy - 16)));
    if (glint > 0.3) return 0.5 + 0.5 * std::min(1.0, value + glint);
    return 0.5 + 0.5 * std::clamp(value, 0.0, 1.0) * 0.85;
  });
  return picture;
}

// Dissolve order of the end picture, highest first: the skin goes first, then the sclera
// as an iris closing in towards the pupil, with ripples, and the pupil last.
BitmapPtr EyeThreshold() {
  BitmapPtr map = Canvas(358, 363);
  FillField(map.get(), 0, 255, [](int x, int y) {
    double r = std::hypot(x - 179, (y - 181) * 1.3);
    double warp = TileFbm(x / 60.0, y / 60.0, 8, 3, 0.5, 0xe7e0u);
    double d = r / 240.0 + 0.12 * (warp - 0.5) + 0.025 * std::sin(r / 5.0);
    return std::clamp(d, 0.0, 1.0);
  });
  return map;
}

// ---- Palettes -----------------------------------------------------------------------------

// Bands of hue along the ember ramp, so pictures living in different bands look different and
// translucent objects adding towards its top glow gold, never cream: indigo to violet (0..40),
// magenta and crimson (40..80), orange (80..110), gold (110..127).
constexpr ColourStop kEmber[] = {{0, 0x000000},   {0.16, 0x120a36}, {0.32, 0x3a1470},
                                 {0.5, 0x8a1664}, {0.64, 0xc82440}, {0.78, 0xf0602a},
                                 {0.9, 0xffa038}, {1, 0xffcc58}};
constexpr ColourStop kIce[] = {
    {0, 0x000000}, {0.25, 0x061a4a}, {0.55, 0x1470b0}, {0.8, 0x50e0f0}, {1, 0xf0ffff}};
constexpr ColourStop kAcid[] = {
    {0, 0x000000}, {0.3, 0x0a3010}, {0.6, 0x30a020}, {0.85, 0xc0f040}, {1, 0xffffd0}};
constexpr ColourStop kAcidDark[] = {
    {0, 0x000000}, {0.4, 0x06283a}, {0.75, 0x2a8a8a}, {1, 0xe0fff8}};
constexpr ColourStop kTeal[] = {{0, 0x000000}, {0.35, 0x032a30}, {0.7, 0x107a78}, {1, 0xc0fff0}};
constexpr ColourStop kCream[] = {{0, 0x000000}, {0.55, 0xb07038}, {1, 0xfff8e8}};
constexpr ColourStop kBlood[] = {
    {0, 0x000000}, {0.3, 0x3a0006}, {0.65, 0xa01418}, {0.88, 0xf07050}, {1, 0xffe8d8}};
constexpr ColourStop kViolet[] = {{0, 0x000000}, {0.5, 0x5020a0}, {1, 0xf0d0ff}};
constexpr ColourStop kSkin[] = {
    {0, 0x000000}, {0.3, 0x3a1a14}, {0.6, 0xa05a48}, {0.85, 0xe8b8a8}, {1, 0xfff8f4}};
constexpr ColourStop kIris[] = {
    {0, 0x000000}, {0.3, 0x06302c}, {0.6, 0x208a5c}, {0.85, 0xd0a030}, {1, 0xffffff}};

DatafileObject TwoRamps(const char *name, std::span<const ColourStop> low,
                        std::span<const ColourStop> high) {
  PALETTE palette;
  Ramp(palette, 0, 127, low);
  Ramp(palette, 128, 255, high);
  return PaletteObject(name, palette);
}

}  // namespace

std::vector<DatafileObject> BuildWavlorDatafile() {
  std::vector<DatafileObject> objects;
  auto bitmap = [&](const char *name, BitmapPtr b) {
    objects.push_back(BitmapObject(name, std::move(b)));
  };
  auto sprite = [&](const char *name, BitmapPtr b) {
    objects.push_back(RleSpriteObject(name, std::move(b)));
  };
  bitmap("OFFSET_IMAGE", OffsetImage());                   // 0
  sprite("CREDIT_LOWER_2", CreditName("Fennec"));          // 1
  sprite("CREDIT_TOP_1", CreditRole("CODE"));              // 2
  bitmap("LARGE_PICTURE", LargePicture());                 // 3
  sprite("FLASH", Starburst());                            // 4
  bitmap("END_PICTURE", EyePicture());                     // 5
  sprite("EYE_RING", EyeClosing());                        // 6
  sprite("EYE_CROSS", EyeRings());                         // 7
  sprite("CREDIT_TOP_2", CreditRole("MUSIC"));             // 8
  sprite("TUNNEL_FRAME", TunnelChevrons());                // 9
  sprite("TUNNEL_TITLE", TunnelDial());                    // 10
  sprite("EYE_BARS", EyeBars());                           // 11
  sprite("CREDIT_LOWER_1", CreditName("Kestrel"));         // 12
  sprite("EYE_STRIPES", EyeLashes());                      // 13
  sprite("EYE_TITLE", EyeOutline());                       // 14
  sprite("CREDIT_LOWER_4", CreditName("Moth & Kestrel"));  // 15
  sprite("CREDITS_BACKGROUND", CreditsBackground());       // 16
  bitmap("OBJECT_TEXTURE", ObjectTexture());               // 17
  objects.push_back(DataObject("UNUSED_18", "unused"));    // 18
  bitmap("ROTATING_TEXTURE", RotatingTexture());           // 19
  bitmap("TUNNEL_TEXTURE", TunnelTexture());               // 20
  sprite("CITY_SCANLINES", CityScanlines());               // 21
  sprite("CREDIT_TOP_4", CreditRole("GRAPHICS"));          // 22
  for (int frame = 0; frame < 10; frame++) {               // 23..32
    sprite(("COUNTER_" + std::to_string(frame)).c_str(), CounterFrame(frame));
  }
  sprite("TITLE_1", TitleWord("WAV", 110));                            // 33
  sprite("TITLE_2", TitleWord("WAVLOR", 72));                          // 34
  sprite("TITLE_3", TitleWithLine());                                  // 35
  bitmap("PLASMA_SOURCE", PlasmaSource());                             // 36
  bitmap("END_THRESHOLD", EyeThreshold());                             // 37
  bitmap("DISSOLVE_MAP", DissolveMap());                               // 38
  sprite("TITLE_4", TitleMark());                                      // 39
  sprite("CREDIT_LOWER_3", CreditName("Moth"));                        // 40
  sprite("CITY_TITLE", CitySkyline());                                 // 41
  objects.push_back(TwoRamps("PAL_END", kSkin, kIris));                // 42
  objects.push_back(TwoRamps("PAL_EYE", kBlood, kViolet));             // 43
  objects.push_back(TwoRamps("PAL_CREDITS", kTeal, kCream));           // 44
  objects.push_back(TwoRamps("PAL_VERTEX_PLASMA", kAcidDark, kAcid));  // 45
  objects.push_back(TwoRamps("PAL_MAIN", kEmber, kIce));               // 46
  return objects;
}
