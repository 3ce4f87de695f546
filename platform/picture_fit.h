// How a graphics mode's screen is enlarged on the desktop: whole factors that fit the room
// there is, with square pixels or the tall pixels of a 4:3 monitor.
#pragma once

#include <string>

struct Size {
  int width = 0, height = 0;
};

// Each pixel of the mode's screen shown as `across` x `down` pixels.
struct Scale {
  int across = 1, down = 1;
};

enum class Aspect { square, fourByThree };

// WAVLOR_ASPECT: "4:3" shows the screen as a 4:3 monitor did; unset, empty or "1:1" keeps
// square pixels. Ends the process with a one-line message for anything else.
Aspect AspectFromEnvironment();
// WAVLOR_SCALE: the whole factor windows are asked to be enlarged by, 1 to 8; 0 when unset.
// Ends the process with a one-line message when it is not 1 to 8.
int ScaleFromEnvironment();

// The largest enlargement of `screen` that fits `room`, at most `maxAcross` times across
// (0: no limit) and never below 1x1. Square pixels take the same factor both ways; 4:3
// takes the pair of factors whose picture comes nearest to 4:3, the larger of equals.
Scale LargestFit(Size screen, Size room, Aspect aspect, int maxAcross = 0);
// Whether `screen` enlarged by `scale` shows exactly 4:3.
bool ShowsFourByThree(Size screen, Scale scale);

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// What a mode's screen holds: the program's picture (its own size `source`) put into `region`
// of the screen, the rest black. wavlor2 puts its 320x200 picture into its screens as they are
// (no word, 200), doubled (2x), between black bands (240; 480, doubled) or stretched to 4:3
// (240b; 480b, doubled across).
struct PictureOnScreen {
  Size screen;
  Rect region;
  Size source;
};

// What a screen is taken to hold until the program says: the whole screen, and wavlor2's
// doubled screens (16-bit 640x400 and 640x480) its picture doubled. wavlor's 640x480 screens,
// and wavlor2's closing scroller's, are 8-bit and drawn pixel by pixel.
PictureOnScreen WholeScreenPicture(Size screen, int depth);

// How the picture is shown: its source enlarged by whole factors, at the largest that fits as
// a plain 320x200 screen would be, whatever the words add. A doubled picture so shown is never
// smaller than the picture it doubles, bands that find no room are cut at the display's edges
// (they are black, as is all around the picture), and a stretched picture is as wide as the
// plain one and stretched to 4:3, or to the room's height when that is less.
struct Fit {
  Size source;
  Scale scale;  // of the source; a stretched picture's height stretched further
  Size shown;   // the picture's size on the display
};
// `askedScale` (WAVLOR_SCALE, 0 for none) counts in the screen's own pixels, so that a doubled
// picture asked at 1x shows its source at 2x. WAVLOR_ASPECT 4:3 gives tall pixels only to a
// picture on a screen that is not already 4:3.
Fit FitPicture(const PictureOnScreen &picture, Size room, Aspect aspect, int askedScale = 0);

// The room a window has on a desktop: the work area the window manager gives (or the whole
// desktop when it gives none, keeping room for a panel), less the window's frame.
Size WindowRoom(Size workArea, bool fromWindowManager);

// What a live run says about how a mode's picture is shown at `scale`, when there is anything to
// say: a scale setting lowered to fit, or 4:3 reached only nearly. Empty otherwise. `doubling` is
// how many times the screen holds the picture enlarged.
std::string FitNote(Size picture, Scale scale, Aspect aspect, int askedScale, Size room,
                    bool fullScreen, int doubling = 1);
