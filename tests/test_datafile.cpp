// Datafile checks: a file is followed as Allegro's loader reads it, so that every file the check
// passes loads and draws safely and every other is refused, naming the object that is wrong; the
// objects the code reads must have the kind, depth and size it reads them as.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "datafile_bytes.h"
#include "datafile_check.h"
#include "headless_fixture.h"

namespace {

void PutLong(std::vector<uint8_t> &bytes, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(value >> shift));
}

void PutWord(std::vector<uint8_t> &bytes, uint16_t value) {
  bytes.push_back(uint8_t(value >> 8));
  bytes.push_back(uint8_t(value));
}

// An unpacked datafile: a named 4x2 8-bit bitmap and a palette. The bitmap's
// type is at byte 23, its two sizes at 27 and 31, depth, width and height at 35, 37, 39.
std::vector<uint8_t> SmallDatafile() {
  std::vector<uint8_t> bytes;
  PutLong(bytes, DAT_MAGIC);
  PutLong(bytes, 2);
  PutLong(bytes, DAT_PROPERTY);
  PutLong(bytes, DAT_NAME);
  PutLong(bytes, 3);
  bytes.insert(bytes.end(), {'P', 'I', 'C'});
  PutLong(bytes, DAT_BITMAP);
  PutLong(bytes, 6 + 8);
  PutLong(bytes, 6 + 8);
  PutWord(bytes, 8);
  PutWord(bytes, 4);
  PutWord(bytes, 2);
  for (int i = 0; i < 8; ++i) bytes.push_back(uint8_t(i));
  PutLong(bytes, DAT_PALETTE);
  PutLong(bytes, 1024);
  PutLong(bytes, 1024);
  bytes.insert(bytes.end(), 1024, 7);
  return bytes;
}

std::string Problem(const std::vector<uint8_t> &bytes) {
  return DatafileProblem(bytes.data(), bytes.size());
}

TEST(DatafileProblem, EveryCutOfAGoodFileIsRefusedNamingWhereItEnds) {
  std::vector<uint8_t> bytes = SmallDatafile();
  EXPECT_EQ(Problem(bytes), "");
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    std::string problem = DatafileProblem(bytes.data(), cut);
    ASSERT_NE(problem, "") << cut;
    // Past the object count, every refusal names the object the file ends in.
    if (cut >= 8) {
      EXPECT_EQ(problem.rfind(cut < 49 ? "object 0" : "object 1", 0), 0u) << cut << ": " << problem;
    }
  }
}

TEST(DatafileProblem, HeadersClaimingWhatTheLoaderCannotReadAreRefusedNamingTheObject) {
  const struct {
    const char *what;
    size_t at;
    std::vector<uint8_t> value;
    const char *problem;
  } cases[] = {
      {"wrong magic", 0, {'A', 'L', 'L', '?'}, "is not an Allegro datafile"},
      {"absurd object count", 4, {0x7f, 0xff, 0xff, 0xff}, "object 2: the file ends before it"},
      {"negative object count", 4, {0xff, 0xff, 0xff, 0xff}, "announces -1 objects"},
      {"property longer than the file",
       16,
       {0x00, 0xff, 0xff, 0xff},
       "object 0 has a property of 16777215 bytes, with 1065 left in the file"},
      {"negative property size",
       16,
       {0xff, 0xff, 0xff, 0xfd},
       "object 0 has a property of -3 bytes, with 1065 left in the file"},
      {"end marker as an object",
       23,
       {0xff, 0xff, 0xff, 0xff},
       "object 0 (PIC) has the end marker as its type, which nothing loads"},
      {"a type whose loader is not followed",
       23,
       {'F', 'O', 'N', 'T'},
       "object 0 (PIC) is a FONT object, which the shows never read"},
      {"stored size that disagrees",
       27,
       {0x00, 0x00, 0x00, 0x0f},
       "object 0 (PIC) is stored as 15 bytes, but its data takes 14"},
      {"unpacked size past the file",
       31,
       {0x00, 0x01, 0x00, 0x00},
       "object 0 (PIC) holds 65536 bytes, with 1050 left in the file"},
      {"unknown depth",
       35,
       {0x00, 0x0c},
       "object 0 (PIC) is a bitmap of depth 12, which Allegro's loader does not read"},
      {"bitmap larger than its contents",
       37,
       {0x01, 0x00},
       "object 0 (PIC) holds 8 bytes of pixels; a 256x2 bitmap of depth 8 needs 512"},
      {"palette past the file",
       57,
       {0x00, 0x00, 0x04, 0x01},
       "object 1 holds 1025 bytes, with 1024 left in the file"},
  };
  for (const auto &c : cases) {
    std::vector<uint8_t> bytes = SmallDatafile();
    std::copy(c.value.begin(), c.value.end(), bytes.begin() + long(c.at));
    EXPECT_EQ(Problem(bytes), c.problem) << c.what;
  }
}

