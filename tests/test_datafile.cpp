// Datafile checks: a file must hold everything its headers announce, and the objects the code
// reads must have the kind, depth and size it reads them as.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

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

TEST(DatafileComplete, EveryCutOfAGoodFileIsRefused) {
  std::vector<uint8_t> bytes = SmallDatafile();
  EXPECT_TRUE(DatafileComplete(bytes.data(), bytes.size()));
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    ASSERT_FALSE(DatafileComplete(bytes.data(), cut)) << cut;
  }
}

TEST(DatafileComplete, HeadersClaimingMoreThanTheyHoldAreRefused) {
  const struct {
    const char *what;
    size_t at;
    std::vector<uint8_t> value;
  } cases[] = {
      {"wrong magic", 0, {'A', 'L', 'L', '?'}},
      {"absurd object count", 4, {0x7f, 0xff, 0xff, 0xff}},
      {"negative object count", 4, {0xff, 0xff, 0xff, 0xff}},
      {"property longer than the file", 16, {0x00, 0xff, 0xff, 0xff}},
      {"end marker as an object", 23, {0xff, 0xff, 0xff, 0xff}},
      {"sizes that disagree", 31, {0x00, 0x00, 0x00, 0x0f}},
      {"unknown depth", 35, {0x00, 0x0c}},
      {"bitmap larger than its chunk", 37, {0x01, 0x00}},
  };
  for (const auto &c : cases) {
    std::vector<uint8_t> bytes = SmallDatafile();
    std::copy(c.value.begin(), c.value.end(), bytes.begin() + long(c.at));
    EXPECT_FALSE(DatafileComplete(bytes.data(), bytes.size())) << c.what;
  }
}

// Files written through Allegro's own packfile calls, as the grabber writes them.
class DatafileFromAllegro : public HeadlessTest {
 protected:
  // A datafile of one 16-bit RLE sprite, one 8-bit RLE sprite and one 8-bit
  // bitmap, each compressed on its own when `compress` is set.
  std::vector<uint8_t> Write(bool compress) {
    std::string path = Folder() + "/objects.dat";
    PACKFILE *file = pack_fopen(path.c_str(), F_WRITE_NOPACK);
    pack_mputl(DAT_MAGIC, file);
    pack_mputl(3, file);
    WriteSprite(file, compress, 16);
    WriteSprite(file, compress, 8);
    pack_mputl(DAT_BITMAP, file);
    PACKFILE *chunk = pack_fopen_chunk(file, compress);
    pack_mputw(8, chunk);
    pack_mputw(40, chunk);
    pack_mputw(30, chunk);
    for (int i = 0; i < 40 * 30; ++i) pack_putc(i % 7, chunk);
    pack_fclose_chunk(chunk);
    pack_fclose(file);
    // What the check sees: the file after its "not packed" magic.
    std::vector<uint8_t> bytes;
    FILE *in = std::fopen(path.c_str(), "rb");
    for (int c; (c = std::fgetc(in)) != EOF;) bytes.push_back(uint8_t(c));
    std::fclose(in);
    bytes.erase(bytes.begin(), bytes.begin() + 4);
    return bytes;
  }

  // Loads the bytes with Allegro and draws every sprite: what a show does with them.
  void LoadAndDraw(const std::vector<uint8_t> &bytes) {
    std::string path = Folder() + "/loaded.dat";
    FILE *out = std::fopen(path.c_str(), "wb");
    const uint8_t notPacked[4] = {'s', 'l', 'h', '.'};
    std::fwrite(notPacked, 1, 4, out);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    set_color_conversion(COLORCONV_NONE);
    DATAFILE *loaded = LoadCheckedDatafile(path.c_str());
    ASSERT_NE(loaded, nullptr);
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
  }

 private:
  const std::string &Folder() {
    if (folder_.empty()) folder_ = EnterTemporaryFolder();
    return folder_;
  }

