// Check of an Allegro datafile, followed as Allegro's loader reads it, before the loader is trusted
// with it; and of the objects a program reads from it.
#pragma once

#include <allegro.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the code reads one datafile object as. Sizes of 0 are not checked;
// `exactWidth` is for pictures addressed as back-to-back rows.
struct ObjectRequirement {
  int index;
  int type;   // DAT_BITMAP, DAT_RLE_SPRITE or DAT_PALETTE
  int depth;  // colour depth of bitmaps and sprites
  int minWidth, minHeight;
  int exactWidth;
};

// Empty when Allegro's loader reads the datafile bytes (after the packfile magic, unpacked if the
// whole file is compressed) safely: every object, property and nested datafile is where the
// loader will look for it, objects compressed one by one unpack to their size and end where the
// next one begins, every bitmap, sprite, font, sample and MIDI is as large as its header says and
// every count in it fits what is left of it, and every RLE sprite's runs fit its size and width.
// Otherwise what is wrong, naming the first object that is
// wrong ("object 37 (PAL_PICTURE) unpacks to only 512 of its 1024 bytes before the file ends").
std::string DatafileProblem(const uint8_t *bytes, size_t size);

// Empty when every required object is there with its kind, depth and size;
// otherwise what is wrong with the first one that is not, naming it.
std::string DatafileLayoutProblem(const DATAFILE *datafile,
                                  const std::vector<ObjectRequirement> &layout);

// Reads the file, checks it, and only then has Allegro load it and checks the objects the code
// reads. Null and what is wrong, in one line, when the file cannot be used.
DATAFILE *LoadCheckedDatafile(const char *filename, const std::vector<ObjectRequirement> &layout,
                              std::string *problem);
