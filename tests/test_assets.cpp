// Checks the generated assets: datafile layout, named meshes, modules, determinism.
#include <allegro.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <libopenmpt/libopenmpt.hpp>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "z3d.h"

namespace {

const std::string kAssetDir = ASSET_DIR;
const char *const kAssetFiles[] = {"wavlor.dat", "wavlor2.dat", "wavlor.xm",
                                   "wavlor2.xm", "world.asc",   "cube.asc",
                                   "patate.asc", "bizar.asc",   "bizar2.asc"};

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Both datafiles, loaded the way the programs load them: no colour conversion, 16-bit
// pixels in 5-6-5 with red on top.
class DatafileEnvironment : public ::testing::Environment {
 public:
  static inline DATAFILE *wavlor = nullptr, *wavlor2 = nullptr;

  void SetUp() override {
    ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
    set_color_conversion(COLORCONV_NONE);
    _rgb_r_shift_16 = 11;
    _rgb_g_shift_16 = 5;
    _rgb_b_shift_16 = 0;
    wavlor = load_datafile((kAssetDir + "/wavlor.dat").c_str());
    wavlor2 = load_datafile((kAssetDir + "/wavlor2.dat").c_str());
  }
  void TearDown() override {
    if (wavlor) unload_datafile(wavlor);
    if (wavlor2) unload_datafile(wavlor2);
  }
};
[[maybe_unused]] const auto *const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new DatafileEnvironment);

DATAFILE *Datafile(const std::string &file) {
  return file == "wavlor.dat" ? DatafileEnvironment::wavlor : DatafileEnvironment::wavlor2;
}

int ObjectCount(const DATAFILE *datafile) {
  int count = 0;
  while (datafile[count].type != DAT_END) count++;
  return count;
}

TEST(Datafiles, LoadWithTheirObjectCountAndUniqueNames) {
  const std::pair<const char *, int> files[] = {{"wavlor.dat", 47}, {"wavlor2.dat", 44}};
  for (const auto &[file, count] : files) {
    SCOPED_TRACE(file);
    DATAFILE *datafile = Datafile(file);
    ASSERT_NE(datafile, nullptr);
    EXPECT_EQ(ObjectCount(datafile), count);
    std::map<std::string, int> names;
    for (int i = 0; datafile[i].type != DAT_END; i++) {
      std::string name = get_datafile_property(&datafile[i], DAT_NAME);
      EXPECT_FALSE(name.empty()) << "object " << i;
      EXPECT_TRUE(names.emplace(name, i).second) << name << " at " << i << " and " << names[name];
    }
  }
}

enum class Kind { kAny, kBitmap, kRleSprite, kPalette };
constexpr int kOpen = 1 << 30;

// How an object may be drawn: opaque pictures only need content; sprites and masked
// bitmaps need both see-through pixels (0 in 8-bit, magenta in 16-bit) and visible ones.
enum class Look { kAny, kPicture, kSeeThrough };

struct Layout {
  const char *file;
  int index;
  Kind kind;
  int depth;
  int minWidth, maxWidth, minHeight, maxHeight;
  Look look;
};

void PrintTo(const Layout &layout, std::ostream *out) {
  *out << layout.file << " object " << layout.index;
}

Layout Picture(const char *file, int index, int depth, int minW, int maxW, int minH, int maxH) {
  return {file, index, Kind::kBitmap, depth, minW, maxW, minH, maxH, Look::kPicture};
}
Layout Masked(const char *file, int index, int depth, int minW, int maxW, int minH, int maxH) {
  return {file, index, Kind::kBitmap, depth, minW, maxW, minH, maxH, Look::kSeeThrough};
}
Layout Sprite(const char *file, int index, int depth, int minW, int maxW, int minH, int maxH,
              Look look = Look::kSeeThrough) {
  return {file, index, Kind::kRleSprite, depth, minW, maxW, minH, maxH, look};
}
Layout Palette(const char *file, int index) {
  return {file, index, Kind::kPalette, 0, 0, 0, 0, 0, Look::kAny};
}
Layout Free(const char *file, int index) {
  return {file, index, Kind::kAny, 0, 0, 0, 0, 0, Look::kAny};
}