  std::string folder_;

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

TEST_F(DatafileFromAllegro, ObjectsCompressedOneByOneAreCheckedOnceUnpacked) {
  for (bool compress : {false, true}) {
    std::vector<uint8_t> bytes = Write(compress);
    ASSERT_TRUE(DatafileComplete(bytes.data(), bytes.size())) << compress;
    LoadAndDraw(bytes);
    // The first sprite's size fields: stored size at byte 12, unpacked size at 16.
    int32_t unpacked =
        int32_t(uint32_t(bytes[16]) << 24 | bytes[17] << 16 | bytes[18] << 8 | bytes[19]);
    EXPECT_EQ(unpacked < 0, compress);
    // A negative stored size is no mark of compression: it is damage.
    std::vector<uint8_t> negativeStored = bytes;
    negativeStored[12] = 0xff;
    EXPECT_FALSE(DatafileComplete(negativeStored.data(), negativeStored.size())) << compress;
  }
}

TEST_F(DatafileFromAllegro, EveryByteFlipInsideTheObjectsIsRefusedOrLoadsAndDrawsSafely) {
  // The two sprites come first, after the magic and the count; flips there
  // that the check lets through must still be safe to load and draw.
  for (bool compress : {false, true}) {
    std::vector<uint8_t> good = Write(compress);
    size_t spritesEnd = 8;
    for (int object = 0; object < 2; ++object) {
      spritesEnd += 12 + (good[spritesEnd + 4] << 24 | good[spritesEnd + 5] << 16 |
                          good[spritesEnd + 6] << 8 | good[spritesEnd + 7]);
    }
    int refused = 0;
    for (size_t at = 8; at < spritesEnd; ++at) {
      for (uint8_t flip : {0x01, 0x80, 0xff}) {
        std::vector<uint8_t> bytes = good;
        bytes[at] ^= flip;
        if (!DatafileComplete(bytes.data(), bytes.size())) {
          ++refused;
          continue;
        }
        LoadAndDraw(bytes);
        if (HasFatalFailure()) return;
      }
    }
    EXPECT_GT(refused, 0) << compress;
  }
}

TEST(DatafileComplete, RleRunsMustFillEachRowAndEndIt) {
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
    const char *what;
    std::vector<uint8_t> runs;
    bool accepted;
  } cases[] = {
      {"runs that fill each row", {2, 5, 6, 0xfe, 0, 0xfc, 0}, true},
      {"a row one pixel short", {2, 5, 6, 0xff, 0, 0xfc, 0}, false},
      {"a run past the width", {5, 5, 6, 7, 8, 9, 0, 0xfc, 0}, false},
      {"a run past the data", {2, 5, 6, 0xfe, 0, 0x7f, 0}, false},
      {"no end of the last row", {2, 5, 6, 0xfe, 0, 0xfc}, false},
      {"one row too few", {2, 5, 6, 0xfe, 0}, false},
  };
  for (const auto &c : cases) {
    std::vector<uint8_t> bytes = sprite(c.runs);
    EXPECT_EQ(DatafileComplete(bytes.data(), bytes.size()), c.accepted) << c.what;
  }
}

// One object of a datafile's top level, found by walking its headers.
struct ObjectSpan {
  int type;
  int depth;  // bitmaps and sprites
  size_t at, size;
};

