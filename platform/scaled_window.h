// An integer-scaled window: the program draws into a screen of the mode's size, shown enlarged.
#pragma once

#include <allegro.h>

class ScaledWindow {
 public:
  // WAVLOR_SCALE: the whole factor windows are enlarged by, 1 when unset; ends
  // the process with a one-line message when it is not 1 to 8.
  static int FactorFromEnvironment();

  // After a window `factor` times the mode's size was set: `screen` becomes a
  // memory bitmap of the mode's size.
  void begin(int factor);
  // Gives `screen` back to the display, before the mode changes.
  void end();
  // Copies what was drawn onto the window, each pixel a factor x factor square.
  void present();
  // The bitmap on the display.
  BITMAP *display() const { return window_ ? window_ : screen; }

 private:
  BITMAP *window_ = nullptr;
  BITMAP *drawn_ = nullptr;
  int factor_ = 1;
};