std::vector<Layout> WavlorLayout() {
  const char *f = "wavlor.dat";
  std::vector<Layout> rows = {
      Picture(f, 0, 8, 320, 320, 200, 200),  // tunnel offset image, then a plasma target
      // Background of the pulse cube: its own deform map, read to column 874 and row 379.
      Picture(f, 3, 8, 875, kOpen, 380, kOpen),
      Sprite(f, 4, 8, 320, 320, 200, 200),
      Picture(f, 5, 8, 358, 358, 363, 363),  // end picture, rows back to back
      Sprite(f, 11, 8, 320, 320, 200, 200),
      Sprite(f, 16, 8, 640, 640, 480, 480, Look::kPicture),  // credits background
      Picture(f, 17, 8, 128, 128, 128, kOpen),               // texture, rows back to back
      Free(f, 18),
      // Polygon textures wrap by masking, so the object texture is exactly 256x256.
      Picture(f, 19, 8, 256, 256, 256, 256),
      Picture(f, 20, 8, 256, kOpen, 256, kOpen),
      Picture(f, 36, 8, 450, 450, 328, kOpen),  // plasma source: 450-byte rows, 200 + 128
      Picture(f, 37, 8, 358, 358, 363, 363),
      Picture(f, 38, 8, 128, 128, 128, kOpen),
  };
  for (int i : {1, 2, 8, 12, 15, 22, 40})
    rows.push_back(Sprite(f, i, 8, 1, 640, 1, 480));  // credits
  for (int i : {6, 7, 9, 10, 13, 14, 21, 33, 34, 35, 39, 41}) {
    rows.push_back(Sprite(f, i, 8, 320, 320, 200, 200));  // overlays drawn at (0, 0)
  }
  for (int i = 23; i <= 32; i++) rows.push_back(Sprite(f, i, 8, 1, 93, 1, 200));  // at (227, 0)
  for (int i = 42; i <= 46; i++) rows.push_back(Palette(f, i));
  return rows;
}

std::vector<Layout> Wavlor2Layout() {
  const char *f = "wavlor2.dat";
  std::vector<Layout> rows = {
      Picture(f, 6, 8, 640, 640, 480, 480),
      Picture(f, 9, 8, 320, 320, 200, 200),
      Sprite(f, 10, 8, 1, 320, 1, 200),
      Sprite(f, 12, 16, 320, 320, 200, 200),  // full-screen overlay
      Masked(f, 13, 8, 1, 256, 1, 256),       // blob added into a 256x256 light bitmap
      Picture(f, 18, 16, 320, 320, 200, 200),
      Sprite(f, 19, 16, 1, 320, 1, 200),
      Sprite(f, 20, 16, 1, 320, 1, 200),
      Sprite(f, 21, 8, 1, 320, 1, 200),
      Picture(f, 22, 8, 256, 256, 256, 256),  // tunnel texture read as 65536 bytes
      Sprite(f, 23, 16, 1, 320, 1, 200),
      // Plasma source (450-byte rows, 328 rows) and deform map (read down to row 319).
      Picture(f, 25, 8, 450, 450, 328, kOpen),
      // Deformed picture: read to column 694 (440 + the largest shift of 255) and row 319.
      Picture(f, 26, 8, 695, kOpen, 320, kOpen),
      Masked(f, 27, 16, 64, 64, 64, 64),  // emblem, drawn rotated with its mask
      Picture(f, 28, 8, 320, 320, 200, 200),
      Sprite(f, 29, 8, 1, 640, 1, kOpen),
      Sprite(f, 30, 8, 1, 640, 1, kOpen),
      Sprite(f, 31, 8, 1, 256, 1, 256),
      Sprite(f, 32, 8, 1, 320, 1, 200),
      Picture(f, 33, 8, 320, 320, 200, 200),  // relief, also added into a light layer
      Picture(f, 34, 8, 320, 320, 200, 200),
      Picture(f, 35, 8, 320, 320, 200, 200),
  };
  for (int i : {0, 1, 2, 3, 4, 5, 17, 36, 40}) rows.push_back(Free(f, i));
  for (int i : {7, 8, 11, 24}) rows.push_back(Masked(f, i, 16, 1, 320, 1, 200));  // titles
  for (int i : {14, 15, 16}) rows.push_back(Picture(f, i, 16, 58, 58, 58, 58));   // lights
  for (int i : {37, 38, 39, 41, 42, 43}) rows.push_back(Palette(f, i));
  return rows;
}

std::vector<Layout> AllLayouts() {
  std::vector<Layout> rows = WavlorLayout(), second = Wavlor2Layout();
  rows.insert(rows.end(), second.begin(), second.end());
  return rows;
}

// Every object of both datafiles has exactly one row in the tables above.
TEST(Datafiles, LayoutTablesCoverEveryObject) {
  std::map<std::string, std::vector<int>> seen;
  for (const Layout &row : AllLayouts()) seen[row.file].push_back(row.index);
  for (auto &[file, indexes] : seen) {
    ASSERT_NE(Datafile(file), nullptr);
    std::vector<int> expected(ObjectCount(Datafile(file)));
    for (int i = 0; i < int(expected.size()); i++) expected[i] = i;
    std::sort(indexes.begin(), indexes.end());
    EXPECT_EQ(indexes, expected) << file;
  }
}

