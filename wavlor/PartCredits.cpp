// The credits: a background fading in, credit pairs changing with each new pattern while four
// arrows turn, then the fade out.
#include "runtime.h"
#include "scenery.h"
#include "scenes.h"
#include "sequence.h"

namespace {

constexpr int kBackground = 16;
constexpr int kPalette = 44;

// The credit pair shown for each count of patterns begun, top-left and lower-right.
constexpr int kPairs[4][2] = {{2, 12}, {8, 1}, {8, 40}, {22, 15}};

// One fade step per retrace, whatever the frame rate.
void Fade(const PALETTE black, int from, int to) {
  PALETTE fade;
  int step = from <= to ? 1 : -1;
  for (int level = from; level != to + step; level += step) {
    fade_interpolate(black, DataPalette(kPalette), fade, level, 0, 255);
    WaitRetrace();
    SetPalette(fade);
  }
}

void WaitForPosition(int last) {
  while (GetPosition() <= last) Rest(1);
}

}  // namespace

void PartCredits() {
  BITMAP *credits = create_bitmap(640, 480);
  PALETTE black = {};
  set_projection_viewport(0, 0, 640, 480);
  Z3DSetObjectRendering(&aim, 2, 1, 1);
  SetPalette(black);
  draw_rle_sprite(credits, DataSprite(kBackground), 0, 0);
  draw_rle_sprite(screen, DataSprite(kBackground), 0, 0);
  // The fade stops at 62 of 64: the credits show a little short of full brightness.
  Fade(black, 0, 62);
  WaitForPosition(0x1ff);

  int patternCount = 1;
  bool rowLatch = true;  // set while the row is 0 to 4, so each new pattern counts once
  const int *pair = kPairs[0];
  while (GetPosition() <= 0x32f) {
    WaitVBL();
    blit(credits, screen, 0, 0, 0, 0, 640, 480);
    draw_rle_sprite(credits, DataSprite(kBackground), 0, 0);
    int row = GetPosition() & 0xff;
    if (row <= 4) {
      if (!rowLatch) ++patternCount;
      rowLatch = true;
    } else {
      rowLatch = false;
    }
    if (patternCount >= 1 && patternCount <= 4) pair = kPairs[patternCount - 1];
    draw_rle_sprite(credits, DataSprite(pair[0]), 0, 0);
    draw_rle_sprite(credits, DataSprite(pair[1]), 285, 185);
    // Four arrows a quarter turn apart, turning once every 256 ticks and
    // moving 20 units to and fro in depth.
    int f = VBLframe;
    for (int k = 0; k < 4; ++k) {
      Z3DPlaceObject(&aim, itofix(100), itofix(40), itofix(240) + 20 * fixsin(AngleOf(f)), 0, 0,
                     AngleOf(f + 64 * k));
      Z3DRenderObject(credits, &aim);
    }
    if (KeyDown(KEY_ESC)) {
      destroy_bitmap(credits);
      return;
    }
  }
  draw_rle_sprite(screen, DataSprite(kBackground), 0, 0);
  Fade(black, 63, 1);
  WaitForPosition(0x41f);
  destroy_bitmap(credits);
}
