// Dot cloud: a tumbling cloud of points leaves fading trails of light over the breathing picture.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "runtime.h"
#include "scenes.h"
#include "sequence.h"

namespace {

constexpr int kPicture = 6;  // 640x480, palette 37
constexpr int kBeatFlash = 10;
constexpr int kRevealed = 35;

constexpr int kPoints = 2700;
constexpr int kTrailFloor = 64;  // half the picture's own brightness

// A sum of 16.16 angles reduced to one turn (2^24): Allegro's sine tables wrap
// there, and the reduction keeps late frame clocks from overflowing the sum.
fixed TurnAngle(int64_t angle) {
  return fixed(angle & 0xffffff);
}

void FillCloud(PointCloud &cloud) {
  for (int i = 0; i < cloud.count; ++i) {
    CloudPoint &point = cloud.points[i];
    point.x = itofix(100 - ShowRandom() % 200);
    point.y = itofix(100 - ShowRandom() % 200);
    point.z = itofix(100 - ShowRandom() % 200);
    point.label = i % 256;
  }
}

// Every rotated point sways sideways and in depth by its height. A call of its own, as the
// trails' fading: the scene's loop never returns, and a WebAssembly engine optimises a function
// only between its calls.
[[gnu::noinline]] void Wobble(PointCloud &cloud, int f) {
  for (int i = 0; i < cloud.count; ++i) {
    CloudPoint &point = cloud.rotated[i];
    point.x += 15 * fixcos(TurnAngle(int64_t(4) * f * 65536 + point.y));
    point.z += 10 * fixsin(TurnAngle(int64_t(5) * f * 65536 + 2 * int64_t(point.y)));
  }
}

// The whole picture scaled to 1.6 s by s about the screen's centre; s breathes from 200 to 400.
void DrawBreathingPicture(BITMAP *layer, int f) {
  int s = int(std::fabs(std::sin(2 * f * 3.14 / 700)) * 200 + 200);
  stretch_blit(DataBitmap(kPicture), layer, 0, 0, 640, 480, int(160 - 0.8 * s), 100 - s / 2,
               int(1.6 * s), s);
}

// 5 * v / 6, in the form each target vectorises. GCC divides 16-bit lanes by a constant (16
// bits are all 5 * 255 needs, so the lanes stay narrow); WebAssembly has no 16-bit multiply-high
// and would divide lane by lane, so there it is a 32-bit multiply and shift, exact for every
// 5 * v up to 5 * 255.
[[gnu::always_inline]] inline uint8_t FiveSixths(uint8_t v) {
#ifdef __wasm_simd128__
  return uint8_t((uint32_t(5 * v) * 43691u) >> 18);
#else
  return uint8_t(uint16_t(5 * v) / uint16_t(6));
#endif
}

}  // namespace

void FadeTrailsByPixel(BITMAP *layer) {
  uint8_t table[256];
  for (int v = 0; v < 256; ++v) table[v] = uint8_t(std::max(5 * v / 6, kTrailFloor));
  for (int y = 0; y < layer->h; ++y) {
    uint8_t *row = layer->line[y];
    for (int x = 0; x < layer->w; ++x) row[x] = table[row[x]];
  }
}

[[gnu::noinline]] void FadeTrails(BITMAP *layer) {
  // Worked out rather than looked up, 16 pixels at a time: compilers vectorise the division by a
  // constant, never a table lookup.
  constexpr int kBlock = 16;
  const int w = layer->w;
  for (int y = 0; y < layer->h; ++y) {
    uint8_t *row = layer->line[y];
    int x = 0;
    for (; x + kBlock <= w; x += kBlock) {
      for (int i = 0; i < kBlock; ++i) {
        row[x + i] = std::max(FiveSixths(row[x + i]), uint8_t(kTrailFloor));
      }
    }
    for (; x < w; ++x) row[x] = uint8_t(std::max(5 * row[x] / 6, kTrailFloor));
  }
}

void PartDotCloud() {
  PointCloud cloud;
  InitPointCloud(&cloud, kPoints);
  if (!cloud.points || !cloud.rotated || !cloud.projected) {
    // Without its points the scene has nothing to show; the next one takes over.
    FreePointCloud(&cloud);
    return;
  }
  FillCloud(cloud);
  BITMAP *pictureLayer = create_bitmap_ex(8, 320, 200);
  BITMAP *dotLayer = create_bitmap_ex(8, 320, 200);
  clear_bitmap(dotLayer);
  set_projection_viewport(0, 0, 320, 200);
  int depth = 0;
  int sweep = -128;

  while (GetPosition() <= 0x10ff) {
    ShowBuffer(buffer);
    int f = VBLframe;
    FadeTrails(dotLayer);
    if (GetPosition() > 0x1030) {
      // The revealed picture replaces the trails; only this frame's glow goes on top.
      ThresholdContrast(dotLayer, DataBitmap(kRevealed), sweep, 100, kTrailFloor, 255);
      sweep += 4 * VBLticks;
    }
    cloud.xrot = itofix(f) / 2;
    cloud.yrot = itofix(f) / 4;
    cloud.z = itofix(depth);
    RotatePointCloud(&cloud);
    Wobble(cloud, f);
    ProjectPointCloud(&cloud);
    DrawPointCloudGlow(dotLayer, &cloud, tableAdd1);
    if (GetPosition() >= 0xf00 && GetPosition() <= 0xfff) {
      depth = std::clamp(depth + 2 * VBLticks, 0, 250);
      // Rows 2 and 3 of every 4.
      if (GetPosition() & 2) draw_rle_sprite(dotLayer, DataSprite(kBeatFlash), 0, 0);
    }
    DrawBreathingPicture(pictureLayer, f);
    CombineLayers(buffer, dotLayer, pictureLayer, shadeLookup37);
    // The skip key pauses this scene rather than skipping it.
    while (KeyDown(KEY_F1)) Rest(1);
    if (KeyDown(KEY_ESC)) break;
  }
  FreePointCloud(&cloud);
  destroy_bitmap(dotLayer);
  destroy_bitmap(pictureLayer);
}