// Draws the sprite over two backgrounds: pixels that differ between them show the sprite,
// pixels that follow the background are see-through.
std::pair<int, int> SpritePixels(RLE_SPRITE *sprite) {
  BITMAP *first = create_bitmap_ex(sprite->color_depth, sprite->w, sprite->h);
  BITMAP *second = create_bitmap_ex(sprite->color_depth, sprite->w, sprite->h);
  clear_to_color(first, 1);
  clear_to_color(second, 2);
  draw_rle_sprite(first, sprite, 0, 0);
  draw_rle_sprite(second, sprite, 0, 0);
  int visible = 0, seeThrough = 0;
  for (int y = 0; y < sprite->h; y++) {
    for (int x = 0; x < sprite->w; x++) {
      (getpixel(first, x, y) == getpixel(second, x, y) ? visible : seeThrough)++;
    }
  }
  destroy_bitmap(first);
  destroy_bitmap(second);
  return {visible, seeThrough};
}

class DatafileLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(DatafileLayout, ObjectHasItsKindDepthSizeAndContent) {
  const Layout &expected = GetParam();
  DATAFILE *datafile = Datafile(expected.file);
  ASSERT_NE(datafile, nullptr);
  ASSERT_LT(expected.index, ObjectCount(datafile));
  const DATAFILE &object = datafile[expected.index];
  ASSERT_NE(object.dat, nullptr);
  int width = 0, height = 0, depth = 0;
  switch (expected.kind) {
    case Kind::kAny:
      return;
    case Kind::kPalette: {
      ASSERT_EQ(object.type, DAT_PALETTE);
      EXPECT_EQ(object.size, int(sizeof(PALETTE)));
      auto *palette = static_cast<const RGB *>(object.dat);
      std::map<int, int> colours;
      for (int i = 0; i < PAL_SIZE; i++) {
        EXPECT_LE(std::max({palette[i].r, palette[i].g, palette[i].b}), 63) << "entry " << i;
        colours[palette[i].r << 12 | palette[i].g << 6 | palette[i].b]++;
      }
      EXPECT_GE(colours.size(), 64u) << "a ramp, not a handful of colours";
      return;
    }
    case Kind::kBitmap: {
      ASSERT_EQ(object.type, DAT_BITMAP);
      auto *bitmap = static_cast<BITMAP *>(object.dat);
      width = bitmap->w, height = bitmap->h, depth = bitmap_color_depth(bitmap);
      std::map<int, int> values;
      for (int y = 0; y < bitmap->h; y++) {
        for (int x = 0; x < bitmap->w; x++) values[getpixel(bitmap, x, y)]++;
      }
      EXPECT_GE(values.size(), 2u) << "blank picture";
      if (expected.look == Look::kSeeThrough) {
        EXPECT_GT(values[bitmap_mask_color(bitmap)], 0) << "no see-through pixels";
      }
      break;
    }
    case Kind::kRleSprite: {
      ASSERT_EQ(object.type, DAT_RLE_SPRITE);
      auto *sprite = static_cast<RLE_SPRITE *>(object.dat);
      width = sprite->w, height = sprite->h, depth = sprite->color_depth;
      auto [visible, seeThrough] = SpritePixels(sprite);
      EXPECT_GT(visible, 0) << "nothing to see";
      if (expected.look == Look::kSeeThrough) {
        EXPECT_GT(seeThrough, 0) << "no see-through pixels";
      }
      break;
    }
  }
  EXPECT_EQ(depth, expected.depth);
  EXPECT_GE(width, expected.minWidth);
  EXPECT_LE(width, expected.maxWidth);
  EXPECT_GE(height, expected.minHeight);
  EXPECT_LE(height, expected.maxHeight);
}

INSTANTIATE_TEST_SUITE_P(Assets, DatafileLayout, ::testing::ValuesIn(AllLayouts()),
                         [](const ::testing::TestParamInfo<Layout> &info) {
                           std::string file = info.param.file;
                           return file.substr(0, file.find('.')) + "_" +
                                  std::to_string(info.param.index);
                         });

// The light sprites are added onto the picture: a border that is not black would show
// as a square around each light.
TEST(Datafiles, LightSpritesAreBlackAtTheBorderAndBrightInTheMiddle) {
  DATAFILE *datafile = Datafile("wavlor2.dat");
  ASSERT_NE(datafile, nullptr);
  for (int index : {14, 15, 16}) {
    SCOPED_TRACE(index);
    auto *light = static_cast<BITMAP *>(datafile[index].dat);
    ASSERT_EQ(datafile[index].type, DAT_BITMAP);
    for (int k = 0; k < light->w; k++) {
      EXPECT_EQ(getpixel(light, k, 0), 0);
      EXPECT_EQ(getpixel(light, k, light->h - 1), 0);
      EXPECT_EQ(getpixel(light, 0, k), 0);
      EXPECT_EQ(getpixel(light, light->w - 1, k), 0);
    }
    EXPECT_NE(getpixel(light, light->w / 2, light->h / 2), 0);
  }
}

// ---- The art, where the effects that read it constrain it ----

