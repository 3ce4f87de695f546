// The screen as a memory bitmap of the mode's size with the palette it is shown through, for
// the backends that have no display of Allegro's (headless and the web page).
#pragma once

#include <allegro.h>

class MemoryScreen {
 public:
  // A cleared bitmap of the mode's size at the current colour depth becomes `screen`; the
  // text mode leaves none.
  void setMode(int card, int width, int height);
  // Keeps the colours and makes them Allegro's current palette, which converts 8-bit
  // pictures blitted to other depths.
  void setPalette(const RGB *palette);
  // Frees the bitmap, leaving `screen` to whoever has set it since.
  void release();
  BITMAP *bitmap() const { return display_; }
  // The palette shown (at 8 bits, what colours the screen).
  const RGB *palette() const { return palette_; }

 private:
  BITMAP *display_ = nullptr;
  PALETTE palette_ = {};
};
