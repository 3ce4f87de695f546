// wavlor2's dot cloud, object grid and panels scenes headless: the fading trails, the grid's
// cross, the lightning, the skip key's pause and which scene honours ESC.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "wavlor2_fixture.h"

namespace {

class SecondHalfScenes : public Wavlor2Scenes {
 protected:
  void TearDown() override {
    // The datafile gets its objects back first; then the stand-ins can go.
    Wavlor2Scenes::TearDown();
    for (RLE_SPRITE *sprite : sprites_) destroy_rle_sprite(sprite);
    for (BITMAP *bitmap : bitmaps_) destroy_bitmap(bitmap);
  }

  // A full-screen 16-bit RLE sprite that draws nothing.
  RLE_SPRITE *EmptySprite16() {
    BITMAP *picture = create_bitmap_ex(16, 320, 200);
    clear_to_color(picture, bitmap_mask_color(picture));
    RLE_SPRITE *sprite = get_rle_sprite(picture);
    destroy_bitmap(picture);
    sprites_.push_back(sprite);
    return sprite;
  }

  BITMAP *Black16(int width, int height) {
    BITMAP *bitmap = create_bitmap_ex(16, width, height);
    clear_bitmap(bitmap);
    bitmaps_.push_back(bitmap);
    return bitmap;
  }

 private:
  std::vector<RLE_SPRITE *> sprites_;
  std::vector<BITMAP *> bitmaps_;
};

// Fills a 16-bit lookup with a stand-in for the length of a test, such as one whose entry is
// the light level itself, so that the buffer shows a scene's light layer.
class LookupStandIn {
 public:
  LookupStandIn(ColorLookup &table, const std::function<uint16_t(int level, int colour)> &entry)
      : table_(table), saved_(table, table + 65536) {
    for (int level = 0; level < 256; ++level) {
      for (int colour = 0; colour < 256; ++colour)
        table[level * 256 + colour] = entry(level, colour);
    }
  }
  ~LookupStandIn() { std::copy(saved_.begin(), saved_.end(), table_); }

 private:
  ColorLookup &table_;
  std::vector<uint16_t> saved_;
};

int Pixel(int x, int y) {
  return reinterpret_cast<const uint16_t *>(buffer->line[y])[x];
}

// What one pass left in the buffer, read when it is presented, with the music position the
// pass drew at.
template <typename T>
struct Pass {
  int position;
  T seen;
};

// The dot cloud and the panels present at the top of a pass, so a presentation shows the pass
// before; the object grid presents at the bottom, showing the pass itself. Without a pause
// each pass presents on a tick of its own and the clock stands still while it draws.
template <typename T>
std::vector<Pass<T>> RecordPasses(void (*scene)(), bool presentsFirst,
                                  const std::function<T()> &read) {
  std::vector<Pass<T>> passes;
  int position = presentsFirst ? -1 : MusicPosition();
  SetFrameSink([&](int) {
    if (position >= 0) passes.push_back({position, read()});
    position = MusicPosition();
  });
  scene();
  SetFrameSink(nullptr);
  return passes;
}

struct LevelRange {
  int low, high;
};

LevelRange BufferRange() {
  LevelRange range{65535, 0};
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      range.low = std::min(range.low, Pixel(x, y));
      range.high = std::max(range.high, Pixel(x, y));
    }
  }
  return range;
}