BITMAP *Bitmap(const char *file, int index) {
  DATAFILE *datafile = Datafile(file);
  return datafile && datafile[index].type == DAT_BITMAP ? static_cast<BITMAP *>(datafile[index].dat)
                                                        : nullptr;
}

const RGB *PaletteOf(const char *file, int index) {
  DATAFILE *datafile = Datafile(file);
  return datafile && datafile[index].type == DAT_PALETTE
             ? static_cast<const RGB *>(datafile[index].dat)
             : nullptr;
}

// An 8-bit sprite drawn onto a cleared bitmap of its size: 0 where it is see-through.
BITMAP *SpriteCanvas(const char *file, int index) {
  DATAFILE *datafile = Datafile(file);
  if (!datafile || datafile[index].type != DAT_RLE_SPRITE) return nullptr;
  auto *sprite = static_cast<RLE_SPRITE *>(datafile[index].dat);
  BITMAP *canvas = create_bitmap_ex(sprite->color_depth, sprite->w, sprite->h);
  clear_bitmap(canvas);
  draw_rle_sprite(canvas, sprite, 0, 0);
  return canvas;
}

// The tunnels' angle lookups read every other texture row (and, in the swapped tables, every
// other column), stepping by one as a tunnel turns: a 1-texel line shows on every other frame
// only, a 35 Hz strobe. So rows and columns come in identical pairs, and the texture's wrap
// seams are no sharper than its inside.
TEST(Art, TunnelTexturesHaveNoDetailFinerThanTwoTexelsAndTile) {
  const std::pair<const char *, int> textures[] = {{"wavlor.dat", 20}, {"wavlor2.dat", 22}};
  for (const auto &[file, index] : textures) {
    SCOPED_TRACE(file);
    BITMAP *texture = Bitmap(file, index);
    ASSERT_NE(texture, nullptr);
    int rowPairsDiffering = 0, columnPairsDiffering = 0;
    double inside = 0, seam = 0;
    for (int a = 0; a < 256; a++) {
      for (int b = 0; b < 256; b += 2) {
        rowPairsDiffering += texture->line[b][a] != texture->line[b + 1][a];
        columnPairsDiffering += texture->line[a][b] != texture->line[a][b + 1];
      }
      for (int b = 1; b < 255; b += 2) {
        inside += std::abs(texture->line[b][a] - texture->line[b + 1][a]) +
                  std::abs(texture->line[a][b] - texture->line[a][b + 1]);
      }
      seam += std::abs(texture->line[255][a] - texture->line[0][a]) +
              std::abs(texture->line[a][255] - texture->line[a][0]);
    }
    EXPECT_EQ(rowPairsDiffering, 0);
    EXPECT_EQ(columnPairsDiffering, 0);
    inside /= 127;  // per block boundary, like the one seam
    EXPECT_LE(seam, 2 * inside + 256) << "the wrap shows as a seam";
  }
}

// Perceived brightness of a palette entry, in 6-bit units weighted 3:6:1.
int Brightness(const RGB &c) {
  return 3 * c.r + 6 * c.g + c.b;
}

// Colour maps add within 0..127 (and 0..255) and multiply by a light level: each half of every
// palette has to be a ramp from dark to bright, or the effects turn into noise and hard edges.
TEST(WavlorArt, EveryPaletteHalfIsARampFromBlackUpwards) {
  for (int index = 42; index <= 46; index++) {
    SCOPED_TRACE(index);
    const RGB *palette = PaletteOf("wavlor.dat", index);
    ASSERT_NE(palette, nullptr);
    for (int first : {0, 128}) {
      EXPECT_LE(Brightness(palette[first]), 60) << "half from " << first << " starts bright";
      EXPECT_GE(Brightness(palette[first + 127]), 400) << "half from " << first << " ends dark";
      // Channels moving against each other may round one step down, invisibly.
      for (int i = first + 1; i < first + 128; i++) {
        EXPECT_GE(Brightness(palette[i]), Brightness(palette[i - 1]) - 2) << i;
      }
    }
  }
}

// The shade tables darken every colour towards black below level 128 and lighten it towards
// white above: a palette climbing from black to white in one hue keeps every level readable,
// and the sum table adds nothing where the wobble's object layer holds 0. (Palette 43 colours
// only the panels' plasma, whose values nothing adds to: its veins of flame are not a ramp.)
TEST(Wavlor2Art, PalettesClimbFromBlackToWhite) {
  for (int index : {37, 38, 39, 41, 42}) {
    SCOPED_TRACE(index);
    const RGB *palette = PaletteOf("wavlor2.dat", index);
    ASSERT_NE(palette, nullptr);
    EXPECT_LE(Brightness(palette[0]), 20);
    EXPECT_GE(Brightness(palette[255]), 560);
    for (int i = 1; i < 256; i++)
      EXPECT_GE(Brightness(palette[i]), Brightness(palette[i - 1]) - 2) << i;
  }
  const RGB &empty = PaletteOf("wavlor2.dat", 41)[0];
  EXPECT_EQ(empty.r + empty.g + empty.b, 0)
      << "the object's palette adds colour where it is absent";
  // The large picture's relief is four times the blue of its colours: blue has to climb with
  // the index over the entries the picture uses, or the relief is not the picture's shape.
  const RGB *picture = PaletteOf("wavlor2.dat", 37);
  BITMAP *large = Bitmap("wavlor2.dat", 6);
  ASSERT_TRUE(picture && large);
  int top = 0;
  for (int y = 0; y < large->h; y++) {
    for (int x = 0; x < large->w; x++) top = std::max<int>(top, large->line[y][x]);
  }
  for (int i = 1; i <= top; i++) EXPECT_GE(picture[i].b, picture[i - 1].b) << i;
  EXPECT_GE(picture[top].b - picture[0].b, 40);
}

