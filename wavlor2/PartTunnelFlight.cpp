// Tunnel flight: sparks and flashes of a glowing tunnel as a green object flies in, then an
// off-centre tunnel with the object spinning in it as a ghost and as a silhouette.
#include <algorithm>
#include <cmath>

#include "scenes.h"
#include "sequence.h"

namespace {

// Datafile objects drawn here besides the sparks scene's.
constexpr int kFlashPicture = 28;
constexpr int kFlashOverlay = 32;

constexpr int kFirstPhaseEnd = 0x7ff;
constexpr int kSecondPhaseEnd = 0xaff;

DeformTable tunnelDeform;

// Allegro angles repeat every 256 units; masking first keeps itofix in range
// however long the clock has run.
fixed AngleOf(int angle) {
  return itofix(angle & 255);
}

void SetFaceColours(Z3DObject &object, int colour) {
  for (int i = 0; i < object.faceCount; ++i) object.faces[i].color = colour;
}

// Pure green, brighter the further right a face starts on the screen.
void ColourFacesByPlace(Z3DObject &object) {
  for (int i = 0; i < object.faceCount; ++i) {
    int level = std::clamp(object.projected[object.faces[i].va].x >> 16, 200, 255);
    object.faces[i].color = (level / 4) << 5;
  }
}

void SetUp(int &viewOffset) {
  Z3DSetObjectRendering(&trois, 2, 0, 0);
  set_projection_viewport(0, 0, 320, 200);
  trois.shadeDivisor = 400;
  viewOffset = 85;
  tunnelDeform.freq1 = tunnelDeform.freq2 = tunnelDeform.freq3 = tunnelDeform.freq4 = itofix(2);
  tunnelDeform.phase1 = tunnelDeform.phase2 = tunnelDeform.phase3 = tunnelDeform.phase4 = 0;
  // A round tunnel until the second phase sets the waves' size.
  tunnelDeform.amplitude = 0;
  Z3DPlaceObject(&trois, 0, 0, ftofix(160.0), 0, 0, 0);
  Z3DRotateObject(&trois);
  Z3DProjectObject(&trois);
  ColourFacesByPlace(trois);
}

// Three lights on a circle that widens with the zoom, spraying sparks over the background.
void DrawSparksFrame(int zoom, int viewOffset) {
  int r = zoom / 5;
  int x[3], y[3];
  for (int n = 0; n < 3; ++n) {
    int a = VBLframe + 85 * n;
    x[n] = 130 + fixtoi(fixed(fixcos(AngleOf(a)) * 1.3 * r));
    y[n] = viewOffset - 30 + fixtoi(r * fixsin(AngleOf(a)));
  }
  SpawnSparks(x[0] + 25, y[0] + 25, 255, 0, 0);
  SpawnSparks(x[1] + 25, y[1] + 25, 0, 0, 255);
  SpawnSparks(x[2] + 25, y[2] + 25, 255, 255, 0);
  blit(sparksBackground, buffer, 0, 0, 0, 0, 320, 200);
  DrawSparks(buffer, buffer);
  AddLight(buffer, lightSprites[2], x[0], y[0]);
  AddLight(buffer, lightSprites[0], x[1], y[1]);
  AddLight(buffer, lightSprites[1], x[2], y[2]);
}

// A round tunnel lit by the glow about the screen centre.
void DrawTunnelFrame(BITMAP *light) {
  DoDeformTable(&tunnelDeform, VBLframe);
  blit(glowBitmap, light, 160, 100, 0, 0, 640, 400);
  DrawTunnel(buffer8, lookupDeep2, 0, 0, 2 * VBLframe, VBLframe, &tunnelDeform);
  CombineLayers(buffer, light, buffer8, shadeLookup41);
}

void FlyIn(BITMAP *light) {
  int viewOffset;
  SetUp(viewOffset);
  int zoom = 0;
  // The scene's first ticks are counted from here.
  WaitVBL();
  do {
    ShowBuffer(buffer);
    // Only frames of 8 ticks or more move the view.
    if (viewOffset < 100) viewOffset = std::clamp(viewOffset + VBLticks / 8, 85, 100);
    set_projection_viewport(0, viewOffset - 100, 320, 200);
    zoom = std::clamp(zoom + 2 * VBLticks, 1, 600);
    // Once the object is near, rows 2 and 3 of every 4 show the tunnel.
    if (zoom > 300 && (GetPosition() & 2)) {
      DrawTunnelFrame(light);
    } else {
      DrawSparksFrame(zoom, viewOffset);
    }
    Z3DPlaceObject(&trois, 0, 0, itofix(1600 - 2 * zoom), 0, 0, AngleOf(235 - VBLframe));
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    set_trans_blender(0, 0, 0, 64);
    Z3DRenderObject(buffer, &trois);
  } while (GetPosition() <= kFirstPhaseEnd);
}

// The object into the light layer: a ghost that adds to the light before 0x900, then a dark
// silhouette with a smaller bright copy in front.
void DrawObjectIntoLight(BITMAP *light, int cy) {
  int p = int(std::sin(2 * VBLframe * 3.14 / 256) * 40 + 40);
  set_projection_viewport(-p / 2, -p / 2, 320 + p, 200 + p);
  if (GetPosition() < 0x900) {
    SetFaceColours(trois, 64);
    // Half an angle repeats every 512 frames.
    Z3DPlaceObject(&trois, 0, 0, ftofix(500.0), AngleOf(VBLframe), itofix(VBLframe & 511) / 2,
                   AngleOf(2 * VBLframe));
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    color_map = &tableAdd2;
    Z3DRenderObject(light, &trois);
    return;
  }
  fixed xrot = 40 * fixsin(AngleOf(3 * VBLframe));
  fixed yrot = AngleOf(255 - cy / 8);
  fixed zrot = AngleOf(235 - VBLframe);
  SetFaceColours(trois, 50);
  Z3DPlaceObject(&trois, 0, 0, ftofix(400.0), xrot, yrot, zrot);
  drawing_mode(DRAW_MODE_SOLID, nullptr, 0, 0);
  Z3DRenderObject(light, &trois);
  SetFaceColours(trois, 180);
  set_projection_viewport(20, 20, 280, 160);
  Z3DPlaceObject(&trois, 0, 0, ftofix(400.0), xrot, yrot, zrot);
  drawing_mode(DRAW_MODE_SOLID, nullptr, 0, 0);
  Z3DRenderObject(light, &trois);
  // Through tableAdd2, on rows 1 and 2 of every 4.
  if ((GetPosition() + 1) & 2) draw_trans_rle_sprite(light, DataSprite(kFlashOverlay), 0, 0);
}

void WanderingTunnel(BITMAP *light) {
  int swing = 0;
  // The second phase's first ticks are counted from here.
  WaitVBL();
  color_map = &tableAdd2;
  tunnelDeform.freq2 = itofix(1);
  tunnelDeform.freq3 = itofix(3);
  tunnelDeform.phase3 = 0;
  tunnelDeform.freq4 = itofix(1);
  tunnelDeform.phase4 = 0;
  do {
    ShowBuffer(buffer);
    int f = VBLframe;
    tunnelDeform.amplitude = int(std::sin(2 * f * 3.14 / 473) * 20 + 35);
    tunnelDeform.phase3 = 3 * f;
    // Fed back from the previous frame's values.
    tunnelDeform.phase4 = tunnelDeform.values[f & 255];
    DoDeformTable(&tunnelDeform, f);
    if (GetPosition() < 0x900) swing = std::clamp(swing + VBLticks, 0, 50);
    // The vanishing point circles right of and below the screen centre.
    int cx = 80 + fixtoi(fixed(fixsin(AngleOf(f)) * (swing / 2) * 1.6));
    int cy = 50 + fixtoi((swing / 2) * fixcos(AngleOf(f)));
    blit(glowBitmap, light, 160 - cx, 100 - cy, 0, 0, 640, 400);
    if (int position = GetPosition(); position < 0x810 && ((position + 1) & 2)) {
      blit(DataBitmap(kFlashPicture), light, 0, 0, 0, 0, 320, 200);
    }
    DrawTunnel(buffer8, lookupDeep2, cx, cy, 5 * f, fixtoi(255 * fixsin(AngleOf(f / 2))),
               &tunnelDeform);
    DrawObjectIntoLight(light, cy);
    CombineLayers(buffer, light, buffer8, shadeLookup41);
  } while (GetPosition() <= kSecondPhaseEnd);
}

}  // namespace

void PartTunnelFlight() {
  BITMAP *light = create_bitmap_ex(8, 320, 200);
  FlyIn(light);
  WanderingTunnel(light);
  destroy_bitmap(light);
}
