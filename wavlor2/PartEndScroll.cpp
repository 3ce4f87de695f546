// The closing scroller: the large picture fades in with the music, two tall pictures rise across
// it, then picture and music fade out together. Paced by the retrace, not by the music.
#include "runtime.h"
#include "scenes.h"
#include "sequence.h"

namespace {

constexpr int kPicture = 6;
constexpr int kScrollingPicture = 29;
constexpr int kWobblingPicture = 30;

// The music loops on this order while the pictures scroll, whatever its length.
constexpr int kHeldOrder = 36;
constexpr int kScrollFrames = 1580;  // one pixel a retrace, until both pictures have left
constexpr int kScrollX = 192;

void HoldMusicOrder() {
  mi.order.store(kHeldOrder, std::memory_order_relaxed);
}

// The picture at level 0..64 of its palette and the music at twice that volume.
void Fade(int level) {
  fade_interpolate(black_palette, picturePalette, scenePalette, level, 0, 255);
  SetPalette(scenePalette);
  set_mod_volume(2 * level);
}

}  // namespace

void PartEndScroll() {
  BITMAP *back = create_bitmap_ex(8, 640, 480);
  BITMAP *picture = DataBitmap(kPicture);
  SetPalette(black_palette);
  blit(picture, screen, 0, 0, 0, 0, 640, 480);
  HoldMusicOrder();
  // Two retraces a step; the fade-in stops at 62 of 64, a little short of full brightness.
  for (int level = 0; level <= 62; ++level) {
    WaitRetrace();
    WaitRetrace();
    Fade(level);
  }
  blit(picture, screen, 0, 0, 0, 0, 640, 480);

  // ESC is first looked at once the fade-in is over.
  int s = 0;
  while (s > -kScrollFrames && !KeyDown(KEY_ESC)) {
    HoldMusicOrder();
    --s;
    int xoff = fixtoi(8 * fixcos(itofix(2 * s)));
    int yoff = fixtoi(8 * fixsin(itofix(int(2.2 * s))));
    blit(picture, back, 0, 0, 0, 0, 640, 480);
    draw_rle_sprite(back, DataSprite(kWobblingPicture), kScrollX + xoff, s + 480 + yoff);
    draw_rle_sprite(back, DataSprite(kScrollingPicture), kScrollX, s + 480);
    WaitRetrace();
    blit(back, screen, 0, 0, 0, 0, 640, 480);
  }

  // The fade-out starts from the full palette and volume 128 and ends black and silent.
  for (int level = 64; level >= 0; --level) {
    WaitRetrace();
    Fade(level);
  }
  destroy_bitmap(back);
}
