// The tunnel: a rippling tunnel with overlays on the beat, then a twisting tube ringed by arrows.
#include "runtime.h"
#include "scenery.h"
#include "scenes.h"
#include "sequence.h"

namespace {

constexpr int kPalette = 46;
constexpr int kOverlayOnBeat = 10;  // rows 0-7, 16-23, ... of each order
constexpr int kOverlayOffBeat = 9;  // the other rows

void SetWaves(DeformTable &record, int freq1, int phase1, int freq2, int phase2, int freq3,
              int phase3, int freq4, int phase4) {
  record.freq1 = itofix(freq1);
  record.phase1 = phase1;
  record.freq2 = itofix(freq2);
  record.phase2 = phase2;
  record.freq3 = itofix(freq3);
  record.phase3 = phase3;
  record.freq4 = itofix(freq4);
  record.phase4 = phase4;
}

// Four arrows a quarter turn apart at one depth, the first at the given angle.
void DrawArrows(fixed depth, int firstAngle) {
  for (int k = 0; k < 4; ++k) {
    Z3DPlaceObject(&aim, 0, 0, depth, 0, 0, AngleOf(firstAngle + 64 * k));
    Z3DRenderObject(buffer, &aim);
  }
}

}  // namespace

void PartTunnel() {
  SetPalette(DataPalette(kPalette));
  set_projection_viewport(0, 0, 320, 200);
  Z3DSetObjectRendering(&aim, 2, 0, 1);
  color_map = &tableGlenz1;
  DeformTable record{};
  SetWaves(record, 1, 0, 1, 0, 1, 0, 1, 0);

  while (GetPosition() <= 0xcff) {
    PresentWithCounter();
    int f = VBLframe;
    // The values use the waves of the previous pass.
    DoDeformTable(&record, 0);
    if (GetPosition() > 0xc00) SetWaves(record, 1, f / 2, 2, 5 * f, 3, 2 * f, 1, f / 4);
    DrawTunnel(buffer, lookupDeep2, f, 3 * f, &record);
    color_map = &tableGlenz1;
    // The position is read afresh for the bit test too: a row may end between the two.
    if (GetPosition() > 0xc00) {
      int overlay = (GetPosition() & 8) == 0 ? kOverlayOnBeat : kOverlayOffBeat;
      draw_trans_rle_sprite(buffer, DataSprite(overlay), 0, 0);
    }
  }

  drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
  while (GetPosition() <= 0xdff) {
    PresentWithCounter();
    int f = VBLframe;
    color_map = &tableGlenz3;
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    DoDeformTable(&record, f);
    SetWaves(record, 1, f / 3, 3, f, 2, 2 * f, 1, f / 4);
    // In the swapped table the high byte follows the depth: 3F moves the tube
    // and F turns it, and the waves twist each ring by its own amount.
    DrawTunnel(buffer, lookupDeep, 3 * f, f, &record);
    color_map = &tableGlenz3;
    // Two groups of arrows breathing between depths 150 and 250, out of step;
    // their depth shade, added through tableGlenz3, lightens the tunnel.
    DrawArrows(itofix(200) + 50 * fixsin(AngleOf(f)), f);
    DrawArrows(itofix(200) + 50 * fixcos(AngleOf(2 * f + 64)), f + 32);
  }
}