// A flash stand-in sets the whole dot layer to one value on rows 2 and 3 of every 4 in
// order 15; the pass after a flash shows that value faded once, under whatever glow it adds.
TEST_F(SecondHalfScenes, DotTrailsLoseASixthEachFrameButNeverSinkBelow64) {
  LookupStandIn levels(shadeLookup37, [](int level, int) { return uint16_t(level); });
  struct Case {
    int flash, faded;
  };
  const Case cases[] = {{70, 64}, {77, 64}, {78, 65}, {255, 212}};
  for (const Case &c : cases) {
    ReplaceObject(10, SolidSprite(320, 200, c.flash));
    UseDisplay(0);
    PlayFrom(0xf20);
    Keys("ESC:pos=0xf40-");
    auto passes = RecordPasses<LevelRange>(PartDotCloud, true, BufferRange);
    int fadedPasses = 0;
    for (size_t i = 1; i < passes.size(); ++i) {
      const Pass<LevelRange> &pass = passes[i];
      if (pass.position & 2) {
        EXPECT_EQ(pass.seen.low, c.flash) << std::hex << pass.position;
        EXPECT_EQ(pass.seen.high, c.flash) << std::hex << pass.position;
      } else if (passes[i - 1].position & 2) {
        EXPECT_EQ(pass.seen.low, c.faded) << c.flash << " at " << std::hex << pass.position;
        EXPECT_GT(pass.seen.high, c.faded) << "no glow at " << std::hex << pass.position;
        ++fadedPasses;
      }
    }
    EXPECT_GE(fadedPasses, 6) << c.flash;
  }
}

// Sixteen at a time by arithmetic and one at a time through the table give the same bytes: every
// level, in rows of whole and part blocks, in a sub-bitmap whose parent's border stays as it was.
TEST(DotTrails, FadeMatchesThePlainFormByteForByte) {
  for (int width : {1, 15, 16, 17, 320}) {
    SCOPED_TRACE(width);
    BITMAP *parents[2], *layers[2];
    for (int i = 0; i < 2; ++i) {
      parents[i] = create_bitmap_ex(8, width + 6, 256 + 4);
      for (int y = 0; y < parents[i]->h; ++y) {
        for (int x = 0; x < parents[i]->w; ++x) parents[i]->line[y][x] = uint8_t(x * 7 + y);
      }
      layers[i] = create_sub_bitmap(parents[i], 3, 2, width, 256);
    }
    FadeTrailsByPixel(layers[0]);
    FadeTrails(layers[1]);
    for (int y = 0; y < parents[0]->h; ++y) {
      ASSERT_EQ(std::memcmp(parents[0]->line[y], parents[1]->line[y], parents[0]->w), 0)
          << "row " << y;
    }
    for (int i = 0; i < 2; ++i) {
      destroy_bitmap(layers[i]);
      destroy_bitmap(parents[i]);
    }
  }
}

// With the light levels shown directly, a cell stamped by a pass has the view's frame at its
// corner: 192 added by an eighth over 128. Cells stamped before have faded from it.
TEST_F(SecondHalfScenes, GridCrossMovesWithTheMusicRow) {
  LookupStandIn levels(shadeLookup42, [](int level, int) { return uint16_t(level); });
  ReplaceObject(19, EmptySprite16());
  UseDisplay(0);
  PlayFrom(0x1300);
  using Cells = std::array<bool, 16>;
  auto passes = RecordPasses<Cells>(PartObjectGrid, false, [] {
    Cells stamped;
    for (int r = 0; r < 4; ++r) {
      for (int j = 0; j < 4; ++j) stamped[r * 4 + j] = Pixel(80 * j, 50 * r) == 128 + 192 / 8;
    }
    return stamped;
  });
  std::set<int> crosses;
  for (const Pass<Cells> &pass : passes) {
    // The reveal runs about 128 ticks; give its picture a few frames more to fade.
    if (pass.position < 0x1318) continue;
    int k = pass.position / 4 % 4;
    Cells cross;
    for (int r = 0; r < 4; ++r) {
      for (int j = 0; j < 4; ++j) cross[r * 4 + j] = r == k || j == k;
    }
    EXPECT_EQ(pass.seen, cross) << std::hex << pass.position;
    crosses.insert(k);
  }
  EXPECT_EQ(crosses.size(), 4u);
  EXPECT_EQ(MusicPosition(), 0x1400);
}

