// Lights: a still picture lit by three circling light sprites, with moving shadows, a pulsing
// overlay and a darkening from the top down; and the light positions on their circle.
#include <algorithm>

#include "scenes.h"
#include "sequence.h"

namespace {

// The scene ends on this position exactly, not on passing it.
constexpr int kEndPosition = 0x400;
constexpr int kMaxAmbient = 127;

// Allegro's sine and cosine repeat every 256 units; masking first keeps itofix
// in range however long the clock has run.
fixed AngleOf(int angle) {
  return itofix(angle & 255);
}

// Light level of a row of the shade layer while the picture darkens: the top
// rows go first, and at fade 255 every row is black.
int DarkeningLevel(int fade, int row) {
  int level = 255 - fade;
  return std::clamp((level + row) * level / 256, 0, 128);
}

}  // namespace

void CalcLightPos(int record[4], int angle, int radius) {
  record[0] = 130 + fixtoi(radius * fixcos(AngleOf(-angle)));
  record[1] = 70 + fixtoi(radius * fixsin(AngleOf(-angle)));
  // The shadow moves opposite to its light.
  record[2] = fixtoi(radius * fixcos(AngleOf(128 - angle)));
  record[3] = fixtoi(radius * fixsin(AngleOf(128 - angle)));
}

void PartLights() {
  BITMAP *shade = create_bitmap_ex(8, 320, 200);
  // A scene that starts after 0x300 never clears the layer before combining it.
  clear_bitmap(shade);
  clear_bitmap(buffer);
  clear_bitmap(screen);
  color_map = &tableShadow;
  // The darkening draws solid lines, whatever the drawing mode was.
  drawing_mode(DRAW_MODE_SOLID, nullptr, 0, 0);
  int ambient = 0, radius = 250, overlayAlpha = 0;
  bool shadows = false;
  int fade = 0, fadeStart = 0;
  bool done = false;
  while (!done) {
    ambient = std::clamp(ambient + VBLticks, 0, kMaxAmbient);
    ShowBuffer(buffer);
    if (GetPosition() <= 0x300) clear_to_color(shade, ambient);
    int lights[3][4];
    for (int k = 0; k < 3; ++k) CalcLightPos(lights[k], VBLframe + 85 * k, radius);
    if (shadows) {
      // Through tableShadow, so overlapping shadows darken further.
      for (const int *light : lights) draw_trans_rle_sprite(shade, shadowMask, light[2], light[3]);
    }
    CombineLayers(buffer, shade, litPicture, shadeLookup39);
    set_trans_blender(0, 0, 0, overlayAlpha);
    if (GetPosition() < 0x300) draw_trans_rle_sprite(buffer, lightsOverlay, 0, 0);
    for (int k = 0; k < 3; ++k) AddLight(buffer, lightSprites[k], lights[k][0], lights[k][1]);

    if (int position = GetPosition(); position >= 0x100 && position <= 0x200) {
      radius = std::clamp(radius - 4 * VBLticks, 50, 250);
    }
    if (int position = GetPosition(); position >= 0x200 && position <= 0x300) {
      shadows = true;
      overlayAlpha = 225 + fixtoi(25 * fixsin(AngleOf(6 * VBLframe)));
      radius = 40 + fixtoi(20 * fixsin(AngleOf(4 * VBLframe)));
    }
    if (GetPosition() == 0x300) {
      shadows = false;
      radius = 50;
      fadeStart = VBLframe;
    }
    if (GetPosition() >= 0x300) {
      if (fade < 255) fade = std::clamp(VBLframe - fadeStart, 0, 255);
      for (int row = 0; row < 200; ++row) hline(shade, 0, row, 319, DarkeningLevel(fade, row));
    }
    // The white frame shows only if a frame lands on row 0x33f.
    if (GetPosition() == 0x33f) clear_to_color(shade, 255);
    if (GetPosition() == kEndPosition || KeyDown(KEY_ESC)) done = true;
  }
  destroy_bitmap(shade);
}
