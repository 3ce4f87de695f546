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

// The room a window has on a desktop: the work area the window manager gives (or the whole
// desktop when it gives none, keeping room for a panel), less the window's frame.
Size WindowRoom(Size workArea, bool fromWindowManager);

// What a live run says about how a mode is shown, when there is anything to say: a scale
// setting lowered to fit, or 4:3 reached only nearly. Empty otherwise.
std::string FitNote(Size screen, Scale scale, Aspect aspect, int askedScale, Size room,
                    bool fullScreen);
