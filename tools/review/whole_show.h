// A whole show played headless in this process, as its main plays it, for the tools and tests
// that watch it frame by frame. Built once per show (SHOW_PROGRAM names it).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "frame_statistics.h"

// Plays the show from the generated assets in `assetDir` (which becomes the working folder):
// the whole sequence and, for wavlor2, its closing scroller, on the headless backend with no
// keys held. `sink` is called at every retrace tick while `screen` and ShownPalette() show what
// that tick shows. Returns the scenes played, in order, with the first tick each owned; empty
// when the show's files cannot be read. `start`, when given, is WAVLOR_START's music position:
// the scenes before it are passed as a show started there passes them.
std::vector<ReportedScene> PlayWholeShow(const std::string &assetDir,
                                         std::function<void(int tick)> sink,
                                         const std::string &start = "");
