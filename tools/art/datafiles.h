// Object lists of the two datafiles, in index order.
#pragma once

#include <vector>

#include "datafile_writer.h"

// "wavlor.dat": objects 0..46, all 8-bit pictures and sprites plus palettes, read by index.
std::vector<DatafileObject> BuildWavlorDatafile();
// "wavlor2.dat": objects 0..43; 0..4 are the five named meshes, the rest read by index.
std::vector<DatafileObject> BuildWavlor2Datafile();
