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

// What one order of a song plays, as its cue sheet names it: new material, or a deliberate
// reprise of an earlier order's.
struct Passage {
  int order;
  const char *material;
  int reprises;  // the order whose material comes back here, -1 for new material
};

XmModule ComposeWavlorSong();
XmModule ComposeWavlor2Song();
const std::vector<Cue> &WavlorCues();
const std::vector<Cue> &Wavlor2Cues();
const std::vector<Passage> &WavlorPassages();
const std::vector<Passage> &Wavlor2Passages();