uint32_t LongAt(const std::vector<uint8_t> &bytes, size_t at) {
  return uint32_t(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
}

std::vector<ObjectSpan> TopLevelObjects(const std::vector<uint8_t> &bytes) {
  std::vector<ObjectSpan> objects;
  size_t at = 8;
  for (uint32_t i = 0, count = LongAt(bytes, 4); i < count; ++i) {
    while (LongAt(bytes, at) == uint32_t(DAT_PROPERTY)) at += 12 + LongAt(bytes, at + 8);
    ObjectSpan object{int(LongAt(bytes, at)), 0, at + 12, LongAt(bytes, at + 4)};
    if (object.type == DAT_BITMAP || object.type == DAT_RLE_SPRITE) {
      object.depth = int16_t(bytes[object.at] << 8 | bytes[object.at + 1]);
    }
    objects.push_back(object);
    at = object.at + object.size;
  }
  return objects;
}

using ShowDatafiles = DatafileFromAllegro;

TEST_F(ShowDatafiles, SeededByteFlipsInEveryObjectKindAreRefusedOrLoadSafely) {
  for (const char *name : {"wavlor.dat", "wavlor2.dat"}) {
    std::vector<uint8_t> file;
    FILE *in = std::fopen((std::string(ASSET_DIR) + "/" + name).c_str(), "rb");
    ASSERT_NE(in, nullptr) << name;
    for (int c; (c = std::fgetc(in)) != EOF;) file.push_back(uint8_t(c));
    std::fclose(in);
    std::vector<uint8_t> good(file.begin() + 4, file.end());  // after the "not packed" magic
    ASSERT_TRUE(DatafileComplete(good.data(), good.size())) << name;
    // Ten flips in each of the first three objects of each kind and depth.
    std::map<std::pair<int, int>, int> tried;
    std::mt19937 random(7);
    int refused = 0, loaded = 0;
    for (const ObjectSpan &object : TopLevelObjects(good)) {
      if (object.size == 0 || tried[{object.type, object.depth}]++ >= 3) continue;
      for (int flip = 0; flip < 10; ++flip) {
        std::vector<uint8_t> bytes = good;
        bytes[object.at + random() % object.size] ^= uint8_t(1 + random() % 255);
        if (!DatafileComplete(bytes.data(), bytes.size())) {
          ++refused;
          continue;
        }
        LoadAndDraw(bytes);
        if (HasFatalFailure()) return;
        ++loaded;
      }
    }
    // Pixels and palette entries may take any value; headers and runs may not.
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
  DATAFILE objects[5] = {};
  objects[0] = {picture, DAT_BITMAP, 0, nullptr};
  objects[1] = {sprite, DAT_RLE_SPRITE, 0, nullptr};
  objects[2] = {palette, DAT_PALETTE, 0, nullptr};
  objects[3] = {hicolor, DAT_BITMAP, 0, nullptr};
  objects[4].type = DAT_END;
  const struct {
    ObjectRequirement need;
    std::string problem;
  } cases[] = {
      {{0, DAT_BITMAP, 8, 320, 200, 320}, ""},
      {{1, DAT_RLE_SPRITE, 8, 0, 0, 0}, ""},
      {{2, DAT_PALETTE, 0, 0, 0, 0}, ""},
      {{3, DAT_BITMAP, 16, 58, 58, 0}, ""},
      {{4, DAT_PALETTE, 0, 0, 0, 0}, "object 4 is missing (4 objects)"},
      {{2, DAT_BITMAP, 8, 0, 0, 0}, "object 2 is not a bitmap"},
      {{0, DAT_RLE_SPRITE, 8, 0, 0, 0}, "object 0 is not a RLE sprite"},
      {{3, DAT_BITMAP, 8, 0, 0, 0}, "object 3 has 16-bit pixels, not 8-bit"},
      {{0, DAT_BITMAP, 8, 875, 380, 0}, "object 0 is 320x200, smaller than 875x380"},
      {{0, DAT_BITMAP, 8, 0, 0, 450}, "object 0 is 320x200, not 450 pixels wide"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(DatafileLayoutProblem(objects, {c.need}), c.problem) << c.need.index;
  }
  objects[0].dat = wide;
  EXPECT_EQ(DatafileLayoutProblem(objects, {cases[0].need}),
            "object 0 is 330x200, not 320 pixels wide");
  destroy_rle_sprite(sprite);
  destroy_bitmap(picture);
  destroy_bitmap(wide);
  destroy_bitmap(hicolor);
}

}  // namespace
