// Structural check of an Allegro datafile: objects, properties and the sizes their headers claim.
#include "datafile_check.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr int kMaxNesting = 8;
constexpr int64_t kMaxObjects = 1 << 20;

class Reader {
 public:
  Reader(const uint8_t *bytes, size_t size) : at_(bytes), end_(bytes + size) {}

  bool take(size_t count, const uint8_t **start = nullptr) {
    if (size_t(end_ - at_) < count) return false;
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
  bool word16(int *value) {
    const uint8_t *p;
    if (!take(2, &p)) return false;
    *value = int16_t(p[0] << 8 | p[1]);
    return true;
  }
  bool atEnd() const { return at_ == end_; }

 private:
  const uint8_t *at_;
  const uint8_t *end_;
};

int BytesPerPixel(int bits) {
  switch (bits) {
    case 8:
      return 1;
    case 15:
    case 16:
      return 2;
    case 24:
      return 3;
    case 32:
    case -32:
      return 4;
    default:
      return 0;
  }
}

bool ObjectsComplete(Reader &reader, int nesting);

// A run count or skip of an RLE sprite: a signed little-endian word of
// `bytes` bytes (1, 2 or 4).
bool RunWord(const uint8_t *&at, const uint8_t *end, int bytes, int64_t *value, uint32_t *raw) {
  if (end - at < bytes) return false;
  uint32_t word = 0;
  for (int i = bytes - 1; i >= 0; --i) word = word << 8 | at[i];
  at += bytes;
  *raw = word;
  int shift = 32 - 8 * bytes;
  *value = int64_t(int32_t(word << shift) >> shift);
  return true;
}

// Allegro's loader copies an RLE sprite's runs into a buffer of the declared
// size and its drawers trust them: every row must be runs of solid pixels
// (positive counts) and skips (negative) that add up to the width, ended by the
// depth's end-of-line marker, all within the declared size.
bool RleRunsComplete(const uint8_t *data, size_t size, int bits, int width, int height) {
  int bytes = bits == 8 ? 1 : bits == 15 || bits == 16 ? 2 : bits == 32 || bits == -32 ? 4 : 0;
  // 24-bit sprites store pixels and counts in different sizes; the shows use none.
  if (bytes == 0) return false;
  uint32_t endOfLine = bits == 8 ? 0 : bytes == 2 ? MASK_COLOR_16 : MASK_COLOR_32;
  const uint8_t *at = data, *end = data + size;
  for (int y = 0; y < height; ++y) {
    int64_t x = 0, count;
    uint32_t raw;
    for (;;) {
      if (!RunWord(at, end, bytes, &count, &raw)) return false;
      if (raw == endOfLine) break;
      if (count == 0) return false;
      if (count > 0) {
        if (size_t(end - at) < size_t(count) * size_t(bytes)) return false;
        at += count * bytes;
        x += count;
      } else {
        x -= count;
      }
      if (x > width) return false;
    }
    if (x != width) return false;
  }
  return true;
}

// Bitmaps and sprites start with depth, width and height; a sprite then gives
// its run-length data size and its runs.
bool PictureComplete(Reader object, int type) {
  int bits, width, height;
  if (!object.word16(&bits) || !object.word16(&width) || !object.word16(&height)) return false;
  int bytes = BytesPerPixel(bits);
  if (bytes == 0 || width < 0 || height < 0) return false;
  if (type == DAT_RLE_SPRITE) {
    int32_t size;
    const uint8_t *runs;
    return object.long32(&size) && size >= 0 && object.take(size_t(size), &runs) &&
           RleRunsComplete(runs, size_t(size), bits, width, height);
  }
  return object.take(size_t(width) * size_t(height) * size_t(bytes));
}

// The contents of a compressed object: `chunk` holds its two size fields and
// its stored bytes. Empty when it does not unpack to the size it announces.
std::vector<uint8_t> Unpacked(const std::vector<uint8_t> &chunk, size_t unpackedSize) {
  // Allegro unpacks chunks of files only: the object goes into a file in memory.
  int fd = memfd_create("wavlor-datafile-object", 0);
  if (fd < 0) return {};
  std::vector<uint8_t> contents(unpackedSize);
  bool written = write(fd, chunk.data(), chunk.size()) == ssize_t(chunk.size());
  std::string path = "/proc/self/fd/" + std::to_string(fd);
  PACKFILE *file = written ? pack_fopen(path.c_str(), F_READ) : nullptr;
  long got = -1;
  if (file) {
    if (PACKFILE *object = pack_fopen_chunk(file, FALSE)) {
      got = pack_fread(contents.data(), long(unpackedSize), object);
      file = pack_fclose_chunk(object);
    }
    pack_fclose(file);
  }
  close(fd);
  if (got != long(unpackedSize)) contents.clear();
  return contents;
}

bool ObjectComplete(const uint8_t *bytes, size_t size, int type, int nesting) {
  Reader object(bytes, size);
  switch (type) {
    case DAT_FILE:
      return nesting < kMaxNesting && ObjectsComplete(object, nesting + 1);
    case DAT_BITMAP:
    case DAT_RLE_SPRITE:
      return PictureComplete(object, type);
    case DAT_PALETTE:
      return object.take(PAL_SIZE * 3);
    default:
      return true;
  }
}

bool ObjectsComplete(Reader &reader, int nesting) {
  int32_t count;
  if (!reader.long32(&count) || count < 0 || count > kMaxObjects) return false;
  for (int32_t i = 0; i < count; ++i) {
    int32_t type;
    if (!reader.long32(&type)) return false;
    while (type == DAT_PROPERTY) {
      int32_t propertyType, propertySize;
      if (!reader.long32(&propertyType) || !reader.long32(&propertySize) || propertySize < 0 ||
          !reader.take(size_t(propertySize)) || !reader.long32(&type)) {
        return false;
      }
    }
    if (type == DAT_END) return false;
    // The stored size, then the unpacked size, negative for an object
    // compressed on its own.
    int32_t storedSize, unpackedSize;
    const uint8_t *contents;
    if (!reader.long32(&storedSize) || !reader.long32(&unpackedSize) || storedSize < 0 ||
        unpackedSize == INT32_MIN || !reader.take(size_t(storedSize), &contents)) {
      return false;
    }
    size_t stored = size_t(storedSize);
    if (unpackedSize >= 0) {
      if (stored != size_t(unpackedSize) || !ObjectComplete(contents, stored, type, nesting)) {
        return false;
      }
      continue;
    }
    size_t unpacked = size_t(-int64_t(unpackedSize));
    // LZSS expands at most nine-fold; a larger claim is damage, not a picture.
    if (unpacked > 9 * stored + 16) return false;
    std::vector<uint8_t> chunk(8);
    for (int i = 0; i < 4; ++i) {
      chunk[i] = uint8_t(uint32_t(storedSize) >> (24 - 8 * i));
      chunk[4 + i] = uint8_t(uint32_t(unpackedSize) >> (24 - 8 * i));
    }
    chunk.insert(chunk.end(), contents, contents + stored);
    std::vector<uint8_t> object = Unpacked(chunk, unpacked);
    if (object.size() != unpacked || !ObjectComplete(object.data(), unpacked, type, nesting)) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool DatafileComplete(const uint8_t *bytes, size_t size) {
  Reader reader(bytes, size);
  int32_t magic;
  if (!reader.long32(&magic) || magic != DAT_MAGIC) return false;
  return ObjectsComplete(reader, 0);
}

DATAFILE *LoadCheckedDatafile(const char *filename) {
  PACKFILE *file = pack_fopen(filename, F_READ_PACKED);
  if (!file) return nullptr;
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  long got;
  while ((got = pack_fread(chunk, sizeof chunk, file)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  bool failed = pack_ferror(file);
  pack_fclose(file);
  if (failed || !DatafileComplete(bytes.data(), bytes.size())) return nullptr;
  return load_datafile(filename);
}

namespace {

const char *KindName(int type) {
  switch (type) {
    case DAT_BITMAP:
      return "bitmap";
    case DAT_RLE_SPRITE:
      return "RLE sprite";
    case DAT_PALETTE:
      return "palette";
    default:
      return "object";
  }
}

}  // namespace

std::string DatafileLayoutProblem(const DATAFILE *datafile,
                                  const std::vector<ObjectRequirement> &layout) {
  int count = 0;
  while (datafile[count].type != DAT_END) ++count;
  for (const ObjectRequirement &need : layout) {
    std::string object = "object " + std::to_string(need.index);
    if (need.index >= count) return object + " is missing (" + std::to_string(count) + " objects)";
    const DATAFILE &found = datafile[need.index];
    if (found.type != need.type) return object + " is not a " + KindName(need.type);
    if (need.type == DAT_PALETTE) continue;
    int depth, width, height;
    if (need.type == DAT_BITMAP) {
      auto *bitmap = static_cast<const BITMAP *>(found.dat);
      depth = bitmap_color_depth(const_cast<BITMAP *>(bitmap));
      width = bitmap->w;
      height = bitmap->h;
    } else {
      auto *sprite = static_cast<const RLE_SPRITE *>(found.dat);
      depth = sprite->color_depth;
      width = sprite->w;
      height = sprite->h;
    }
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (depth != need.depth) {
      return object + " has " + std::to_string(depth) + "-bit pixels, not " +
             std::to_string(need.depth) + "-bit";
    }
    if (need.exactWidth && width != need.exactWidth) {
      return object + " is " + size + ", not " + std::to_string(need.exactWidth) + " pixels wide";
    }
    if (width < need.minWidth || height < need.minHeight) {
      return object + " is " + size + ", smaller than " + std::to_string(need.minWidth) + "x" +
             std::to_string(need.minHeight);
    }
  }
  return "";
}