// Everything but the bolts drawn black: the layers through an all-black lookup, an empty
// overlay, black emblems and a black light sprite.
TEST_F(SecondHalfScenes, LightningBeginsWithoutABoltAndOddRowsNeverCarryOne) {
  LookupStandIn black(shadeLookup43, [](int, int) { return uint16_t(0); });
  ReplaceObject(12, EmptySprite16());
  ReplaceObject(27, Black16(64, 64));
  ReplaceObject(14, Black16(58, 58));
  UseDisplay(0);
  PlayFrom(0x14f8);
  // Pauses the scene from 0x1520 to its end.
  Keys("F1:pos=0x1520-0x19ff");
  auto passes = RecordPasses<int>(PartPanels, true, [] {
    int lit = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) lit += Pixel(x, y) != 0;
    }
    return lit;
  });
  bool first = true;
  int withBolts = 0, lightningPasses = 0;
  for (const Pass<int> &pass : passes) {
    if (pass.position >= 0x1520) break;
    if (pass.position < 0x1500) {
      EXPECT_EQ(pass.seen, 0) << "before the lightning, at " << std::hex << pass.position;
      continue;
    }
    ++lightningPasses;
    if (first) {
      EXPECT_EQ(pass.seen, 0) << "first lightning pass, at " << std::hex << pass.position;
    }
    if (pass.position & 1) {
      EXPECT_EQ(pass.seen, 0) << "odd row " << std::hex << pass.position;
    }
    withBolts += pass.seen > 0;
    first = false;
  }
  EXPECT_GT(lightningPasses, 100);
  EXPECT_GT(withBolts, 10);
  EXPECT_EQ(MusicPosition(), 0x1a00);
}

struct SceneCase {
  const char *name;
  void (*scene)();
  int end;  // the position just past the scene's last
};

// Row 48 of the scene's last order (patterns have 64 rows).
int LateStart(const SceneCase &c) {
  return c.end - 0x100 + 0x30;
}

const SceneCase kScenes[] = {
    {"dot cloud", PartDotCloud, 0x1100},
    {"object grid", PartObjectGrid, 0x1400},
    {"panels", PartPanels, 0x1a00},
};

TEST_F(SecondHalfScenes, SkipKeyHeldAtTheTopEndsTheSceneWithoutAFrame) {
  Keys("F1:tick=0-");
  for (const SceneCase &c : kScenes) {
    UseDisplay(0);
    PlayFrom(LateStart(c));
    int before = RetraceCount();
    c.scene();
    EXPECT_EQ(RetraceCount(), before) << c.name;
  }
}

TEST_F(SecondHalfScenes, SkipKeyMidScenePausesThePictureUntilReleased) {
  for (const SceneCase &c : kScenes) {
    UseDisplay(0);
    PlayFrom(LateStart(c));
    int hold = RetraceCount() + 30, release = hold + 70;
    Keys("F1:tick=" + std::to_string(hold) + "-" + std::to_string(release));
    // VBLframe at every tick: it moves only when a frame is presented.
    std::map<int, int> latched;
    SetFrameSink([&](int tick) { latched[tick] = VBLframe; });
    c.scene();
    SetFrameSink(nullptr);
    EXPECT_EQ(latched[hold] - latched[hold - 20], 20) << c.name;
    EXPECT_EQ(latched[release], latched[hold + 1]) << c.name;
    // Released, the scene goes on to its own end.
    EXPECT_GT(latched.rbegin()->second, release) << c.name;
    EXPECT_EQ(MusicPosition(), c.end) << c.name;
  }
}

TEST_F(SecondHalfScenes, OnlyTheDotCloudEndsOnEscape) {
  Keys("ESC:tick=0-");
  for (const SceneCase &c : kScenes) {
    UseDisplay(0);
    PlayFrom(LateStart(c) + 8);
    int before = RetraceCount();
    c.scene();
    if (c.scene == PartDotCloud) {
      EXPECT_EQ(RetraceCount() - before, 1) << c.name;
    } else {
      EXPECT_EQ(MusicPosition(), c.end) << c.name;
    }
  }
}

}  // namespace