TEST(DatafileProblem, NamesLongerThanAllegroReadsAreRefused) {
  std::vector<uint8_t> bytes;
  PutLong(bytes, DAT_MAGIC);
  PutLong(bytes, 1);
  PutLong(bytes, DAT_PROPERTY);
  PutLong(bytes, DAT_NAME);
  PutLong(bytes, 512);
  bytes.insert(bytes.end(), 512, 'N');
  PutLong(bytes, DAT_DATA);
  PutLong(bytes, 1);
  PutLong(bytes, 1);
  bytes.push_back(0);
  EXPECT_EQ(Problem(bytes), "object 0 has a name of 512 bytes, longer than Allegro reads (511)");
  // A name of 511 bytes is read whole, and names the object in messages.
  PutLongAt(bytes, 16, 511);
  bytes.erase(bytes.begin() + 20);
  EXPECT_EQ(Problem(bytes), "");
  PutLongAt(bytes, 539, 2);
  EXPECT_EQ(Problem(bytes).substr(0, 16), "object 0 (NNNNNN");
}

TEST(DatafileProblem, RleRunsMustFillEachRowAndEndIt) {
  // One 8-bit RLE sprite of 4x2: rows "2 solid, skip 2" and "skip 4".
  auto sprite = [](std::vector<uint8_t> runs) {
    std::vector<uint8_t> bytes;
    PutLong(bytes, DAT_MAGIC);
    PutLong(bytes, 1);
    PutLong(bytes, DAT_RLE_SPRITE);
    PutLong(bytes, uint32_t(10 + runs.size()));
    PutLong(bytes, uint32_t(10 + runs.size()));
    PutWord(bytes, 8);
    PutWord(bytes, 4);
    PutWord(bytes, 2);
    PutLong(bytes, uint32_t(runs.size()));
    bytes.insert(bytes.end(), runs.begin(), runs.end());
    return bytes;
  };
  const struct {
    std::vector<uint8_t> runs;
    const char *problem;
  } cases[] = {
      {{2, 5, 6, 0xfe, 0, 0xfc, 0}, ""},
      {{2, 5, 6, 0xff, 0, 0xfc, 0}, "object 0 has runs covering 3 of its 4 pixels in row 0"},
      {{5, 5, 6, 7, 8, 9, 0, 0xfc, 0}, "object 0 has runs past its width of 4 in row 0"},
      {{2, 5, 6, 0xfe, 0, 0x7f, 0}, "object 0 has runs that end in row 1"},
      {{2, 5, 6, 0xfe, 0, 0xf0, 0}, "object 0 has runs past its width of 4 in row 1"},
      {{2, 5, 6, 0xfe, 0, 0x03, 1}, "object 0 has runs that end in row 1"},
      {{2, 5, 6, 0xfe, 0, 0xfc}, "object 0 has runs that end in row 1"},
      {{2, 5, 6, 0xfe, 0}, "object 0 has runs that end in row 1"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(Problem(sprite(c.runs)), c.problem);
  }
}

// Files written through Allegro's own packfile calls, as its grabber and dat tool write them.
class DatafileFromAllegro : public HeadlessTest {
 protected:
  // A datafile of one 16-bit RLE sprite, one 8-bit RLE sprite, one 8-bit bitmap and a nested
  // datafile holding a named bitmap and a palette, each compressed on its own when `compress`
  // is set.
  std::vector<uint8_t> Write(bool compress) {
    std::string path = Folder() + "/objects.dat";
    PACKFILE *file = pack_fopen(path.c_str(), F_WRITE_NOPACK);
    pack_mputl(DAT_MAGIC, file);
    pack_mputl(4, file);
    WriteSprite(file, compress, 16);
    WriteSprite(file, compress, 8);
    WriteBitmap(file, compress, 40, 30);
    WriteName(file, "GROUP");
    pack_mputl(DAT_FILE, file);
    PACKFILE *group = pack_fopen_chunk(file, FALSE);
    pack_mputl(2, group);
    WriteName(group, "INNER");
    WriteBitmap(group, compress, 20, 10);
    pack_mputl(DAT_PALETTE, group);
    PACKFILE *palette = pack_fopen_chunk(group, compress);
    for (int i = 0; i < PAL_SIZE * 4; ++i) pack_putc(i % 64, palette);
    pack_fclose_chunk(palette);
    pack_fclose_chunk(group);
    pack_fclose(file);
    return ReadBytes(path);
  }

  // Loads the bytes with Allegro when the check lets them through, and draws every sprite: what
  // a show does with them. False when the check refused them.
  bool LoadAndDraw(const std::vector<uint8_t> &bytes) {
    std::string path = Folder() + "/loaded.dat";
    WriteBytes(path, bytes);
    set_color_conversion(COLORCONV_NONE);
    std::string problem;
    DATAFILE *loaded = LoadCheckedDatafile(path.c_str(), {}, &problem);
    if (!loaded) {
      EXPECT_NE(problem, "");
      return false;
    }
    for (int depth : {8, 16}) {
      BITMAP *target = create_bitmap_ex(depth, 64, 64);
      for (DATAFILE *object = loaded; object->type != DAT_END; ++object) {
        auto *sprite = static_cast<RLE_SPRITE *>(object->dat);
        if (object->type == DAT_RLE_SPRITE && sprite->color_depth == depth) {
          draw_rle_sprite(target, sprite, 3, -2);
        }
      }
      destroy_bitmap(target);
    }
    unload_datafile(loaded);
    return true;
  }

  const std::string &Folder() {
    if (folder_.empty()) folder_ = EnterTemporaryFolder();
    return folder_;
  }

 private:
  std::string folder_;

  void WriteName(PACKFILE *file, const char *name) {
    pack_mputl(DAT_PROPERTY, file);
    pack_mputl(DAT_NAME, file);
    pack_mputl(long(std::strlen(name)), file);
    pack_fwrite(name, long(std::strlen(name)), file);
  }

  void WriteBitmap(PACKFILE *file, bool compress, int width, int height) {
    pack_mputl(DAT_BITMAP, file);
    PACKFILE *chunk = pack_fopen_chunk(file, compress);
    pack_mputw(8, chunk);
    pack_mputw(width, chunk);
    pack_mputw(height, chunk);
    for (int i = 0; i < width * height; ++i) pack_putc(i % 7, chunk);
    pack_fclose_chunk(chunk);
  }

  void WriteSprite(PACKFILE *file, bool compress, int depth) {
    BITMAP *picture = create_bitmap_ex(depth, 24, 10);
    clear_to_color(picture, bitmap_mask_color(picture));
    circlefill(picture, 12, 5, 6, depth == 8 ? 9 : makecol16(200, 40, 90));
    putpixel(picture, 23, 9, depth == 8 ? 3 : makecol16(10, 250, 10));
    RLE_SPRITE *sprite = get_rle_sprite(picture);
    pack_mputl(DAT_RLE_SPRITE, file);
    PACKFILE *chunk = pack_fopen_chunk(file, compress);
    pack_mputw(depth, chunk);
    pack_mputw(sprite->w, chunk);
    pack_mputw(sprite->h, chunk);
    pack_mputl(sprite->size, chunk);
    if (depth == 8) {
      pack_fwrite(sprite->dat, sprite->size, chunk);
    } else {
      auto *words = reinterpret_cast<const uint16_t *>(sprite->dat);
      for (int i = 0; i < sprite->size / 2; ++i) pack_iputw(words[i], chunk);
    }
    pack_fclose_chunk(chunk);
    destroy_rle_sprite(sprite);
    destroy_bitmap(picture);
  }
};

TEST_F(DatafileFromAllegro, ObjectsCompressedOneByOneAndNestedDatafilesLoadWithTheirNames) {
  for (bool compress : {false, true}) {
    std::vector<uint8_t> bytes = Write(compress);
    std::string path = Folder() + "/good.dat";
    WriteBytes(path, bytes);
    std::string problem;
    DATAFILE *loaded = LoadCheckedDatafile(path.c_str(), {}, &problem);
    ASSERT_NE(loaded, nullptr) << problem;
    ASSERT_EQ(loaded[3].type, DAT_FILE);
    auto *group = static_cast<DATAFILE *>(loaded[3].dat);
    EXPECT_STREQ(get_datafile_property(&group[0], DAT_NAME), "INNER");
    EXPECT_EQ(static_cast<BITMAP *>(group[0].dat)->w, 20);
    EXPECT_EQ(group[1].size, PAL_SIZE * 4);
    unload_datafile(loaded);
    // The first sprite's unpacked size is negative exactly when it is compressed.
    EXPECT_EQ(int32_t(LongAt(bytes, 4 + 16)) < 0, compress);
  }
}

TEST_F(DatafileFromAllegro, ACompressedObjectEndsWhereItsUnpackingEndsWhateverItsStoredSize) {
  std::vector<uint8_t> good = Write(true);
  std::vector<ObjectSpan> objects = TopLevelObjects(good);
  // A stored size one too large: the loader would read the next header one byte early.
  std::vector<uint8_t> bytes = good;
  PutLongAt(bytes, objects[1].sizesAt, uint32_t(objects[1].size + 1));
  EXPECT_EQ(Problem({bytes.begin() + 4, bytes.end()}),
            "object 1 is stored as " + std::to_string(objects[1].size + 1) +
                " bytes, but its data takes " + std::to_string(objects[1].size));
  // An uncompressed object whose unpacked size is turned negative is unpacked by the loader.
  std::vector<uint8_t> plain = Write(false);
  objects = TopLevelObjects(plain);
  for (size_t i = 0; i < objects.size(); ++i) {
    bytes = plain;
    PutLongAt(bytes, objects[i].sizesAt + 4, uint32_t(-int32_t(objects[i].size)));
    std::string problem = Problem({bytes.begin() + 4, bytes.end()});
    EXPECT_EQ(problem.rfind("object " + std::to_string(i), 0), 0u) << problem;
  }
}

TEST_F(DatafileFromAllegro, EveryByteFlipIsRefusedNamingAnObjectOrLoadsAndDrawsSafely) {
  for (bool compress : {false, true}) {
    std::vector<uint8_t> good = Write(compress);
    int refused = 0, loaded = 0;
    // Past the packfile magic, the datafile magic and the object count.
    for (size_t at = 12; at < good.size(); ++at) {
      for (uint8_t flip : {0x01, 0xff}) {
        std::vector<uint8_t> bytes = good;
        bytes[at] ^= flip;
        std::string problem = Problem({bytes.begin() + 4, bytes.end()});
        if (!problem.empty()) {
          ++refused;
          ASSERT_EQ(problem.rfind("object ", 0), 0u) << at << ": " << problem;
          continue;
        }
        ASSERT_TRUE(LoadAndDraw(bytes)) << at;
        ++loaded;
      }
    }
    EXPECT_GT(refused, 0) << compress;
    EXPECT_GT(loaded, 0) << compress;
  }
}

using ShowDatafiles = DatafileFromAllegro;

// Seeded flips in each show's datafile as written, compressed object by object with Allegro's
// dat tool, and with object sizes turned negative: whatever the check lets through loads.
TEST_F(ShowDatafiles, DamagedCopiesAreRefusedNamingTheObjectOrLoadSafely) {
  for (const char *name : {"wavlor.dat", "wavlor2.dat"}) {
    std::vector<uint8_t> plain = ReadBytes(std::string(ASSET_DIR) + "/" + name);
    ASSERT_EQ(Problem({plain.begin() + 4, plain.end()}), "") << name;
    std::string compressedPath = Folder() + "/compressed.dat";
    WriteBytes(compressedPath, plain);
    ASSERT_EQ(
        std::system(
            (std::string(ALLEGRO_DAT) + " -c1 -n0 " + compressedPath + " >/dev/null").c_str()),
        0);
    std::vector<uint8_t> compressed = ReadBytes(compressedPath);
    ASSERT_EQ(Problem({compressed.begin() + 4, compressed.end()}), "") << name;
    ASSERT_TRUE(LoadAndDraw(compressed)) << name;

    std::vector<std::vector<uint8_t>> damaged;
    std::mt19937 random(21);
    for (int i = 0; i < 60; ++i) {
      std::vector<uint8_t> bytes = compressed;
      bytes[12 + random() % (bytes.size() - 12)] ^= uint8_t(1 + random() % 255);
      damaged.push_back(bytes);
    }
    for (const ObjectSpan &object : TopLevelObjects(plain)) {
      std::vector<uint8_t> bytes = plain;
      PutLongAt(bytes, object.sizesAt + 4, uint32_t(-int32_t(object.size)));
      damaged.push_back(bytes);
    }
    int refused = 0, loaded = 0;
    for (const std::vector<uint8_t> &bytes : damaged) {
      std::string problem = Problem({bytes.begin() + 4, bytes.end()});
      if (problem.empty()) {
        ASSERT_TRUE(LoadAndDraw(bytes)) << name;
        ++loaded;
        continue;
      }
      ++refused;
      EXPECT_EQ(problem.rfind("object ", 0), 0u) << name << ": " << problem;
    }
    // Pixels may take any value; headers, sizes and the compressed stream's structure may not.
    EXPECT_GT(refused, 0) << name;
    EXPECT_GT(loaded, 0) << name;
  }
}

using DatafileLayout = HeadlessTest;

TEST_F(DatafileLayout, NamesTheFirstObjectThatIsNotWhatTheCodeReads) {
  BITMAP *picture = create_bitmap_ex(8, 320, 200), *wide = create_bitmap_ex(8, 330, 200);
  BITMAP *hicolor = create_bitmap_ex(16, 320, 200);
  RLE_SPRITE *sprite = get_rle_sprite(picture);
  PALETTE palette = {};
  char bytes[768] = {};
  DATAFILE_PROPERTY name[2] = {{const_cast<char *>("LARGE"), DAT_NAME}, {nullptr, DAT_END}};
  DATAFILE objects[6] = {};
  objects[0] = {picture, DAT_BITMAP, 0, name};
  objects[1] = {sprite, DAT_RLE_SPRITE, 0, nullptr};
  objects[2] = {palette, DAT_PALETTE, sizeof palette, nullptr};
  objects[3] = {hicolor, DAT_BITMAP, 0, nullptr};
  objects[4] = {bytes, DAT_PALETTE, sizeof bytes, nullptr};
  objects[5].type = DAT_END;
  const struct {
    ObjectRequirement need;
    std::string problem;
  } cases[] = {
      {{0, DAT_BITMAP, 8, 320, 200, 320}, ""},
      {{1, DAT_RLE_SPRITE, 8, 0, 0, 0}, ""},
      {{2, DAT_PALETTE, 0, 0, 0, 0}, ""},
      {{3, DAT_BITMAP, 16, 58, 58, 0}, ""},
      {{5, DAT_PALETTE, 0, 0, 0, 0}, "object 5 is missing (5 objects)"},
      {{2, DAT_BITMAP, 8, 0, 0, 0}, "object 2 is a palette, not a bitmap"},
      {{0, DAT_RLE_SPRITE, 8, 0, 0, 0}, "object 0 (LARGE) is a bitmap, not a RLE sprite"},
      {{3, DAT_BITMAP, 8, 0, 0, 0}, "object 3 has 16-bit pixels, not 8-bit"},
      {{0, DAT_BITMAP, 8, 875, 380, 0}, "object 0 (LARGE) is 320x200, smaller than 875x380"},
      {{0, DAT_BITMAP, 8, 0, 0, 450}, "object 0 (LARGE) is 320x200, not 450 pixels wide"},
      {{4, DAT_PALETTE, 0, 0, 0, 0}, "object 4 holds 768 bytes, less than a palette's 1024"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(DatafileLayoutProblem(objects, {c.need}), c.problem) << c.need.index;
  }
  objects[0].dat = wide;
  EXPECT_EQ(DatafileLayoutProblem(objects, {cases[0].need}),
            "object 0 (LARGE) is 330x200, not 320 pixels wide");
  destroy_rle_sprite(sprite);
  destroy_bitmap(picture);
  destroy_bitmap(wide);
  destroy_bitmap(hicolor);
}

}  // namespace
