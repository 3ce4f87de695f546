// The eye: two objects take turns over a roaming background while the palette flickers on the
// beat; then overlays follow the rows. The end picture then dissolves into black at 640x480.
#include "runtime.h"
#include "scenery.h"
#include "scenes.h"
#include "sequence.h"

namespace {

constexpr int kOpaqueOverlay = 11;
constexpr int kPalette = 43;
constexpr int kEndPicture = 5;
constexpr int kEndThresholds = 37;
constexpr int kEndPalette = 42;

// Hanging below the axis, swinging in depth, rocking about x and spinning about y.
void Place(Z3DObject *object, int f) {
  fixed swing = fixsin(AngleOf(f, 0x8000));
  Z3DPlaceObject(object, 0, itofix(100), itofix(200) + 100 * swing, 50 * swing, AngleOf(f), 0);
}

int SecondPhaseOverlay(int position) {
  if (position <= 0x180f) return 14;
  if (position <= 0x181f) return 13;
  if (position <= 0x182f) return 7;
  return 6;
}

}  // namespace

void PartEye() {
  Z3DSetObjectRendering(&bizar, 2, 0, 1);
  Z3DSetObjectRendering(&bizar2, 2, 0, 1);
  SetPalette(DataPalette(kPalette));
  bizar.shadeDivisor = 64;

  while (GetPosition() <= 0x17ff) {
    BeginGlenzPass();
    Place(&bizar, VBLframe);
    Place(&bizar2, VBLframe);
    // The object changes every 4 rows, the colours every 8.
    Z3DRenderObject(buffer, (GetPosition() & 4) == 0 ? &bizar2 : &bizar);
    if (GetPosition() & 4) draw_rle_sprite(buffer, DataSprite(kOpaqueOverlay), 0, 0);
    SetPalette((GetPosition() & 8) == 0 ? head : DataPalette(kPalette));
    if (KeyDown(KEY_ESC)) break;  // ends this phase only
  }

  while (GetPosition() <= 0x18ff) {
    BeginGlenzPass();
    Place(&bizar2, VBLframe);
    Z3DRenderObject(buffer, &bizar2);
    color_map = &tableGlenz1;
    draw_trans_rle_sprite(buffer, DataSprite(SecondPhaseOverlay(GetPosition())), 0, 0);
    if (KeyDown(KEY_ESC)) return;
  }
}

void PartEyeGore() {
  BITMAP *picture = DataBitmap(kEndPicture);
  // The dissolve shows its bitmap before the first pass fills it: start it as
  // the picture itself so that the first frame stays steady.
  BITMAP *dissolved = create_bitmap(358, 363);
  blit(picture, dissolved, 0, 0, 0, 0, 358, 363);
  SetPalette(DataPalette(kEndPalette));
  blit(picture, screen, 0, 0, 140, 58, 358, 363);
  while (GetPosition() <= 0x1a00) {
    WaitVBL();
    if (KeyDown(KEY_ESC)) break;
    WaitRetrace();  // nothing is drawn while waiting: sleep rather than spin
  }
  int start = VBLframe;
  color_map = &tableEye;
  // One level a retrace tick: the highest threshold values go black first.
  while (GetPosition() <= 0x1aff) {
    WaitVBL();
    blit(dissolved, screen, 0, 0, 140, 58, 358, 363);
    ThresholdSmooth(dissolved, picture, DataBitmap(kEndThresholds), 256 - (VBLframe - start));
    if (KeyDown(KEY_ESC)) break;
  }
  destroy_bitmap(dissolved);
}
