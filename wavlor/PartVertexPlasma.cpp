// Vertex plasma: a tumbling object whose vertices boil over a ring floor, dissolving into holes;
// then a cube whose texture fills in hole by hole.
#include <cstdint>

#include "runtime.h"
#include "scenery.h"
#include "scenes.h"
#include "sequence.h"

namespace {

constexpr int kTextureSource = 17;
constexpr int kDissolveMap = 38;
constexpr int kPalette = 45;

// Texels whose dissolve-map value is above the cut show the source, the others colour 0. A call
// of its own: the scene's loops never return, and a WebAssembly engine optimises a function only
// between its calls.
[[gnu::noinline]] void Dissolve(BITMAP *texture, BITMAP *source, BITMAP *map, int cut) {
  for (int y = 127; y >= 0; --y) {
    for (int x = 127; x >= 0; --x) {
      texture->line[y][x] = map->line[y][x] > cut ? source->line[y][x] : 0;
    }
  }
}

// Moves the source's colours 0..127 up to 128..255 of the palette; 128..255
// wrap to 0..127, so 128 becomes the transparent colour 0.
void Brighten(BITMAP *source) {
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) source->line[y][x] = uint8_t(source->line[y][x] + 128);
  }
}

void SetFloorPhases(DeformTable &floor, int f) {
  floor.phase1 = f;
  floor.phase2 = 7 * f;
  floor.phase3 = 3 * f;
  floor.phase4 = 4 * f;
}

// Tumbling about all three axes, swaying sideways.
void Place(Z3DObject *object, int f, int depth) {
  Z3DPlaceObject(object, 80 * fixcos(AngleOf(f / 2)), 0, itofix(depth), AngleOf(f, 0x4000),
                 AngleOf(f, 0x8000), AngleOf(f, 0x4000));
}

}  // namespace

void PartVertexPlasma() {
  BITMAP *source = DataBitmap(kTextureSource), *map = DataBitmap(kDissolveMap);
  Brighten(source);
  BITMAP *texture = create_bitmap(128, 128);
  blit(source, texture, 0, 0, 0, 0, 128, 128);
  SetPalette(DataPalette(kPalette));
  set_projection_viewport(0, 0, 320, 200);
  MapAtRestPose(&patate, 5, texture);
  MapAtRestPose(&cube, 9, texture);
  DeformTable floor{}, boil{};
  floor.freq1 = itofix(1);
  floor.freq2 = itofix(2);
  floor.freq3 = itofix(2);
  floor.freq4 = itofix(1);
  boil.freq1 = itofix(1);
  boil.freq2 = itofix(2);
  boil.freq3 = itofix(3);
  boil.freq4 = itofix(5);
  int dissolveStart = 0;

  while (GetPosition() <= 0xfff) {
    PresentWithCounter();
    int f = VBLframe;
    // Each table uses the phases set in the pass before.
    DoDeformTable(&floor, 0);
    SetFloorPhases(floor, f);
    DrawTunnel(buffer, lookupFlat2, f, f, &floor);
    Place(&patate, f, 250);
    Z3DRotateObject(&patate);
    DoDeformTable(&boil, f);
    boil.phase1 = f;
    boil.phase2 = 9 * f;
    boil.phase3 = 2 * f;
    boil.phase4 = 3 * f;
    // Every vertex slides along the screen diagonal by its own amount.
    for (int i = 0; i < patate.vertexCount; ++i) {
      // Added with 32-bit wrap-around: a far slide must not overflow.
      uint32_t slide = uint32_t(boil.values[i & 255]) * 0x4000u;
      patate.rotated[i].x = fixed(uint32_t(patate.rotated[i].x) + slide);
      patate.rotated[i].y = fixed(uint32_t(patate.rotated[i].y) + slide);
    }
    // The holes open only if a pass lands on row 0xf00 itself.
    if (GetPosition() == 0xf00) {
      Z3DSetObjectRendering(&patate, 6, 1, 1);
      dissolveStart = f;
    }
    Z3DProjectObject(&patate);
    if (GetPosition() > 0xf00) {
      Dissolve(texture, source, map, (f - dissolveStart) / 2);
    } else {
      Z3DBackFaceObject(&patate);
    }
    Z3DDrawObject(buffer, &patate);
  }

  int fillStart = VBLframe;
  while (GetPosition() <= 0x10ff) {
    PresentWithCounter();
    int f = VBLframe;
    DoDeformTable(&floor, 0);
    SetFloorPhases(floor, f);
    DrawTunnel(buffer, lookupFlat, f, f, &floor);
    Place(&cube, f, 150);
    Z3DRotateObject(&cube);
    Z3DProjectObject(&cube);
    Dissolve(texture, source, map, 128 - (f - fillStart) / 2);
    Z3DDrawObject(buffer, &cube);
  }
  // The objects' texture goes with the scene; the next scene maps its own.
  Z3DSetObjectMap(&patate, nullptr);
  Z3DSetObjectMap(&cube, nullptr);
  destroy_bitmap(texture);
}
