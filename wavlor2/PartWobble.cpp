// The wobble: a textured object rippling on the beat in front of a deforming picture, with last
// frame's object shrunk into the corner; then the picture breaks into tiles that fly apart.
#include <cmath>
#include <cstring>

#include "runtime.h"
#include "scenes.h"
#include "sequence.h"

namespace {

constexpr int kTexture = 22;
constexpr int kDeformMap = 25;
constexpr int kDeformedPicture = 26;
constexpr int kPalette = 41;

constexpr int kLastBrastelPosition = 0x1cff;
constexpr int kLastPosition = 0x1eff;

constexpr float kRippleKick = 20.0f;
constexpr float kRippleMax = 50.0f;
constexpr float kFirstZoom = 80.0f;  // the tiles sit where they were cut
constexpr float kLastZoom = 400.0f;  // every tile is off the screen

// Texture coordinates from a rest pose, never recomputed: the texture stays glued to the
// surface however the object turns.
void GlueTexture(Z3DObject *object) {
  Z3DPlaceObject(object, 0, 0, 0, itofix(VBLframe), 0, itofix(VBLframe));
  Z3DRotateObject(object);
  Z3DEnvMapObject(object);
}

// 0..120: one of the four slow waves that move the deform and picture windows.
int WindowWave(int f, double period) {
  return int(60.0 + 60.0 * std::sin(f * 3.14 / period));
}

bool IsBeatRow(int row) {
  return row == 0 || row == 32 || row == 48;
}

// Rows of each 16 on which the object swells by an eighth.
bool IsSwellRow(int row) {
  int step = row % 16;
  return step == 4 || step == 10 || step == 12 || step == 15;
}

// A beat row kicks the ripple on every frame it lasts; it dies away by a tenth a frame after.
float NextRipple(float ripple) {
  if (IsBeatRow(GetPosition() & 0xff)) ripple = kRippleKick;
  ripple = ripple * 0.9f;
  if (ripple < 0.0f) return 0.0f;
  return ripple > kRippleMax ? kRippleMax : ripple;
}

void DrawObject(BITMAP *layer, Z3DObject *object, fixed zrot, int f, float ripple) {
  Z3DPlaceObject(object, 0, 0, itofix(200), 40 * fixsin(itofix(f)), itofix(f) / 2, zrot);
  Z3DRotateObject(object);
  // Waves run along the vertex list, so the mesh ripples in bands.
  for (int i = 0; i < object->vertexCount; ++i) {
    double wave = std::sin(2.0 * (15.0 * f + 6.0 * i) * 3.1415927 / 300.0);
    object->rotated[i].y += ftofix(ripple * wave);
  }
  Z3DBackFaceObject(object);
  Z3DSetObjectRendering(object, 5, 1, 1);
  if (IsSwellRow(GetPosition() & 0xff)) {
    set_projection_viewport(-20, -20, 360, 240);
  } else {
    set_projection_viewport(0, 0, 320, 200);
  }
  Z3DProjectObject(object);
  Z3DDrawObject(layer, object);
}

// The last picture cut into 4x4 tiles that spread from the centre, faster and faster, over a
// flat tunnel. Timed by frames alone: neither the music nor the keys end it.
void FlyTiles(BITMAP *objectLayer) {
  clear_to_color(objectLayer, 128);  // the tunnel at palette 38's own colours
  BITMAP *snapshot = create_bitmap_ex(16, 320, 200);
  blit(buffer, snapshot, 0, 0, 0, 0, 320, 200);
  float zoom = kFirstZoom;
  float growth = 1.0f;
  BITMAP *tiles[4][4];
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 4; ++k) tiles[i][k] = create_sub_bitmap(snapshot, 80 * i, 50 * k, 80, 50);
  }

  while (zoom < kLastZoom) {
    ShowBuffer(buffer);
    int f = VBLframe;
    DrawTunnelBitmap(buffer8, lookupFlat, fixtoi(140 * fixsin(itofix(f) / 4)),
                     fixtoi(80 * fixcos(itofix(f) / 3)), int(0.8 * f), int(0.5 * f),
                     DataBitmap(kTexture));
    CombineLayers(buffer, objectLayer, buffer8, shadeLookup38);
    float z = zoom < kFirstZoom ? kFirstZoom : (zoom > 10000.0f ? 10000.0f : zoom);
    for (int i = 0; i < 4; ++i) {
      for (int k = 0; k < 4; ++k) {
        int x = int(((i - 2) * 80 + 40) * z / 80 + 120);
        int y = int(z * ((k - 2) * 50 + 25) / 80 + 75);
        blit(tiles[i][k], buffer, 0, 0, x, y, 80, 50);
      }
    }
    zoom += VBLticks * growth;
    growth = growth * 1.05f;
  }

  for (auto &column : tiles) {
    for (BITMAP *tile : column) destroy_bitmap(tile);
  }
  destroy_bitmap(snapshot);
}

}  // namespace

void PartWobble() {
  BITMAP *thumbnail = create_bitmap_ex(8, 80, 50);
  BITMAP *objectLayer = create_bitmap_ex(8, 320, 200);
  // The first frame shows the thumbnail before anything was shrunk into it.
  clear_to_color(thumbnail, 0);
  BITMAP *texture = DataBitmap(kTexture);
  Z3DSetObjectRendering(&brastelObject, 5, 1, 1);
  Z3DSetObjectMap(&brastelObject, texture);
  Z3DSetObjectMap(&autreObject, texture);
  set_projection_viewport(0, 0, 320, 200);
  std::memcpy(scenePalette, DataPalette(kPalette), sizeof(PALETTE));
  SetPalette(scenePalette);
  GlueTexture(&brastelObject);
  GlueTexture(&autreObject);
  clear_to_color(objectLayer, 128);
  clear_bitmap(buffer8);
  VBLticks = 0;
  WaitVBL();

  float ripple = 0.0f;
  while (GetPosition() <= kLastPosition) {
    int f = VBLframe;
    clear_to_color(objectLayer, 0);
    color_map = &tableAdd8;
    DeformBitmapScroll(buffer8, DataBitmap(kDeformedPicture), DataBitmap(kDeformMap),
                       WindowWave(f, 500), WindowWave(f, 100), WindowWave(f, 200),
                       WindowWave(f, 300));
    ripple = NextRipple(ripple);
    if (GetPosition() <= kLastBrastelPosition) {
      DrawObject(objectLayer, &brastelObject, 0, f, ripple);
    } else {
      DrawObject(objectLayer, &autreObject, itofix(f), f, ripple);
    }
    // The corner shows last frame's object layer, corner copy included: the object inside
    // itself, smaller at each step.
    draw_sprite(objectLayer, thumbnail, 0, 0);
    stretch_blit(objectLayer, thumbnail, 0, 0, 320, 200, 0, 0, 80, 50);
    CombineLayers(buffer, objectLayer, buffer8, addLookup41);
    ShowBuffer(buffer);
    while (KeyDown(KEY_F1)) Rest(1);
  }

  FlyTiles(objectLayer);
  destroy_bitmap(thumbnail);
  destroy_bitmap(objectLayer);
}
