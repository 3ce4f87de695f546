// Allegro datafile objects in memory and the writer that stores them as an uncompressed .dat.
#include "datafile_writer.h"

#include <cstring>
#include <memory>

namespace {

// Turns tagged objects into a datafile. Four small functions build a DatafileObject and set its
// type; WriteDatafile then writes the magic and the object count and picks a body writer by that
// type. Each body writer first calls WriteObjectHeader with the exact number of bytes it is about
// to write, so a change to a body's layout must change that size too.
struct RleDeleter {
  void operator()(RLE_SPRITE *sprite) const { destroy_rle_sprite(sprite); }
};

struct PackfileCloser {
  void operator()(PACKFILE *file) const { pack_fclose(file); }
};

// Object header: the two size fields are equal because nothing is compressed.
void WriteObjectHeader(PACKFILE *file, const DatafileObject &object, long size) {
  // The name goes ahead of the object as a property record: marker, id, length, then the
  // characters without a terminating zero.
  pack_mputl(DAT_PROPERTY, file);
  pack_mputl(DAT_NAME, file);
  pack_mputl(static_cast<long>(object.name.size()), file);
  pack_fwrite(object.name.data(), static_cast<long>(object.name.size()), file);
  pack_mputl(object.type, file);
  pack_mputl(size, file);
  pack_mputl(size, file);
}

void WriteBitmap(PACKFILE *file, const DatafileObject &object) {
  BITMAP *bitmap = object.bitmap.get();
  int depth = bitmap_color_depth(bitmap);
  // Any depth other than 8 is taken as two bytes per pixel.
  long bytesPerPixel = depth == 8 ? 1 : 2;
  // The 6 covers the depth, width and height words: a 320x200 bitmap takes 64006 bytes in 8-bit
  // and 128006 in 16-bit.
  WriteObjectHeader(file, object, 6 + bytesPerPixel * bitmap->w * bitmap->h);
  pack_mputw(depth, file);
  pack_mputw(bitmap->w, file);
  pack_mputw(bitmap->h, file);
  for (int y = 0; y < bitmap->h; y++) {
    if (depth == 8) {
      pack_fwrite(bitmap->line[y], bitmap->w, file);
    } else {
      auto *row = reinterpret_cast<const uint16_t *>(bitmap->line[y]);
      for (int x = 0; x < bitmap->w; x++) pack_iputw(row[x], file);
    }
  }
}

void WriteRleSprite(PACKFILE *file, const DatafileObject &object) {
  std::unique_ptr<RLE_SPRITE, RleDeleter> sprite(get_rle_sprite(object.bitmap.get()));
  // The 10 covers three words and the 4-byte data length; sprite->size counts bytes, hence the
  // halving for words below.
  WriteObjectHeader(file, object, 10 + sprite->size);
  pack_mputw(sprite->color_depth, file);
  pack_mputw(sprite->w, file);
  pack_mputw(sprite->h, file);
  pack_mputl(sprite->size, file);
  if (sprite->color_depth == 8) {
    pack_fwrite(sprite->dat, sprite->size, file);
  } else {
    // Runs, skip counts and the end-of-line marker are 16-bit words, stored little-endian.
    auto *words = reinterpret_cast<const uint16_t *>(sprite->dat);
    for (int i = 0; i < sprite->size / 2; i++) pack_iputw(words[i], file);
  }
}

void WritePalette(PACKFILE *file, const DatafileObject &object) {
  // Four bytes per entry, the last a filler, make 1024 for 256 colours.
  WriteObjectHeader(file, object, PAL_SIZE * 4);
  for (int i = 0; i < PAL_SIZE; i++) {
    pack_putc(object.palette[i].r, file);
    pack_putc(object.palette[i].g, file);
    pack_putc(object.palette[i].b, file);
    pack_putc(0, file);
  }
}

void WriteData(PACKFILE *file, const DatafileObject &object) {
  WriteObjectHeader(file, object, static_cast<long>(object.bytes.size()));
  pack_fwrite(object.bytes.data(), static_cast<long>(object.bytes.size()), file);
}

}  // namespace

DatafileObject BitmapObject(std::string name, BitmapPtr bitmap) {
  DatafileObject object;
  object.name = std::move(name);
  object.type = DAT_BITMAP;
  object.bitmap = std::move(bitmap);
  return object;
}

DatafileObject RleSpriteObject(std::string name, BitmapPtr bitmap) {
  // The pixels stay a plain bitmap here; only the type differs, which sends them to
  // WriteRleSprite.
  DatafileObject object = BitmapObject(std::move(name), std::move(bitmap));
  object.type = DAT_RLE_SPRITE;
  return object;
}

DatafileObject PaletteObject(std::string name, const PALETTE palette) {
  DatafileObject object;
  object.name = std::move(name);
  object.type = DAT_PALETTE;
  // The parameter is really a pointer, so the size must come from the PALETTE type to copy all the
  // entries.
  std::memcpy(object.palette, palette, sizeof(PALETTE));
  return object;
}

DatafileObject DataObject(std::string name, std::string bytes) {
  DatafileObject object;
  object.name = std::move(name);
  object.type = DAT_DATA;
  object.bytes = std::move(bytes);
  return object;
}

bool WriteDatafile(const std::string &path, const std::vector<DatafileObject> &objects) {
  // F_WRITE_NOPACK puts the uncompressed-file magic in front; the datafile follows it.
  std::unique_ptr<PACKFILE, PackfileCloser> file(pack_fopen(path.c_str(), F_WRITE_NOPACK));
  if (!file) return false;
  pack_mputl(DAT_MAGIC, file.get());
  pack_mputl(static_cast<long>(objects.size()), file.get());
  for (const DatafileObject &object : objects) {
    switch (object.type) {
      case DAT_BITMAP:
        WriteBitmap(file.get(), object);
        break;
      case DAT_RLE_SPRITE:
        WriteRleSprite(file.get(), object);
        break;
      case DAT_PALETTE:
        WritePalette(file.get(), object);
        break;
      default:
        WriteData(file.get(), object);
        break;
    }
  }
  // The error state has to be read before closing, which frees the PACKFILE.
  bool written = pack_ferror(file.get()) == 0;
  // Closing flushes buffered output and can fail too, so its result counts. It comes first in the
  // condition so that it runs even after a write error, and release() keeps the deleter from
  // closing the file twice.
  return pack_fclose(file.release()) == 0 && written;
}
