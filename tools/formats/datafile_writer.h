// Allegro datafile objects in memory and the writer that stores them as an uncompressed .dat.
#pragma once

#include <string>
#include <vector>

#include "bitmap.h"

struct DatafileObject {
  std::string name;  // stored as the NAME property
  int type = 0;      // DAT_BITMAP, DAT_RLE_SPRITE, DAT_PALETTE or DAT_DATA
  BitmapPtr bitmap;  // bitmaps and sprites; a sprite is run-length encoded when written
  PALETTE palette{};
  std::string bytes;  // DATA objects
};

DatafileObject BitmapObject(std::string name, BitmapPtr bitmap);
// Pixels of the mask colour (0 in 8-bit, magenta in 16-bit) become transparent.
DatafileObject RleSpriteObject(std::string name, BitmapPtr bitmap);
DatafileObject PaletteObject(std::string name, const PALETTE palette);
DatafileObject DataObject(std::string name, std::string bytes);

// Writes the objects in order, so their indexes in the loaded DATAFILE are their positions here.
// 16-bit pixels are stored as 5-6-5 with red in the top bits, which is what the bitmaps hold
// as long as Allegro's 16-bit shifts are 11, 5 and 0. Returns false if the file cannot be written.
bool WriteDatafile(const std::string &path, const std::vector<DatafileObject> &objects);
