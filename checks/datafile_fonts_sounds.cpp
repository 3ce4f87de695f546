// Checks of a datafile's fonts, samples and MIDI objects against what Allegro's loaders read.
#include <cstdlib>
#include <string>

#include "datafile_objects.h"

namespace {

// The old fixed and proportional fonts hold the glyphs of characters 32 to 255.
constexpr int kOldFontGlyphs = 224;
constexpr int kMidiTracks = 32;

std::string Bytes(uint64_t count) {
  return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

std::string Size(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// Eight-pixel-wide glyphs of `height` rows, one byte a row.
std::string FixedFontProblem(DatafileReader &reader, int height) {
  size_t glyphs = size_t(kOldFontGlyphs) * size_t(height);
  if (reader.left() < glyphs) {
    return "is an old font of " + std::to_string(kOldFontGlyphs) + " glyphs " +
           std::to_string(height) + " rows high, which needs " + Bytes(glyphs) + "; it holds " +
           Bytes(reader.left());
  }
  return "";
}

// 8-bit glyph bitmaps, read until the loader sees the object's end or has them all.
std::string ProportionalFontProblem(DatafileReader &reader, bool endUnflagged) {
  for (int glyph = 0; glyph < kOldFontGlyphs; ++glyph) {
    if (reader.left() == 0) {
      if (!endUnflagged) return "";
      return "is an old font of fewer than " + std::to_string(kOldFontGlyphs) +
             " glyphs, compressed so that Allegro's loader reads on past its end";
    }
    std::string which = "glyph " + std::to_string(glyph);
    int width, height;
    if (!reader.word16(&width) || !reader.word16(&height)) return "ends inside " + which;
    size_t pixels = size_t(width) * size_t(height);
    if (!reader.take(pixels)) {
      return "has " + which + " of " + Size(width, height) + ", which needs " + Bytes(pixels) +
             ", with " + Bytes(reader.left()) + " left";
    }
  }
  return "";
}

// Ranges of consecutive characters, each of mono glyphs (one bit a pixel, rows padded to bytes)
// or of colour glyph bitmaps of the range's depth. The loader gives the font the functions of its
// last range's kind, so kinds cannot be mixed; and a font of no ranges gets none at all.
std::string RangesProblem(DatafileReader &reader) {
  int ranges;
  if (!reader.word16(&ranges)) return "ends inside its font header";
  if (ranges == 0) return "is a font of no ranges";
  int firstKind = -1;
  for (int range = 0; range < ranges; ++range) {
    std::string which = "range " + std::to_string(range);
    const uint8_t *depthByte;
    int32_t first, last;
    if (!reader.take(1, &depthByte) || !reader.long32(&first) || !reader.long32(&last)) {
      return "ends inside the header of " + which;
    }
    bool mono = *depthByte == 1 || *depthByte == 255;
    if (firstKind >= 0 && int(mono) != firstKind) return "mixes mono and colour glyphs at " + which;
    firstKind = mono;
    int depth = *depthByte == 0 ? 8 : *depthByte;  // older files mark 8-bit glyphs with 0
    int pixelBytes = mono ? 0 : StoredPixelBytes(depth);
    if (!mono && pixelBytes == 0) {
      return "has " + which + " of depth " + std::to_string(depth) +
             ", which Allegro's loader does not read";
    }
    // The loader takes the range's end as one past the last character, in an int.
    int64_t glyphs = int64_t(int32_t(uint32_t(last) + 1u)) - first;
    // Every glyph starts with its width and height.
    if (glyphs < 0 || uint64_t(glyphs) > reader.left() / 4) {
      return "has " + which + " of characters " + std::to_string(first) + " to " +
             std::to_string(last) + ", more glyphs than the " + Bytes(reader.left()) +
             " left can hold";
    }
    for (int64_t glyph = 0; glyph < glyphs; ++glyph) {
      std::string character = "the glyph of character " + std::to_string(first + glyph);
      int width, height;
      if (!reader.word16(&width) || !reader.word16(&height)) return "ends inside " + character;
      size_t bytes = mono ? size_t((width + 7) / 8) * size_t(height)
                          : size_t(width) * size_t(height) * size_t(pixelBytes);
      if (!reader.take(bytes)) {
        return "has " + character + " of " + Size(width, height) + ", which needs " + Bytes(bytes) +
               ", with " + Bytes(reader.left()) + " left";
      }
    }
  }
  return "";
}

}  // namespace

// A signed height first: positive for the old fixed form, negative for the old proportional one,
// 0 for ranges.
std::string FontProblem(const uint8_t *contents, size_t size, bool endUnflagged) {
  DatafileReader reader(contents, size);
  int height;
  if (!reader.word16(&height)) return "ends inside its font header";
  height = int16_t(height);
  if (height > 0) return FixedFontProblem(reader, height);
  if (height < 0) return ProportionalFontProblem(reader, endUnflagged);
  return RangesProblem(reader);
}

// Bits (negative for stereo), frequency and length in samples, then the samples: bytes at 8 bits,
// little-endian words at 16. The loader reads any other bits as 16.
std::string SampleProblem(const uint8_t *contents, size_t size) {
  DatafileReader reader(contents, size);
  int bits, frequency;
  int32_t length;
  if (!reader.word16(&bits) || !reader.word16(&frequency) || !reader.long32(&length)) {
    return "ends inside its sample header";
  }
  bits = int16_t(bits);
  int channels = bits < 0 ? 2 : 1;
  bits = std::abs(bits);
  if (bits != 8 && bits != 16) {
    return "is a sample of " + std::to_string(bits) + " bits, which Allegro reads as 16";
  }
  uint64_t bytes = uint64_t(uint32_t(length)) * uint64_t(channels) * uint64_t(bits / 8);
  if (reader.left() < bytes) {
    return "is a sample of " + std::to_string(uint32_t(length)) +
           (channels == 2 ? " stereo " : " ") + std::to_string(bits) +
           "-bit samples, which needs " + Bytes(bytes) + "; it holds " + Bytes(reader.left());
  }
  return "";
}

// Divisions, then each track's length and data.
std::string MidiProblem(const uint8_t *contents, size_t size) {
  DatafileReader reader(contents, size);
  int divisions;
  if (!reader.word16(&divisions)) return "ends inside its MIDI header";
  for (int track = 0; track < kMidiTracks; ++track) {
    std::string which = "track " + std::to_string(track);
    int32_t length;
    if (!reader.long32(&length)) return "ends before the length of " + which;
    if (length < 0 || !reader.take(size_t(length))) {
      return "has " + which + " of " + std::to_string(length) + " bytes, with " +
             Bytes(reader.left()) + " left";
    }
  }
  return "";
}
