// The pieces of a datafile check: objects unpacked by Allegro's LZSS reader from memory, and the
// checks of bitmaps and RLE sprites against what Allegro's loader and drawers read.
#include "datafile_objects.h"

#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// A packfile over bytes in memory: Allegro's LZSS reader pulls its input through it one byte at
// a time, and `at` shows how far it got.
struct MemorySource {
  const uint8_t *at;
  const uint8_t *end;
};

int MemoryClose(void *) {
  return 0;
}
int MemoryGetc(void *userdata) {
  auto *source = static_cast<MemorySource *>(userdata);
  return source->at < source->end ? *source->at++ : EOF;
}
int MemoryUngetc(int c, void *userdata) {
  auto *source = static_cast<MemorySource *>(userdata);
  --source->at;
  return c;
}
long MemoryRead(void *buffer, long count, void *userdata) {
  auto *source = static_cast<MemorySource *>(userdata);
  long got = std::min<long>(count, source->end - source->at);
  if (got <= 0) return 0;
  std::memcpy(buffer, source->at, size_t(got));
  source->at += got;
  return got;
}
int MemoryPutc(int, void *) {
  return EOF;
}
long MemoryWrite(const void *, long, void *) {
  return 0;
}
int MemorySeek(void *userdata, int offset) {
  auto *source = static_cast<MemorySource *>(userdata);
  if (offset < 0 || offset > source->end - source->at) return -1;
  source->at += offset;
  return 0;
}
int MemoryAtEnd(void *userdata) {
  auto *source = static_cast<MemorySource *>(userdata);
  return source->at >= source->end;
}
int MemoryError(void *) {
  return 0;
}

const PACKFILE_VTABLE kMemoryVtable = {MemoryClose, MemoryGetc,  MemoryUngetc,
                                       MemoryRead,  MemoryPutc,  MemoryWrite,
                                       MemorySeek,  MemoryAtEnd, MemoryError};

