// The live display: the program draws into a screen of its mode's size, shown enlarged by whole
// factors in a window centred on the desktop, or full screen at the desktop's own size.
#pragma once

#include <allegro.h>

#include <set>
#include <string>

#include "picture_fit.h"

class ScaledDisplay {
 public:
  // WAVLOR_SCALE and WAVLOR_ASPECT; a bad one ends the process with one line.
  void readSettings();

  // Sets the display for a graphics mode the program asks for: `screen` becomes a black memory
  // bitmap of the mode's size at the current colour depth. A window opens at the largest whole
  // factor that fits the desktop (WAVLOR_SCALE's, lowered to fit); full screen fills the desktop
  // at its current resolution with the picture at the largest factor, centred on black. What is
  // fitted is the picture the screen holds (FitPicture): the whole screen, or wavlor2's 320x200
  // picture once placePicture says where it is. A refused full screen falls back to a window; no
  // display at all ends the process.
  void setMode(int card, int width, int height);
  // Gives `screen` back to the display, before the mode changes or the program ends.
  void end();
  // From window to full screen or back, keeping the mode, what was drawn and the palette.
  void toggleFullScreen();
  // Copies what was drawn onto the display.
  void present();
  // Where the program puts its picture (of size `source`) on the screen it draws into, from the
  // next picture on; the picture is then what is fitted (FitPicture).
  void placePicture(Rect region, Size source);

  // The bitmap on the display: the window, or the whole desktop when full screen.
  BITMAP *display() const { return display_ ? display_ : screen; }

 private:
  // What the program asked for at its last mode set.
  struct Mode {
    int card = 0;
    Size size;
    int depth = 8;
  };

  // Sets the display for mode_ as window or full screen, and makes `drawn` (or a new bitmap)
  // the screen the program draws into.
  void open(BITMAP *drawn);
  // Each sets the display and the scale, or returns false.
  bool openFullScreen();
  bool openWindow();
  // set_gfx_mode at the display's colour depth, the program's depth kept for its drawing, and
  // the shows' 16-bit layout set again.
  bool setDisplayMode(int card, Size size, int depth);
  // After the display was set: the picture centred on it, `drawn` (or a new black bitmap) the
  // screen the program draws into.
  void begin(BITMAP *drawn);
  // The picture centred on the display, at fit_.
  void place();
  // Gives `screen` back to the display and returns what was drawn.
  BITMAP *detach();
  // Sets the display for the mode again, keeping what was drawn and the palette.
  void reopen();
  // How many times the screen holds the picture enlarged across.
  int doubling() const;
  // One line on standard error, once for each thing said.
  void say(const std::string &note);

  Mode mode_;
  PictureOnScreen picture_;
  Aspect aspect_ = Aspect::square;
  int askedScale_ = 0;
  // Each Alt+Enter or F11 turns the program's own choice over.
  bool turnedOver_ = false;

  BITMAP *display_ = nullptr;    // Allegro's screen while ours is the drawn one
  BITMAP *drawn_ = nullptr;      // what the program draws into, the mode's size
  BITMAP *converted_ = nullptr;  // drawn_ at the display's colour depth, when they differ
  Fit fit_;
  bool fullScreen_ = false;
  bool asIs_ = false;  // the last resort: a window of the mode's own size, the screen as it is
  Size windowRoom_;
  int x_ = 0, y_ = 0;  // the picture's top-left corner on the display
  std::set<std::string> said_;
};
