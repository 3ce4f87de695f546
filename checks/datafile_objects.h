// The pieces of a datafile check: a reader of the file's big-endian numbers, objects compressed
// one by one unpacked by Allegro's own LZSS reader, and the checks of each kind of object Allegro's
// loader reads other than as plain bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Bytes of one datafile stream (the file, or a nested datafile's contents), read in order.
class DatafileReader {
 public:
  DatafileReader(const uint8_t *bytes, size_t size) : at_(bytes), end_(bytes + size) {}

  // Moves past `count` bytes; false, without moving, when fewer are left.
  bool take(size_t count, const uint8_t **start = nullptr) {
    if (left() < count) return false;
    if (start) *start = at_;
    at_ += count;
    return true;
  }
  // Datafiles store their numbers big-endian.
  bool long32(int32_t *value) {
    const uint8_t *p;
    if (!take(4, &p)) return false;
    *value = int32_t(uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]);
    return true;
  }
  // A 16-bit number as Allegro's pack_mgetw returns it: 0 to 65535.
  bool word16(int *value) {
    const uint8_t *p;
    if (!take(2, &p)) return false;
    *value = p[0] << 8 | p[1];
    return true;
  }
  size_t left() const { return size_t(end_ - at_); }
  const uint8_t *at() const { return at_; }

 private:
  const uint8_t *at_;
  const uint8_t *end_;
};

// An object compressed on its own, as Allegro's loader reads it: its LZSS reader takes bytes from
// the stream for as long as it needs to give the object's size, so the object ends where the
// unpacking does, whatever its stored size says.
struct UnpackedObject {
  std::vector<uint8_t> bytes;  // fewer than asked when the stream ended first
  size_t consumed = 0;         // stream bytes the unpacking took
  // The last byte came out of a back-reference: Allegro's reader then does not flag the end of
  // the object at its last byte, only when asked for one more.
  bool endUnflagged = false;
};
UnpackedObject UnpackObject(const uint8_t *stream, size_t available, size_t size);
// The most bytes LZSS can unpack from `available` stream bytes.
size_t MostUnpackedFrom(size_t available);

// Bytes one pixel of a stored bitmap of this depth takes (-32 is 32-bit with alpha; 32-bit pixels
// without alpha are stored as red, green, blue); 0 for a depth Allegro's loader does not read.
int StoredPixelBytes(int depth);

// What is wrong with an object's contents, in words that follow the object's name; empty when
// Allegro's loader for the kind reads it safely and whole, every count and size within the object.
// Bitmaps (and compiled sprites, which the loader reads as bitmaps): depth, size and pixels.
std::string BitmapProblem(const uint8_t *contents, size_t size);
// RLE sprites: each row's runs as the loader reads and the drawers walk them.
std::string RleSpriteProblem(const uint8_t *contents, size_t size);
// Fonts: the ranges of mono or colour glyphs, or the old fixed 8-pixel and proportional forms,
// whose loader reads glyphs until it sees the end (`endUnflagged` as in UnpackedObject).
std::string FontProblem(const uint8_t *contents, size_t size, bool endUnflagged);
// Samples: bits, channels, frequency, length and the data that length needs.
std::string SampleProblem(const uint8_t *contents, size_t size);
// MIDI: divisions and 32 tracks, each with its length and data.
std::string MidiProblem(const uint8_t *contents, size_t size);