// Light added over the large picture (the dot cloud's trails, the bump blobs) should stay a
// colour until it saturates: every entry the picture uses keeps one channel low, so its shade
// table reaches near-white (every channel above 240) only in the top few levels.
TEST(Wavlor2Art, LargePictureKeepsItsColourUnderAddedLight) {
  const RGB *picture = PaletteOf("wavlor2.dat", 37);
  BITMAP *large = Bitmap("wavlor2.dat", 6);
  ASSERT_TRUE(picture && large);
  std::vector<bool> used(256);
  for (int y = 0; y < large->h; y++) {
    for (int x = 0; x < large->w; x++) used[large->line[y][x]] = true;
  }
  for (int i = 0; i < 256; i++) {
    if (!used[i]) continue;
    const RGB &c = picture[i];
    int lowest = 4 * std::min({c.r, c.g, c.b});
    // Level 128 + m shows a channel C as C + m (256 - C) / 128.
    int whiteFrom = 128;
    while (whiteFrom < 256 && lowest + (whiteFrom - 128) * (256 - lowest) / 128 <= 240) whiteFrom++;
    EXPECT_GE(whiteFrom, 240) << "entry " << i << " turns white from light level " << whiteFrom;
  }
}

struct ValueRange {
  const char *file;
  int index, low, high;
  const char *why;
};

TEST(Art, PicturesStayInTheRangesTheirEffectsAssume) {
  const ValueRange ranges[] = {
      {"wavlor.dat", 3, 0, 127, "background under translucent objects, added within 0..127"},
      {"wavlor.dat", 19, 0, 127, "title background under translucent titles"},
      {"wavlor.dat", 36, 0, 127, "plasma picture multiplied by the light layer"},
      // The offset image adds 128 less a fog of at most 32; the texture starts at 40, so
      // no texel wraps into the other ramp.
      {"wavlor.dat", 0, 96, 128, "tunnel offset"},
      {"wavlor.dat", 20, 40, 127, "tunnel texture"},
      // Moved up by 128 in the scene: 0 would become colour 128, 128 the transparent 0.
      {"wavlor.dat", 17, 1, 127, "vertex-plasma texture"},
      {"wavlor.dat", 38, 1, 255, "dissolve map (texels at 0 never return)"},
      // The finale adds half a copy of the texture and half the sliding picture onto it.
      {"wavlor2.dat", 22, 1, 170, "texture, with room for half a copy on top"},
      {"wavlor2.dat", 33, 0, 127, "height picture, half of it added onto the lit tunnel"},
      {"wavlor2.dat", 28, 128, 255, "flash of the light layer, never darker than the colours"},
      // The object's colours add onto it: its rings keep dark, its letters short of white.
      {"wavlor2.dat", 26, 0, 240, "wobble picture under the object's colours"},
      {"wavlor2.dat", 25, 60, 116, "deform shifts and the plasma's span of palette 43"},
  };
  for (const ValueRange &range : ranges) {
    SCOPED_TRACE(std::string(range.file) + ": " + range.why);
    BITMAP *bitmap = Bitmap(range.file, range.index);
    ASSERT_NE(bitmap, nullptr) << range.index;
    int low = 255, high = 0;
    for (int y = 0; y < bitmap->h; y++) {
      for (int x = 0; x < bitmap->w; x++) {
        low = std::min<int>(low, bitmap->line[y][x]);
        high = std::max<int>(high, bitmap->line[y][x]);
      }
    }
    EXPECT_GE(low, range.low);
    EXPECT_LE(high, range.high);
    EXPECT_GT(high - low, (range.high - range.low) / 4) << "hardly any range used";
  }
}

// Mean absolute difference between horizontal neighbours, and the range of values.
struct Smoothness {
  double step;
  int low, high;
};

