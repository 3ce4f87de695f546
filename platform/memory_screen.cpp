// The memory-bitmap screen and its palette shared by the headless and web backends.
#include "memory_screen.h"

void MemoryScreen::setMode(int card, int width, int height) {
  if (display_) destroy_bitmap(display_);
  display_ = nullptr;
  screen = nullptr;
  if (card == GFX_TEXT) return;
  display_ = create_bitmap(width, height);
  clear_bitmap(display_);
  screen = display_;
}

void MemoryScreen::setPalette(const RGB *newPalette) {
  // Only the colours count: the filler byte is often left unset.
  for (int i = 0; i < PAL_SIZE; ++i) {
    palette_[i] = RGB{newPalette[i].r, newPalette[i].g, newPalette[i].b, 0};
  }
  set_palette_range(palette_, 0, PAL_SIZE - 1, FALSE);
}

void MemoryScreen::release() {
  if (display_) destroy_bitmap(display_);
  display_ = nullptr;
}
