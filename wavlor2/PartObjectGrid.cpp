// Object grid: a textured object swims over a sine plasma; a picture is revealed, then small
// copies of the object are stamped along a cross of the grid that moves with the music.
#include "runtime.h"
#include "scenes.h"
#include "sequence.h"

namespace {

constexpr int kTexture = 22;
constexpr int kOverlay = 19;
constexpr int kRevealed = 34;

constexpr int kCellWidth = 80;
constexpr int kCellHeight = 50;

// Hides every face whose normal points towards the viewer at all, slightly more
// than Z3DBackFaceObject would. A call of its own: the scene's loop never returns, and a
// WebAssembly engine optimises a function only between its calls.
[[gnu::noinline]] void HideFacesTurnedAway(Z3DObject &object) {
  for (int i = 0; i < object.faceCount; ++i) {
    Z3DFace &face = object.faces[i];
    if (polygon_z_normal(&object.rotated[face.va], &object.rotated[face.vb],
                         &object.rotated[face.vc]) > 0) {
      face.visible = 0;
    }
  }
}

void DrawBigObject(BITMAP *colourLayer, int f, int pulse) {
  set_projection_viewport(0, 0, 320, 200);
  Z3DSetObjectRendering(&trois, 5, 1, 1);
  Z3DPlaceObject(&trois, 0, 0, itofix(pulse + 200), itofix(f) / 3, 0, itofix(f) / 2);
  Z3DRotateObject(&trois);
  Z3DEnvMapObject(&trois);
  HideFacesTurnedAway(trois);
  Z3DProjectObject(&trois);
  Z3DDrawObject(colourLayer, &trois);
}

// Bits 2 and 3 of the row: the cross moves one cell every four rows.
int CrossIndex() {
  return GetPosition() / 4 % 4;
}

// A small flat copy of the object, framed, stamped into column and row k of the grid.
void DrawGrid(BITMAP *lightLayer, BITMAP *smallView, int f) {
  drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
  color_map = &tableAdd8;
  set_projection_viewport(0, 0, kCellWidth, kCellHeight);
  Z3DSetObjectRendering(&trois, 2, 0, 1);
  Z3DPlaceObject(&trois, 0, 0, itofix(400), itofix(-f), itofix(3 * f), itofix(f));
  Z3DRotateObject(&trois);
  Z3DProjectObject(&trois);
  Z3DDrawObject(smallView, &trois);
  rect(smallView, 0, 0, kCellWidth - 1, kCellHeight - 1, 192);
  for (int r = 0; r < 4; ++r) {
    for (int j = 0; j < 4; ++j) {
      if (j == CrossIndex()) {
        blit(smallView, lightLayer, 0, 0, kCellWidth * j, kCellHeight * r, kCellWidth, kCellHeight);
      }
      if (r == CrossIndex()) {
        blit(smallView, lightLayer, 0, 0, kCellWidth * j, kCellHeight * r, kCellWidth, kCellHeight);
      }
    }
  }
}

}  // namespace

void PartObjectGrid() {
  BITMAP *smallView = create_bitmap_ex(8, kCellWidth, kCellHeight);
  BITMAP *lightLayer = create_bitmap_ex(8, 320, 200);
  BITMAP *colourLayer = create_bitmap_ex(8, 320, 200);
  Z3DSetObjectRendering(&trois, 5, 1, 1);
  // The tunnel flight leaves this divisor; set here too, the scene looks the same played alone.
  trois.shadeDivisor = 400;
  Z3DSetObjectMap(&trois, DataBitmap(kTexture));
  set_projection_viewport(0, 0, 320, 200);
  // Palette 41, as the scene tables left it.
  SetPalette(scenePalette);
  clear_to_color(lightLayer, 128);
  int threshold = 128;
  bool grid = false;

  while (GetPosition() <= 0x13ff) {
    int f = VBLframe;
    int pulse = fixtoi(160 * _cos_tbl[f & 511]) + 161;  // 1..321
    clear_to_color(smallView, 128);
    if (threshold >= -127) {
      ThresholdContrast(lightLayer, DataBitmap(kRevealed), threshold, 100, 128, 255);
      threshold -= 2 * VBLticks;
    } else {
      grid = true;
      FadeBitmap(lightLayer, 10, 128);
    }
    DrawSinePlasma(colourLayer, f, pulse / 10 + 2);
    DrawBigObject(colourLayer, f, pulse);
    if (grid) DrawGrid(lightLayer, smallView, f);
    CombineLayers(buffer, lightLayer, colourLayer, shadeLookup42);
    // Rows 2 to 5 of every 8, from order 19.
    if ((GetPosition() + 2) & 4 && GetPosition() > 0x12ff) {
      draw_rle_sprite(buffer, DataSprite(kOverlay), 0, 0);
    }
    ShowBuffer(buffer);
    // The skip key pauses this scene rather than skipping it.
    while (KeyDown(KEY_F1)) Rest(1);
  }
  destroy_bitmap(smallView);
  destroy_bitmap(lightLayer);
  destroy_bitmap(colourLayer);
}
