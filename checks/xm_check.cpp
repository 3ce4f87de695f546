// Structural check of an XM module file: header, patterns, instruments and samples all present.
#include "xm_check.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The top byte is widened to unsigned before its shift, since a byte of 0x80 or more moved up 24
// bits would not fit a signed int.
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
constexpr size_t kSpeedAt = 76;
constexpr size_t kTempoAt = 78;
constexpr size_t kFixedHeaderSize = 80;  // up to the order table
constexpr size_t kOrderTableAt = 80;

// The rows of each pattern, as the player takes them: a pattern stored with 0 rows plays 64.
std::vector<int> PatternRows(const uint8_t *bytes) {
  unsigned patterns = ReadLe16(bytes + kPatternCountAt);
  std::vector<int> rows;
  uint64_t at = kHeaderSizeAt + ReadLe32(bytes + kHeaderSizeAt);
  for (unsigned i = 0; i < patterns; ++i) {
    int count = ReadLe16(bytes + at + 5);
    // The cap at 256 keeps every row number within the low byte of a position, so one order's rows
    // never run into the next order's.
    rows.push_back(count == 0 ? 64 : count > 256 ? 256 : count);
    at += ReadLe32(bytes + at) + ReadLe16(bytes + at + 7);
  }
  return rows;
}

// Why the song never plays a row past `last`: an order up to it that the player skips, or an
// order list that ends before it.
std::string ReachProblem(const uint8_t *bytes, int last) {
  unsigned songLength = ReadLe16(bytes + kSongLengthAt);
  std::vector<int> rows = PatternRows(bytes);
  char problem[160];
  // A position is order * 256 + row: 0x0210 is order 2, row 16.
  int lastOrder = last >> 8;
  for (unsigned order = 0; order < songLength; ++order) {
    unsigned pattern = bytes[kOrderTableAt + order];
    bool played = pattern < rows.size();
    // Only a skipped order up to the awaited one is a problem; a later one is passed over in
    // search of an order that plays.
    if (int(order) <= lastOrder && !played) {
      std::snprintf(problem, sizeof problem,
                    "order %u names pattern %u, but the module has %zu patterns: the player "
                    "skips it and the show waits for its rows",
                    order, pattern, rows.size());
      return problem;
    }
    // With `last` 0x0210, order 2 of 64 rows ends at 2 * 256 + 63 = 575, past 528, and is enough.
    // With `last` 575 it is not, and a later order must play.
    if (played && int(order) * 256 + rows[pattern] - 1 > last) return "";
  }
  std::snprintf(problem, sizeof problem,
                "its %u orders end before 0x%04x, the position the show waits to pass", songLength,
                last + 1);
  return problem;
}

}  // namespace

// Hops from header to header by the sizes each one announces, checking that a header's fields lie
// within the file before reading them.
bool XmFileComplete(const uint8_t *bytes, size_t size) {
  static const char kMagic[] = "Extended Module: ";
  if (size < kFixedHeaderSize || std::memcmp(bytes, kMagic, sizeof kMagic - 1) != 0) return false;
  if (bytes[37] != 0x1a) return false;
  uint64_t headerSize = ReadLe32(bytes + kHeaderSizeAt);
  unsigned songLength = ReadLe16(bytes + kSongLengthAt);
  unsigned patterns = ReadLe16(bytes + kPatternCountAt);
  unsigned instruments = ReadLe16(bytes + kInstrumentCountAt);
  // The header size counts from offset 60, so at least 20 bytes are needed to reach the order
  // table at 80.
  if (headerSize < kFixedHeaderSize - kHeaderSizeAt || songLength == 0 || songLength > 256 ||
      patterns > 256 || instruments > 128) {
    return false;
  }
  // 64-bit, so that adding announced 32-bit sizes cannot wrap back to an offset inside the file.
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
    // The sample header size at offset 29 is read only for an instrument that has samples.
    if (at + 33 > size || samples > 16) return false;
    uint64_t sampleHeaderSize = ReadLe32(bytes + at + 29);
    at += instrumentHeaderSize;
    if (sampleHeaderSize < 4) return false;
    // An instrument's sample headers all come before its sample data, so the lengths are summed
    // and skipped together.
    uint64_t sampleData = 0;
    for (unsigned s = 0; s < samples; ++s) {
      if (at + 4 > size) return false;
      sampleData += ReadLe32(bytes + at);
      at += sampleHeaderSize;
    }
    at += sampleData;
  }
  // Catches a last pattern or sample whose data runs past the end; extra bytes after the module
  // are accepted.
  return at <= size;
}

std::string XmModuleProblem(const uint8_t *bytes, size_t size, int showLastPosition) {
  // The walk does not cover the order table: an 80-byte file with a header size of 20, one order
  // and no patterns or instruments passes it, yet its order would be byte 81.
  if (!XmFileComplete(bytes, size) || kOrderTableAt + ReadLe16(bytes + kSongLengthAt) > size) {
    return "is not a complete XM module";
  }
  unsigned speed = ReadLe16(bytes + kSpeedAt), tempo = ReadLe16(bytes + kTempoAt);
  char problem[120];
  if (speed < 1 || speed > 31) {
    std::snprintf(problem, sizeof problem, "speed %u is outside the 1 to 31 ticks a row XM allows",
                  speed);
    return problem;
  }
  if (tempo < 32 || tempo > 255) {
    std::snprintf(problem, sizeof problem, "tempo %u is outside the 32 to 255 BPM XM allows",
                  tempo);
    return problem;
  }
  return showLastPosition < 0 ? "" : ReachProblem(bytes, showLastPosition);
}
