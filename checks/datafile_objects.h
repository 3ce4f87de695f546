// The pieces of a datafile check: a reader of the file's big-endian numbers, objects compressed
// one by one unpacked by Allegro's own LZSS reader, and the checks of pictures and sprites.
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
};
UnpackedObject UnpackObject(const uint8_t *stream, size_t available, size_t size);
// The most bytes LZSS can unpack from `available` stream bytes.
size_t MostUnpackedFrom(size_t available);

// What is wrong with a bitmap's or an RLE sprite's contents (its depth, size and pixels, its
// runs), in words that follow the object's name; empty when Allegro reads it safely and whole.
std::string BitmapProblem(const uint8_t *contents, size_t size);
std::string RleSpriteProblem(const uint8_t *contents, size_t size);
