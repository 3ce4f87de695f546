// City: a translucent city swings and rolls over a roaming background, with an overlay flashing
// in three strengths on the rows.
#include "runtime.h"
#include "scenery.h"
#include "scenes.h"
#include "sequence.h"

namespace {

constexpr int kOverlay = 21;
constexpr int kFlash = 41;

}  // namespace

void PartCity() {
  Z3DSetObjectRendering(&city, 2, 0, 1);
  // Faces darken four times more slowly with depth than by default.
  city.shadeDivisor = 64;
  while (GetPosition() <= 0x16ff) {
    BeginGlenzPass();
    int f = VBLframe;
    Z3DPlaceObject(&city, 0, itofix(100), itofix(200) + 100 * fixsin(AngleOf(f)),
                   itofix(40) + 20 * fixcos(AngleOf(f, 0x4000)), itofix(128), AngleOf(f));
    Z3DRenderObject(buffer, &city);
    color_map = &tableGlenz1;
    draw_trans_rle_sprite(buffer, DataSprite(kOverlay), 0, 0);
    // Strong, medium and faint on three rows of four; nothing on the fourth.
    static COLOR_MAP *const kStrengths[3] = {&tableGlenz1, &tableGlenz2, &tableGlenz3};
    if (int step = GetPosition() & 3; step < 3) {
      color_map = kStrengths[step];
      draw_trans_rle_sprite(buffer, DataSprite(kFlash), 0, 0);
    }
    if (KeyDown(KEY_ESC)) return;
  }
}
