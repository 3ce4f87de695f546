// Structural check of an Allegro datafile, before Allegro's loader is trusted with it.
#pragma once

#include <allegro.h>

#include <cstddef>
#include <cstdint>

// True when the (already unpacked) datafile bytes hold every object, property
// and nested datafile they announce, and every bitmap, sprite and palette is
// as large as its header says. Objects compressed one by one are only checked
// for presence.
bool DatafileComplete(const uint8_t *bytes, size_t size);
// Reads the file (unpacking it if the whole file is compressed) and checks it;
// Allegro's loader crashes on a truncated file, so every datafile goes through this.
DATAFILE *LoadCheckedDatafile(const char *filename);
