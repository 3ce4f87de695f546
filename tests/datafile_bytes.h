// Datafile files as bytes, for tests that damage them: reading, writing, and where each top-level
// object's header and contents lie.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<uint8_t> ReadBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

inline uint32_t LongAt(const std::vector<uint8_t> &bytes, size_t at) {
  return uint32_t(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
}

inline void PutLongAt(std::vector<uint8_t> &bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

// One object of a datafile's top level: where its type field is, where its two size fields and
// its stored contents are, and the stored size.
struct ObjectSpan {
  uint32_t type;
  size_t typeAt, sizesAt, at, size;
};

// The top-level objects of an undamaged datafile file that is not compressed as a whole
// (`first` is where its DAT_MAGIC is: 4 in a file, after the packfile magic).
inline std::vector<ObjectSpan> TopLevelObjects(const std::vector<uint8_t> &bytes,
                                               size_t first = 4) {
  constexpr uint32_t kProperty = 'p' << 24 | 'r' << 16 | 'o' << 8 | 'p';
  std::vector<ObjectSpan> objects;
  size_t at = first + 8;
  for (uint32_t i = 0, count = LongAt(bytes, first + 4); i < count; ++i) {
    while (LongAt(bytes, at) == kProperty) at += 12 + LongAt(bytes, at + 8);
    ObjectSpan object{LongAt(bytes, at), at, at + 4, at + 12, LongAt(bytes, at + 4)};
    objects.push_back(object);
    at = object.at + object.size;
  }
  return objects;
}
