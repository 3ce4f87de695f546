// The shows' songs and the cue sheets they are written against.
#pragma once

#include <vector>

#include "xm_writer.h"

// A place in the show where the picture starts, changes, flashes or waits; the position is
// order * 256 + row, as the scenes compare it.
struct Cue {
  int position;
  enum Kind { kScene, kChange, kFlash, kHold } kind;
  const char *what;
};

XmModule ComposeWavlorSong();
XmModule ComposeWavlor2Song();
const std::vector<Cue> &WavlorCues();
const std::vector<Cue> &Wavlor2Cues();
