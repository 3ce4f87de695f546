// Structural check of an XM module file: header, patterns, instruments and samples all present.
#include "xm_check.h"

#include <cstring>

namespace {

uint32_t ReadLe32(const uint8_t *p) {
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t ReadLe16(const uint8_t *p) {
  return uint16_t(p[0] | p[1] << 8);
}

// Offsets of the module header, counted from the start of the file.
constexpr size_t kHeaderSizeAt = 60;
constexpr size_t kSongLengthAt = 64;
constexpr size_t kPatternCountAt = 70;
constexpr size_t kInstrumentCountAt = 72;
constexpr size_t kFixedHeaderSize = 80;  // up to the order table

}  // namespace

bool XmFileComplete(const uint8_t *bytes, size_t size) {
  static const char kMagic[] = "Extended Module: ";
  if (size < kFixedHeaderSize || std::memcmp(bytes, kMagic, sizeof kMagic - 1) != 0) return false;
  if (bytes[37] != 0x1a) return false;
  uint64_t headerSize = ReadLe32(bytes + kHeaderSizeAt);
  unsigned songLength = ReadLe16(bytes + kSongLengthAt);
  unsigned patterns = ReadLe16(bytes + kPatternCountAt);
  unsigned instruments = ReadLe16(bytes + kInstrumentCountAt);
  if (headerSize < kFixedHeaderSize - kHeaderSizeAt || songLength == 0 || songLength > 256 ||
      patterns > 256 || instruments > 128) {
    return false;
  }
  uint64_t at = kHeaderSizeAt + headerSize;
  for (unsigned i = 0; i < patterns; ++i) {
    if (at + 9 > size) return false;
    uint64_t patternHeaderSize = ReadLe32(bytes + at);
    uint64_t packedSize = ReadLe16(bytes + at + 7);
    if (patternHeaderSize < 9) return false;
    at += patternHeaderSize + packedSize;
  }
  for (unsigned i = 0; i < instruments; ++i) {
    if (at + 29 > size) return false;
    uint64_t instrumentHeaderSize = ReadLe32(bytes + at);
    unsigned samples = ReadLe16(bytes + at + 27);
    if (instrumentHeaderSize < 29) return false;
    if (samples == 0) {
      at += instrumentHeaderSize;
      continue;
    }
    if (at + 33 > size || samples > 16) return false;
    uint64_t sampleHeaderSize = ReadLe32(bytes + at + 29);
    at += instrumentHeaderSize;
    if (sampleHeaderSize < 4) return false;
    uint64_t sampleData = 0;
    for (unsigned s = 0; s < samples; ++s) {
      if (at + 4 > size) return false;
      sampleData += ReadLe32(bytes + at);
      at += sampleHeaderSize;
    }
    at += sampleData;
  }
  return at <= size;
}