std::string Size(int width, int height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// A run count or skip of an RLE sprite: a signed little-endian word of
// `bytes` bytes (1 or 2).
bool RunWord(const uint8_t *&at, const uint8_t *end, int bytes, int *value, unsigned *raw) {
  if (end - at < bytes) return false;
  unsigned word = at[0] | (bytes == 2 ? at[1] << 8 : 0);
  at += bytes;
  *raw = word;
  *value = bytes == 1 ? int(int8_t(word)) : int(int16_t(word));
  return true;
}

// Allegro's loader copies an 8-bit sprite's runs into a buffer of the declared size, and reads a
// hicolor sprite's words until each row's end marker, writing them into that buffer; its drawers
// trust the runs. So every row must be runs of solid pixels (positive counts) and skips
// (negative) that add up to the width, ended by the depth's end-of-line marker, all within the
// declared size.
std::string RunsProblem(const uint8_t *runs, size_t size, int bits, int width, int height) {
  int bytes = bits == 8 ? 1 : 2;
  unsigned endOfLine = bits == 8 ? 0 : MASK_COLOR_16;  // 15-bit rows end with the same marker
  const uint8_t *at = runs, *end = runs + size;
  for (int y = 0; y < height; ++y) {
    std::string row = " in row " + std::to_string(y);
    int64_t x = 0;
    for (;;) {
      int count;
      unsigned raw;
      if (!RunWord(at, end, bytes, &count, &raw)) return "has runs that end" + row;
      if (raw == endOfLine) break;
      if (count == 0) return "has a run of no pixels" + row;
      if (count > 0) {
        if (size_t(end - at) < size_t(count) * size_t(bytes)) return "has runs that end" + row;
        at += size_t(count) * size_t(bytes);
        x += count;
      } else {
        x -= count;
      }
      if (x > width) return "has runs past its width of " + std::to_string(width) + row;
    }
    if (x != width) {
      return "has runs covering " + std::to_string(x) + " of its " + std::to_string(width) +
             " pixels" + row;
    }
  }
  return "";
}

// A truecolour sprite's file holds each run count or skip as a little-endian long and each pixel
// as red, green, blue (and alpha at -32); the loader writes every count, pixel and end-of-line
// marker as a long into a buffer of the size the header announces, which must be exactly what the
// rows take (a larger one would be allocated on the header's word alone).
std::string TruecolourRunsProblem(DatafileReader &reader, size_t runBytes, int pixelBytes,
                                  int width, int height) {
  uint64_t longs = 0;
  for (int y = 0; y < height; ++y) {
    std::string row = " in row " + std::to_string(y);
    int64_t x = 0;
    for (;;) {
      int32_t count;
      const uint8_t *p;
      if (!reader.take(4, &p)) return "has runs that end" + row;
      count = int32_t(uint32_t(p[0]) | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
      ++longs;
      if (uint32_t(count) == MASK_COLOR_32) break;
      if (count == 0) return "has a run of no pixels" + row;
      if (count > 0) {
        if (!reader.take(size_t(count) * size_t(pixelBytes))) return "has runs that end" + row;
        longs += uint64_t(count);
        x += count;
      } else {
        x -= count;
      }
      if (x > width) return "has runs past its width of " + std::to_string(width) + row;
    }
    if (x != width) {
      return "has runs covering " + std::to_string(x) + " of its " + std::to_string(width) +
             " pixels" + row;
    }
  }
  if (longs * 4 != runBytes) {
    return "announces " + std::to_string(runBytes) + " bytes of runs, but its rows take " +
           std::to_string(longs * 4);
  }
  return "";
}

}  // namespace

size_t MostUnpackedFrom(size_t available) {
  // Eight references of two bytes after each flag byte, each giving at most 18 bytes.
  constexpr size_t kLargest = std::numeric_limits<size_t>::max() / 9;
  return available > kLargest ? std::numeric_limits<size_t>::max() : 9 * available;
}

UnpackedObject UnpackObject(const uint8_t *stream, size_t available, size_t size) {
  UnpackedObject object;
  MemorySource source{stream, stream + available};
  PACKFILE *file = pack_fopen_vtable(&kMemoryVtable, &source);
  LZSS_UNPACK_DATA *state = create_lzss_unpack_data();
  if (file && state) {
    object.bytes.resize(size);
    size_t done = 0;
    // Allegro's loader asks in pieces; the reader stops right after the last byte asked for and
    // goes on from there, so the pieces take the same bytes as one call.
    while (done < size) {
      int piece = int(std::min<size_t>(size - done, 1 << 20));
      int got = lzss_read(file, state, piece, object.bytes.data() + done);
      if (got <= 0) break;
      done += size_t(got);
    }
    object.bytes.resize(done);
    object.endUnflagged = _al_lzss_incomplete_state(state) != 0;
  }
  if (state) free_lzss_unpack_data(state);
  if (file) pack_fclose(file);
  object.consumed = size_t(source.at - stream);
  return object;
}

int StoredPixelBytes(int depth) {
  switch (depth) {
    case 8:
      return 1;
    case 15:
    case 16:
      return 2;
    case 24:
    case 32:
      return 3;
    case -32:
      return 4;
    default:
      return 0;
  }
}

// Bitmaps and sprites start with depth (a signed word: -32 is 32-bit with alpha), width and
// height (unsigned words).
std::string BitmapProblem(const uint8_t *contents, size_t size) {
  DatafileReader reader(contents, size);
  int depth, width, height;
  if (!reader.word16(&depth) || !reader.word16(&width) || !reader.word16(&height)) {
    return "ends inside its bitmap header";
  }
  depth = int16_t(depth);
  int bytes = StoredPixelBytes(depth);
  if (bytes == 0) {
    return "is a bitmap of depth " + std::to_string(depth) +
           ", which Allegro's loader does not read";
  }
  size_t pixels = size_t(width) * size_t(height) * size_t(bytes);
  if (reader.left() < pixels) {
    return "holds " + std::to_string(reader.left()) + " bytes of pixels; a " + Size(width, height) +
           " bitmap of depth " + std::to_string(depth) + " needs " + std::to_string(pixels);
  }
  return "";
}

std::string RleSpriteProblem(const uint8_t *contents, size_t size) {
  DatafileReader reader(contents, size);
  int depth, width, height;
  int32_t runBytes;
  if (!reader.word16(&depth) || !reader.word16(&width) || !reader.word16(&height) ||
      !reader.long32(&runBytes)) {
    return "ends inside its RLE sprite header";
  }
  depth = int16_t(depth);
  if (depth == 24 || depth == 32 || depth == -32) {
    if (runBytes < 0) return "announces " + std::to_string(runBytes) + " bytes of runs";
    return TruecolourRunsProblem(reader, size_t(runBytes), StoredPixelBytes(depth), width, height);
  }
  if (depth != 8 && depth != 15 && depth != 16) {
    return "is an RLE sprite of depth " + std::to_string(depth) +
           ", which Allegro's loader does not read";
  }
  const uint8_t *runs;
  if (runBytes < 0 || !reader.take(size_t(runBytes), &runs)) {
    return "holds " + std::to_string(reader.left()) + " bytes of runs; its header announces " +
           std::to_string(runBytes);
  }
  return RunsProblem(runs, size_t(runBytes), depth, width, height);
}
