// Structural check of an Allegro datafile, before Allegro's loader is trusted with it.
#pragma once

#include <allegro.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// True when the (already unpacked) datafile bytes hold every object, property
// and nested datafile they announce, every bitmap, sprite and palette is as
// large as its header says, and every RLE sprite's runs fit its size and
// width. Objects compressed one by one are checked once unpacked.
bool DatafileComplete(const uint8_t *bytes, size_t size);
// Reads the file (unpacking it if the whole file is compressed) and checks it;
// Allegro's loader crashes on a truncated file, so every datafile goes through this.
DATAFILE *LoadCheckedDatafile(const char *filename);

// What the code reads one datafile object as. Sizes of 0 are not checked;
// `exactWidth` is for pictures addressed as back-to-back rows.
struct ObjectRequirement {
  int index;
  int type;   // DAT_BITMAP, DAT_RLE_SPRITE or DAT_PALETTE
  int depth;  // colour depth of bitmaps and sprites
  int minWidth, minHeight;
  int exactWidth;
};

// Empty when every required object is there with its kind, depth and size;
// otherwise what is wrong with the first one that is not.
std::string DatafileLayoutProblem(const DATAFILE *datafile,
                                  const std::vector<ObjectRequirement> &layout);
