// Sparks: three lights swing over a background spraying falling sparks, while four titles fade
// in and out one after the other.
#include <algorithm>
#include <cmath>

#include "scenes.h"
#include "sequence.h"

namespace {

constexpr int kLastPosition = 0x70f;

// Top-left corners of the four titles, one per screen quarter.
constexpr int kTitlePlaces[4][2] = {{10, 10}, {190, 10}, {0, 120}, {160, 120}};

// The path of the lights: it opens out and folds back, then shrinks to a point.
struct Path {
  int stage = 1;
  double commonShrink = 0;
  double horizontalShrink = 0;
  double verticalShrink = 0;

  // A stage change takes effect in the same frame.
  void advance(double k) {
    if (stage == 1) {
      commonShrink += 0.5 * k;
      if (commonShrink > 150) stage = 2;
    }
    if (stage == 2) {
      commonShrink -= 0.5 * k;
      if (commonShrink < 0) stage = 3;
    }
    if (stage == 3) {
      if (horizontalShrink < 120) horizontalShrink += 0.5 * k;
      if (verticalShrink < 60) verticalShrink += 0.25 * k;
    }
  }

  // Top-left corner of light n (0..2); the phases are 0, 90 and 180 radians.
  void light(int n, int frame, int *x, int *y) const {
    double angle = 4 * std::cos(frame / 70.0) + 90.0 * n;
    double horizontalRadius = 120 - commonShrink - horizontalShrink;
    double verticalRadius = 60 - commonShrink - verticalShrink;
    *x = int(std::cos(angle) * horizontalRadius + 130);
    *y = int(std::sin(angle) * verticalRadius + 70 - verticalShrink / 3);
  }
};

// Each title fades in; once it is nearly opaque it fades out and the next fades in.
struct Titles {
  double alpha[4] = {0, 0, 0, 0};
  double speed[4] = {2.0, 0, 0, 0};

  void advance(double k) {
    for (int i = 0; i < 4; ++i) {
      if (alpha[i] > 240) {
        speed[i] = -1.5 * k;
        if (i < 3) speed[i + 1] = 1.5 * k;
      }
    }
    for (int i = 0; i < 4; ++i) alpha[i] = std::clamp(alpha[i] + speed[i], 0.0, 255.0);
  }

  void draw(BITMAP *dest) const {
    for (int i = 0; i < 4; ++i) {
      set_trans_blender(0, 0, 0, int(alpha[i]));
      draw_trans_sprite(dest, titleSprites[i], kTitlePlaces[i][0], kTitlePlaces[i][1]);
    }
  }
};

}  // namespace

void PartSparks() {
  SetPalette(black_palette);
  Path path;
  Titles titles;
  do {
    double k = VBLspeed;
    path.advance(k);
    int x[3], y[3];
    for (int n = 0; n < 3; ++n) path.light(n, VBLframe, &x[n], &y[n]);
    // Sparks start at the middle of each light sprite.
    SpawnSparks(x[1] + 25, y[1] + 25, 255, 128, 128);
    SpawnSparks(x[0] + 25, y[0] + 25, 128, 128, 255);
    SpawnSparks(x[2] + 25, y[2] + 25, 255, 255, 0);
    blit(sparksBackground, buffer, 0, 0, 0, 0, 320, 200);
    DrawSparks(buffer, buffer);
    AddLight(buffer, lightSprites[0], x[0], y[0]);
    AddLight(buffer, lightSprites[2], x[1], y[1]);
    AddLight(buffer, lightSprites[1], x[2], y[2]);
    titles.advance(k);
    titles.draw(buffer);
    ShowBuffer(buffer);
  } while (GetPosition() <= kLastPosition);
}
