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

// wavlor2's words 2x, 480 and 480b draw its 320x200 picture doubled into a 16-bit 640x400 or
// 640x480 screen: 2 for those screens, 1 for every other. A doubled screen is shown as the
// 320x200 or 320x240 one it doubles would be, so that those words never show a smaller picture
// than the others and keep only what they add (bands, stretch).
int ScreenDoubling(Size screen, int depth);

// How a mode's screen is shown: the picture it holds (the screen itself, or halved when it
// doubles one) enlarged by `scale`.
struct Fit {
  Size picture;
  Scale scale;
  int doubling = 1;
  Size shown() const { return {picture.width * scale.across, picture.height * scale.down}; }
};
// The largest fit of a mode's screen in `room`; `askedScale` (WAVLOR_SCALE, 0 for none) counts
// in the mode's own pixels, so that a doubled screen asked at 1x shows its picture at 2x.
Fit FitScreen(Size screen, int depth, Size room, Aspect aspect, int askedScale = 0);

// The room a window has on a desktop: the work area the window manager gives (or the whole
// desktop when it gives none, keeping room for a panel), less the window's frame.
Size WindowRoom(Size workArea, bool fromWindowManager);

// What a live run says about how a mode's picture is shown at `scale`, when there is anything to
// say: a scale setting lowered to fit, or 4:3 reached only nearly. Empty otherwise. `doubling` is
// the mode's (ScreenDoubling): its screen is the picture doubled.
std::string FitNote(Size picture, Scale scale, Aspect aspect, int askedScale, Size room,
                    bool fullScreen, int doubling = 1);
