// Datafile checks: a file must hold everything its headers announce, and the objects the code
// reads must have the kind, depth and size it reads them as.
#include <gtest/gtest.h>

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
