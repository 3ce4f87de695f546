// What several of wavlor's scenes share: presenting with the corner animation, the roaming
// background, and the rest-pose texture mapping.
#include "scenery.h"

#include "runtime.h"
#include "sequence.h"

namespace {
constexpr int kBackgroundPicture = 3;
}

void PresentWithCounter() {
  WaitVBL();
  color_map = &tableGlenz1;
  DrawCounter();
  blit(buffer, screen, 0, 0, 0, 0, 320, 200);
}

void DrawRoamingBackground(int f) {
  // The corner stays within 10..310 by 10..190 and the size within 80..240 by 50..150, so the
  // source needs at least 550x340 pixels; at f = 0 the window is 160x150 at (310, 100).
  int x = 160 + Swing(150, fixcos(AngleOf(f))), y = 100 + Swing(90, fixsin(AngleOf(2 * f)));
  int w = 160 + Swing(80, fixsin(AngleOf(3 * f))), h = 100 + Swing(50, fixcos(AngleOf(4 * f)));
  stretch_blit(DataBitmap(kBackgroundPicture), buffer, x, y, w, h, 0, 0, 320, 200);
}

void BeginGlenzPass() {
  PresentWithCounter();
  DrawRoamingBackground(VBLframe);
  drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
  // Set last because PresentWithCounter leaves color_map on tableGlenz1.
  color_map = &tableGlenz3;
}

void MapAtRestPose(Z3DObject *object, int rendering, BITMAP *texture) {
  Z3DSetObjectRendering(object, rendering, 1, 1);
  Z3DSetObjectMap(object, texture);
  Z3DPlaceObject(object, 0, 0, itofix(400), 0, 0, 0);
  Z3DRotateObject(object);
  Z3DProjectObject(object);
  // Runs after the pose is placed, rotated and projected; PartVertexPlasma later tumbles the
  // object without repeating it.
  Z3DEnvMapObject(object);
}
