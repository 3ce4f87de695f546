// The title: a turning textured background fading in with the music, title pictures over it.
#include "runtime.h"
#include "scenery.h"
#include "scenes.h"
#include "sequence.h"

namespace {

constexpr int kTexture = 19;
constexpr int kPalette = 46;

// Title pictures by position range: above `after`, up to `last`.
struct TitleRange {
  int after, last, picture;
};
constexpr TitleRange kTitles[] = {
    {0x4ff, 0x51f, 33},
    {0x51f, 0x5ff, 34},
    {0x5ff, 0x6ff, 35},
    {0x6ff, 0xffff, 39},
};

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
    // Each range test reads the position afresh: on a row change between two
    // tests a pass may lay two neighbouring pictures.
    for (const TitleRange &title : kTitles) {
      if (int position = GetPosition(); position > title.after && position <= title.last) {
        draw_trans_rle_sprite(buffer, DataSprite(title.picture), 0, 0);
      }
    }
    if (KeyDown(KEY_ESC)) return;
  }
}
