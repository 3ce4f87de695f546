// The title: a turning textured background fading in with the music, title pictures over it.
#include "runtime.h"
#include "scenery.h"
#include "scenes.h"
#include "sequence.h"

namespace {

constexpr int kTexture = 19;
constexpr int kPalette = 46;

// The title picture of a position, or -1 before the first.
int TitlePicture(int position) {
  if (position > 0x6ff) return 39;
  if (position > 0x5ff) return 35;
  if (position > 0x51f) return 34;
  if (position > 0x4ff) return 33;
  return -1;
}

}  // namespace

void PartTitle() {
  PALETTE black = {}, fade;
  // Black until the music reaches order 4, row 0x21: the background is drawn unseen.
  SetPalette(black);
  while (GetPosition() <= 0x7ff) {
    WaitVBL();
    blit(buffer, screen, 0, 0, 0, 0, 320, 200);
    color_map = &light1;
    drawRotatedBack(buffer, DataBitmap(kTexture), AngleOf(VBLframe));
    color_map = &tableGlenz1;
    // One fade level per row from 0x421 to 0x45f; at exactly 0x460 the last
    // step stays.
    if (int position = GetPosition(); position > 0x420 && position <= 0x45f) {
      fade_interpolate(black, DataPalette(kPalette), fade, position - 0x420, 0, 255);
      SetPalette(fade);
    }
    if (GetPosition() > 0x460) SetPalette(DataPalette(kPalette));
    if (int picture = TitlePicture(GetPosition()); picture >= 0) {
      draw_trans_rle_sprite(buffer, DataSprite(picture), 0, 0);
    }
    if (KeyDown(KEY_ESC)) return;
  }
}
