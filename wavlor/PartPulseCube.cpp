// Pulse cube: a textured cube inside two translucent copies, one pulsing, over a self-deforming
// picture; then four views of cube trios and a lit object swept by a wave of light.
#include "runtime.h"
#include "scenery.h"
#include "scenes.h"
#include "sequence.h"

namespace {

constexpr int kPicture = 3;  // both the source and the deform map of the background
constexpr int kTexture = 19;
constexpr int kPalette = 46;

void DrawBackground(int f) {
  BITMAP *picture = DataBitmap(kPicture);
  DeformBitmapScroll(buffer, picture, picture, 150 + Swing(150, fixsin(AngleOf(f))),
                     90 + Swing(90, fixcos(AngleOf(3 * f))),
                     150 + Swing(150, fixcos(AngleOf(3 * f))),
                     90 + Swing(90, fixsin(AngleOf(2 * f))));
}

// A textured cube, then two translucent flat copies in front: one large and
// still, one pulsing between 165 and 285 units away.
void DrawCubeTrio(int f, fixed xrot, fixed yrot, fixed zrot) {
  Z3DSetObjectRendering(&cube, 5, 1, 1);
  Z3DPlaceObject(&cube, 0, 0, itofix(300), xrot, yrot, zrot);
  Z3DRenderObject(buffer, &cube);
  drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
  color_map = &tableGlenz3;
  Z3DSetObjectRendering(&cube, 2, 0, 1);
  Z3DPlaceObject(&cube, 0, 0, itofix(150), xrot, yrot, zrot);
  Z3DRenderObject(buffer, &cube);
  Z3DPlaceObject(&cube, 0, 0, itofix(225) + 60 * fixsin(AngleOf(5 * f)), xrot, yrot, zrot);
  Z3DRenderObject(buffer, &cube);
}

struct View {
  int x, y;
  fixed xrotPerTick, yrotPerTick, zrotPerTick;
};

constexpr View kViews[] = {{0, 0, 0x10000, 0x8000, 0x10000},
                           {160, 0, 0x10000, 0x10000, 0x4000},
                           {0, 100, 0x8000, 0x8000, 0x10000},
                           {160, 100, 0x4000, 0x10000, 0x4000}};

}  // namespace

void PartPulseCube() {
  SetPalette(DataPalette(kPalette));
  set_projection_viewport(0, 0, 320, 200);
  MapAtRestPose(&cube, 5, DataBitmap(kTexture));
  MapAtRestPose(&patate, 7, DataBitmap(kTexture));

  while (GetPosition() <= 0x12ff) {
    WaitVBL();
    int f = VBLframe;
    blit(buffer, screen, 0, 0, 0, 0, 320, 200);
    DrawBackground(f);
    if (GetPosition() > 0x11ff) {
      // The centre of projection wanders by up to 50 pixels.
      set_projection_viewport(Swing(50, fixcos(AngleOf(2 * f))), Swing(50, fixcos(AngleOf(f))), 320,
                              200);
      DrawCubeTrio(f, AngleOf(f), AngleOf(f, 0x8000), AngleOf(f, 0x4000));
    }
  }

  BITMAP *texture = create_bitmap(256, 256);
  blit(DataBitmap(kTexture), texture, 0, 0, 0, 0, 256, 256);
  Z3DSetObjectMap(&patate, texture);
  Z3DSetObjectMap(&cube, texture);
  while (GetPosition() <= 0x14ff) {
    PresentWithCounter();
    int f = VBLframe;
    DrawBackground(f);
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    for (const View &view : kViews) {
      set_projection_viewport(view.x, view.y, 160, 100);
      DrawCubeTrio(f, AngleOf(f, view.xrotPerTick), AngleOf(f, view.yrotPerTick),
                   AngleOf(f, view.zrotPerTick));
    }
    set_projection_viewport(0, 0, 320, 200);
    Z3DPlaceObject(&patate, 0, 0, itofix(300) + 60 * fixsin(AngleOf(5 * f)), AngleOf(f, 0x8000),
                   AngleOf(f), AngleOf(-f, 0x4000));
    color_map = &light2;
    Z3DRotateObject(&patate);
    Z3DProjectObject(&patate);
    Z3DBackFaceObject(&patate);
    // A wave of light runs over the vertices, replacing the depth shade.
    int sweep = Swing(40, fixsin(AngleOf(9 * f)));
    for (int i = 0; i < patate.vertexCount; ++i) {
      patate.projected[i].c = 110 + Swing(40, fixcos(AngleOf(4 * f + 4 * i))) + sweep;
    }
    Z3DDrawObject(buffer, &patate);
  }
  Z3DSetObjectMap(&patate, nullptr);
  Z3DSetObjectMap(&cube, nullptr);
  destroy_bitmap(texture);
}