Smoothness Measure(
    BITMAP *map, const std::function<int(int)> &value = [](int v) { return v; }) {
  double step = 0;
  int low = 1 << 20, high = -1;
  for (int y = 0; y < map->h; y++) {
    for (int x = 0; x < map->w; x++) {
      int v = value(map->line[y][x]);
      if (x + 1 < map->w) step += std::abs(value(map->line[y][x + 1]) - v);
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  return {step / (map->h * (map->w - 1)), low, high};
}

// Dissolves and threshold reveals show a shape: neighbouring map values are close (a
// gradient, dithered), not salt noise, and the map spans most of the levels so the reveal takes
// its whole time.
TEST(Art, ThresholdMapsAreGradients) {
  const std::pair<const char *, int> maps[] = {
      {"wavlor.dat", 37}, {"wavlor.dat", 38}, {"wavlor2.dat", 34}, {"wavlor2.dat", 35}};
  for (const auto &[file, index] : maps) {
    SCOPED_TRACE(std::string(file) + " " + std::to_string(index));
    BITMAP *map = Bitmap(file, index);
    ASSERT_NE(map, nullptr);
    Smoothness m = Measure(map);
    EXPECT_LT(m.step, 6.0);
    EXPECT_GT(m.high - m.low, 160);
  }
}

// The wobble shifts its picture sideways by the deform map's values: where they drop by more
// than one from a pixel to its right-hand neighbour, the picture folds back on itself and smears,
// and where they change by more than one from row to row, letters tear apart. The bump pass
// reads slopes of the large picture's relief (the blue of its colours): steps of a few levels
// light it, noise would scatter the light. Both still need structure: a range of values.
TEST(Wavlor2Art, DeformMapAndReliefBendSmoothly) {
  BITMAP *deform = Bitmap("wavlor2.dat", 25);
  ASSERT_NE(deform, nullptr);
  int folds = 0, tears = 0;
  for (int y = 0; y < deform->h; y++) {
    for (int x = 0; x < deform->w; x++) {
      int d = deform->line[y][x];
      if (x + 1 < deform->w && deform->line[y][x + 1] < d - 1) folds++;
      if (y + 1 < deform->h && std::abs(deform->line[y + 1][x] - d) > 1) tears++;
    }
  }
  EXPECT_EQ(folds, 0);
  EXPECT_EQ(tears, 0);
  Smoothness shifts = Measure(deform);
  EXPECT_GT(shifts.high - shifts.low, 32);

  BITMAP *picture = Bitmap("wavlor2.dat", 6);
  const RGB *palette = PaletteOf("wavlor2.dat", 37);
  ASSERT_TRUE(picture && palette);
  Smoothness relief = Measure(picture, [&](int index) { return 4 * palette[index].b; });
  EXPECT_LT(relief.step, 8.0);
  // At least two fifths of the heights a 6-bit blue can give (0..252): a palette whose blue
  // stays put would leave the picture flat.
  EXPECT_GT(relief.high - relief.low, 100);
}

// The blob adds half its value into a light bitmap: a cone from its tip down to 0 at its rim,
// with nothing outside the rim, so no edge of the 64x64 square ever shows in the light. Its tip
// stays near 150, so one blob lifts the light to about 200 and only overlapping blobs saturate;
// and it slopes everywhere, so the relief's offsets land on other levels even at its top.
TEST(Wavlor2Art, BlobIsAConeThatFadesToNothingAtItsRim) {
  BITMAP *blob = Bitmap("wavlor2.dat", 13);
  ASSERT_NE(blob, nullptr);
  double cx = (blob->w - 1) / 2.0, cy = (blob->h - 1) / 2.0, rim = std::min(cx, cy);
  int tip = getpixel(blob, blob->w / 2, blob->h / 2);
  EXPECT_GE(tip, 120);
  EXPECT_LE(tip, 160);
  EXPECT_LT(getpixel(blob, blob->w / 2 + 4, blob->h / 2), tip - 10) << "a plateau at the top";
  for (int y = 0; y < blob->h; y++) {
    for (int x = 0; x < blob->w; x++) {
      double r = std::hypot(x - cx, y - cy);
      if (r >= rim) {
        EXPECT_EQ(getpixel(blob, x, y), 0) << x << "," << y;
      }
      // Along a ray outwards the cone never rises again (a dither step aside).
      if (x > cx && x + 1 < blob->w) {
        EXPECT_LE(getpixel(blob, x + 1, y), getpixel(blob, x, y) + 1) << x << "," << y;
      }
    }
  }
}

// The closing scroller draws both tall pictures from the same row, the greetings wobbling up to
// 8 pixels behind the credits: their lines must keep to rows of their own, and both must have
// left the top of the screen when the scroll ends, 1580 rows later.
TEST(Wavlor2Art, ClosingPicturesTakeTurnsAndLeaveBeforeTheScrollEnds) {
  BITMAP *credits = SpriteCanvas("wavlor2.dat", 29);
  BITMAP *greetings = SpriteCanvas("wavlor2.dat", 30);
  ASSERT_TRUE(credits && greetings);
  auto rowsUsed = [](BITMAP *b) {
    std::vector<bool> used(b->h);
    for (int y = 0; y < b->h; y++) {
      for (int x = 0; x < b->w; x++) used[y] = used[y] || b->line[y][x];
    }
    return used;
  };
  std::vector<bool> first = rowsUsed(credits), second = rowsUsed(greetings);
  int shared = 0;
  for (int y = 0; y < int(first.size()); y++) {
    for (int dy = -8; dy <= 8; dy++) {
      int z = y + dy;
      shared += first[y] && z >= 0 && z < int(second.size()) && second[z];
    }
  }
  EXPECT_EQ(shared, 0) << "credits and greetings overlap";
  EXPECT_GT(std::count(first.begin(), first.end(), true), 100);
  EXPECT_GT(std::count(second.begin(), second.end(), true), 100);
  for (BITMAP *b : {credits, greetings}) {
    EXPECT_LE(480 - 1580 + b->h + 8, 0) << "still on screen when the scroll ends";
    EXPECT_LE(b->w, 640 - 192 - 8) << "runs off the right edge";
  }
  destroy_bitmap(credits);
  destroy_bitmap(greetings);
}

// The four titles are drawn whole, one in each quarter of the screen.
TEST(Wavlor2Art, TitlesFitTheirPlaces) {
  const std::array<int, 3> titles[] = {{7, 10, 10}, {8, 190, 10}, {11, 0, 120}, {24, 160, 120}};
  for (const auto &[index, x, y] : titles) {
    SCOPED_TRACE(index);
    BITMAP *title = Bitmap("wavlor2.dat", index);
    ASSERT_NE(title, nullptr);
    EXPECT_LE(x + title->w, 320);
    EXPECT_LE(y + title->h, 200);
  }
}

struct MeshSource {
  const char *path;   // a file, or a datafile object as "wavlor2.dat#name"
  Z3DVariant reader;  // the program that reads it, with its header spelling and file access
  // Every vertex stays this close to the object's origin, so the whole object is drawn at
  // its nearest placement (a face that reaches in front of depth 5 is dropped).
  int maxRadius;
};

const MeshSource kMeshes[] = {
    {"world.asc", Z3DVariant::wavlor, 95},
    {"cube.asc", Z3DVariant::wavlor, 145},
    {"patate.asc", Z3DVariant::wavlor, 150},
    {"bizar.asc", Z3DVariant::wavlor, 95},
    {"bizar2.asc", Z3DVariant::wavlor, 95},
    {"wavlor2.dat#ASCtrois", Z3DVariant::wavlor2, 150},
    {"wavlor2.dat#ASCcity", Z3DVariant::wavlor2, 95},
    {"wavlor2.dat#ASCsalle", Z3DVariant::wavlor2, 95},
    {"wavlor2.dat#ASCbrastel", Z3DVariant::wavlor2, 150},
    {"wavlor2.dat#ASCautre", Z3DVariant::wavlor2, 150},
};

TEST(Meshes, ReadAsClosedOutwardFacingTriangleMeshes) {
  for (const MeshSource &source : kMeshes) {
    SCOPED_TRACE(source.path);
    // The engine's own loader, as the reading program runs it; a malformed
    // mesh would end the test with the loader's message.
    Z3DSelectVariant(source.reader);
    Z3DObject object;
    Z3DInitObject(&object);
    ASSERT_EQ(Z3DLoadObjectASC((kAssetDir + "/" + source.path).c_str(), &object), 1);
    struct LoadedMesh {
      std::vector<std::array<double, 3>> vertices;
      std::vector<std::array<int, 3>> faces;
    } mesh;
    for (int i = 0; i < object.vertexCount; ++i) {
      const V3D &v = object.vertices[i];
      mesh.vertices.push_back({fixtof(v.x), fixtof(v.y), fixtof(v.z)});
    }
    for (int i = 0; i < object.faceCount; ++i) {
      mesh.faces.push_back({object.faces[i].va, object.faces[i].vb, object.faces[i].vc});
    }
    Z3DDeleteObject(&object);
    EXPECT_GE(mesh.faces.size(), 12u);
    EXPECT_LE(mesh.faces.size(), 400u);
    double radius = 0;
    for (const auto &v : mesh.vertices) {
      radius = std::max(radius, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
    }
    EXPECT_LE(radius, source.maxRadius);
    // Closed and consistently wound: every edge is walked once each way. A positive
    // volume then means the windings face outwards, which the back-face test relies on.
    std::map<std::pair<int, int>, int> edges;
    double volume = 0;
    int n = int(mesh.vertices.size());
    for (const auto &f : mesh.faces) {
      ASSERT_TRUE(f[0] >= 0 && f[0] < n && f[1] >= 0 && f[1] < n && f[2] >= 0 && f[2] < n);
      ASSERT_TRUE(f[0] != f[1] && f[1] != f[2] && f[0] != f[2]);
      for (int k = 0; k < 3; k++) edges[{f[k], f[(k + 1) % 3]}]++;
      const auto &a = mesh.vertices[f[0]], &b = mesh.vertices[f[1]], &c = mesh.vertices[f[2]];
      volume += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                a[2] * (b[0] * c[1] - b[1] * c[0]);
    }
    for (const auto &[edge, count] : edges) {
      EXPECT_EQ(count, 1) << edge.first << "->" << edge.second;
      EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << edge.first << "->" << edge.second;
    }
    EXPECT_GT(volume, 0);
  }
}

int RunCommand(const std::string &command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Datafiles, AllegroDatToolListsEveryObject) {
  if (access("/usr/bin/dat", X_OK) != 0) GTEST_SKIP() << "/usr/bin/dat is not installed";
  const std::pair<const char *, int> files[] = {{"wavlor.dat", 47}, {"wavlor2.dat", 44}};
  for (const auto &[file, count] : files) {
    SCOPED_TRACE(file);
    FILE *listing = popen(("/usr/bin/dat -l " + kAssetDir + "/" + file + " 2>&1").c_str(), "r");
    ASSERT_NE(listing, nullptr);
    int listed = 0;
    char line[256];
    while (std::fgets(line, sizeof line, listing)) listed += std::strncmp(line, "- ", 2) == 0;
    int status = pclose(listing);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(listed, count);
  }
}

uint16_t Word(const std::string &bytes, size_t at) {
  return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

double RenderedLoudness(openmpt::module &module, int order) {
  module.set_position_order_row(order, 0);
  std::vector<float> audio(44100 * 2);
  audio.resize(module.read(44100, audio.size(), audio.data()));
  double sum = 0;
  for (float sample : audio) sum += double(sample) * sample;
  return audio.empty() ? 0 : std::sqrt(sum / audio.size());
}

struct ModuleCase {
  const char *file;
  int orders, restart;
  std::vector<int> ordersHeard;  // the start, the programs' last cues, wavlor2's end scroll
};

TEST(Modules, LoadAsFastTrackerModulesThatSoundWhereTheShowsNeedThem) {
  // wavlor ends with a short order 32 that takes the show past 0x2000; wavlor2 continues
  // from its closing theme, order 36, after its last order. (The song tests check that each
  // order has the rows its cues name.)
  const ModuleCase cases[] = {{"wavlor.xm", 33, 0, {0, 31}}, {"wavlor2.xm", 37, 36, {0, 35, 36}}};
  for (const ModuleCase &c : cases) {
    SCOPED_TRACE(c.file);
    std::string bytes = ReadFile(kAssetDir + "/" + c.file);
    ASSERT_GT(bytes.size(), 336u);
    EXPECT_EQ(bytes.substr(0, 17), "Extended Module: ");
    EXPECT_EQ(Word(bytes, 58), 0x0104);  // version
    EXPECT_EQ(Word(bytes, 60), 276);     // header size
    EXPECT_EQ(Word(bytes, 66), c.restart);
    EXPECT_EQ(Word(bytes, 74) & 1, 1);  // linear frequencies

    std::ostringstream log;
    openmpt::module module(std::vector<char>(bytes.begin(), bytes.end()), log);
    EXPECT_EQ(log.str(), "") << "loader complaints";
    EXPECT_EQ(module.get_metadata("type"), "xm");
    EXPECT_GE(module.get_num_channels(), 8);
    ASSERT_EQ(module.get_num_orders(), c.orders);
    for (int order : c.ordersHeard) EXPECT_GT(RenderedLoudness(module, order), 0.02) << order;
  }
}

std::string MakeTempDir() {
  std::string pattern = ::testing::TempDir() + "assetsXXXXXX";
  return mkdtemp(pattern.data()) ? pattern : "";
}

TEST(Generator, WritesByteIdenticalFilesOnEveryRun) {
  std::string first = MakeTempDir(), second = MakeTempDir();
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  ASSERT_EQ(RunCommand(std::string(MAKE_ASSETS) + " " + first), 0);
  ASSERT_EQ(RunCommand(std::string(MAKE_ASSETS) + " " + second), 0);
  for (const char *file : kAssetFiles) {
    SCOPED_TRACE(file);
    std::string bytes = ReadFile(first + "/" + file);
    EXPECT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == ReadFile(second + "/" + file));
    EXPECT_TRUE(bytes == ReadFile(kAssetDir + "/" + file)) << "build output differs";
  }
  RunCommand("rm -rf " + first + " " + second);
}

TEST(Generator, FailsWithoutAWritableOutputFolder) {
  EXPECT_NE(RunCommand(std::string(MAKE_ASSETS) + " 2>/dev/null"), 0);
  EXPECT_NE(RunCommand(std::string(MAKE_ASSETS) + " /nonexistent/folder 2>/dev/null"), 0);
}

}  // namespace
