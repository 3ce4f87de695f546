// Particles: two rippling rings of glowing balls light a wobbling picture; flashes on the beat.
#include <algorithm>
#include <cstdint>

#include "runtime.h"
#include "scenery.h"
#include "scenes.h"
#include "sequence.h"

namespace {

constexpr int kPicture = 0;  // overwritten by the plasma every frame
constexpr int kFlash = 4;
constexpr int kPlasmaSource = 36;
constexpr int kPalette = 46;

// Rows of order 9 that carry a flash.
constexpr int kFlashPositions[] = {0x900, 0x906, 0x910, 0x916, 0x920, 0x926, 0x930, 0x936};

// A soft ball: rings from bright at the centre to dim at radius 7.
BITMAP *MakeBall() {
  BITMAP *ball = create_bitmap(16, 16);
  clear_bitmap(ball);
  for (int r = 0; r <= 7; ++r) {
    int colour = std::min(255, 256 - 32 * r);
    circle(ball, 8, 7, r, colour);
    circle(ball, 7, 7, r, colour);
    circle(ball, 7, 8, r, colour);
    circle(ball, 8, 8, r, colour);
  }
  return ball;
}

// Whole pixels of centre + size * radius * wave / 256, the products exact.
int RingCoordinate(int centre, int size, int radius, fixed wave) {
  return fixtoi(itofix(centre) + fixed(int64_t(size) * radius * wave / 256));
}

void DrawRing(BITMAP *layer, BITMAP *ball, const DeformTable &record, int width, int height,
              bool backwards) {
  for (int k = 0; k < 256; k += 2) {
    int radius = record.values[backwards ? (256 - k) & 255 : k];
    int x = RingCoordinate(152, width, radius, fixcos(itofix(k)));
    int y = RingCoordinate(92, height, radius, fixsin(itofix(k)));
    draw_trans_sprite(layer, ball, x, y);
  }
}

// The picture shows only where the light layer is bright. A call of its own: the scene's loop
// never returns, and a WebAssembly engine optimises a function only between its calls.
[[gnu::noinline]] void Multiply(BITMAP *dest, BITMAP *picture, BITMAP *layer) {
  for (int y = 0; y < 200; ++y) {
    const uint8_t *colours = picture->line[y], *levels = layer->line[y];
    uint8_t *out = dest->line[y];
    for (int x = 0; x < 320; ++x) out[x] = light1.data[colours[x]][levels[x]];
  }
}

}  // namespace

void PartParticles() {
  BITMAP *ball = MakeBall();
  BITMAP *layer = create_bitmap(320, 200);
  BITMAP *picture = DataBitmap(kPicture);
  SetPalette(DataPalette(kPalette));
  DeformTable record{};
  record.freq1 = itofix(2);
  record.freq2 = itofix(9);
  record.freq3 = itofix(5);
  record.freq4 = itofix(1);
  while (GetPosition() <= 0xaff) {
    PresentWithCounter();
    int f = VBLframe;
    clear_to_color(layer, 127 + fixtoi(127 * fixsin(AngleOf(f))));
    color_map = &tableBalls;
    DoDeformTable(&record, fixtoi(63 * fixcos(AngleOf(f))));
    // The phases take effect next frame: each frame's radii use the phases
    // of the frame before.
    record.phase1 = 7 * f;
    record.phase2 = -3 * f;
    record.phase3 = f / 5;
    record.phase4 = -f;
    DrawRing(layer, ball, record, 160, 100, false);
    DrawRing(layer, ball, record, 80, 50, true);
    int position = GetPosition();
    if (position <= 0x8ff) {
      DrawPlasma(picture, DataBitmap(kPlasmaSource), f, 0, 0);
    } else if (position <= 0x9ff) {
      DrawPlasma(picture, DataBitmap(kPlasmaSource), 2 * f, 255, 0);
    } else {
      DrawPlasma(picture, DataBitmap(kPlasmaSource), 2 * f, 255, 1);
    }
    Multiply(buffer, picture, layer);
    color_map = &tableGlenz1;
    // A flash lands only if a frame is drawn during its row.
    for (int flash : kFlashPositions) {
      if (GetPosition() == flash) draw_trans_rle_sprite(buffer, DataSprite(kFlash), 0, 0);
    }
    // The skip key pauses this scene rather than skipping it.
    while (KeyDown(KEY_F1)) Rest(1);
    if (KeyDown(KEY_ESC)) break;
  }
  destroy_bitmap(ball);
  destroy_bitmap(layer);
}
