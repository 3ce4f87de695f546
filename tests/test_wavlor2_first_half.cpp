// wavlor2's first four scenes headless: the lights, the sparks and their pool, the tunnel flight
// and the bump blobs; where they end, the keys they honour, their cues and their framing.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <set>
#include <vector>

#include "sparks.h"
#include "wavlor2_fixture.h"

namespace {

// True when every pixel of a 16-bit bitmap in the rectangle is `colour`.
bool Covers(BITMAP *bitmap, int x0, int y0, int x1, int y1, int colour) {
  for (int y = y0; y <= y1; ++y) {
    const uint16_t *row = reinterpret_cast<const uint16_t *>(bitmap->line[y]);
    for (int x = x0; x <= x1; ++x) {
      if (row[x] != colour) return false;
    }
  }
  return true;
}

bool AllWhite(BITMAP *bitmap) {
  return Covers(bitmap, 0, 0, bitmap->w - 1, bitmap->h - 1, 0xffff);
}

// What one pass drew, looked at on the next retrace tick: the music position the pass ran at
// and what `look` made of it. A pass draws at the position of the tick it began on, and the
// next tick comes while the next pass presents, or while this one does if it presents last.
struct Pass {
  int position;
  int seen;
};

std::vector<Pass> RecordPasses(void (*scene)(), const std::function<int()> &look) {
  std::vector<Pass> passes;
  int position = -1;
  SetFrameSink([&](int) {
    if (position >= 0) passes.push_back({position, look()});
    position = MusicPosition();
  });
  scene();
  SetFrameSink(nullptr);
  return passes;
}

// ---- Lights -------------------------------------------------------------------------------------

TEST_F(Wavlor2Scenes, LightPositionsCircleTheCentreWithTheShadowMirrored) {
  struct Case {
    int angle, radius;
    int expected[4];  // light x, light y, shadow x, shadow y
  };
  const Case cases[] = {
      {0, 100, {230, 70, -100, 0}},
      // Angles turn clockwise on the screen: a quarter turn puts the light above the centre.
      {64, 100, {130, -30, 0, 100}},
      {32, 50, {165, 35, -35, 35}},
      {0, 0, {130, 70, 0, 0}},
      // The clock keeps counting: an angle many turns on is the same angle.
      {64 + 256 * 400, 100, {130, -30, 0, 100}},
      {-192, 100, {130, -30, 0, 100}},
  };
  for (const Case &c : cases) {
    int record[4];
    CalcLightPos(record, c.angle, c.radius);
    EXPECT_EQ(std::vector<int>(record, record + 4), std::vector<int>(c.expected, c.expected + 4))
        << "angle " << c.angle << " radius " << c.radius;
  }
}

// The lights end only in a frame at 0x400 exactly: held F1 reads 0xffff and does not end them,
// and after a late start they wait for the looping song to come round to 0x400.
TEST_F(Wavlor2Scenes, LightsEndOnlyInAFrameAtPosition0x400) {
  UseDisplay(0);
  PlayFrom(0x338);
  PartLights();
  EXPECT_EQ(MusicPosition(), 0x400);

  Keys("F1:pos=0x338-0x410 ESC:pos=0x420-");
  PlayFrom(0x338);
  PartLights();
  EXPECT_EQ(MusicPosition(), 0x420) << "ended by ESC, not by passing 0x400 under F1";

  // Started past 0x400, the scene runs on until the song comes back to order 4: stand in for
  // the loop by moving the player back to order 3.
  Keys("");
  PlayFrom(0x410);
  bool movedBack = false;
  SetFrameSink([&](int) {
    if (!movedBack && MusicPosition() >= 0x420) {
      mi.order.store(3);
      movedBack = true;
    }
  });
  PartLights();
  SetFrameSink(nullptr);
  EXPECT_TRUE(movedBack);
  EXPECT_EQ(MusicPosition(), 0x400);
}

TEST_F(Wavlor2Scenes, LightsShowAWhiteFrameOnlyAfterAFrameOnRow0x33f) {
  UseDisplay(0);
  PlayFrom(0x330);
  std::vector<Pass> passes = RecordPasses(PartLights, [] { return AllWhite(buffer); });
  ASSERT_GT(passes.size(), 100u);
  int onRow = 0, white = 0;
  for (size_t i = 1; i < passes.size(); ++i) {
    bool after0x33f = passes[i - 1].position == 0x33f;
    EXPECT_EQ(passes[i].seen == 1, after0x33f) << std::hex << passes[i].position;
    onRow += after0x33f;
    white += passes[i].seen;
  }
  EXPECT_GE(onRow, 2);
  EXPECT_EQ(white, onRow);
}

// ---- Keys ---------------------------------------------------------------------------------------

struct SceneCase {
  const char *name;
  void (*scene)();
  int start;
  int end;  // where the scene ends when no key is held
  bool honoursEscape;
};

// Starts stay off the blobs' beat rows (0xc00 + 20 k), so that no run leaves the beat latch set.
const SceneCase kScenes[] = {
    {"lights", PartLights, 0x338, 0x400, true},
    {"sparks", PartSparks, 0x700, 0x710, false},
    {"tunnel flight", PartTunnelFlight, 0xa38, 0xb00, false},
    {"bump blobs", PartBumpBlobs, 0xd3e, 0xe00, true},
};

TEST_F(Wavlor2Scenes, EscapeEndsTheLightsAndTheBlobsAfterOnePassAndNothingElse) {
  Keys("ESC:tick=0-");
  for (const SceneCase &c : kScenes) {
    UseDisplay(0);
    PlayFrom(c.start);
    int before = RetraceCount();
    c.scene();
    if (c.honoursEscape) {
      EXPECT_LE(RetraceCount() - before, 1) << c.name;
    } else {
      EXPECT_EQ(MusicPosition(), c.end) << c.name;
    }
  }
}

// With F1 held the sparks end after one frame, the tunnel flight after one frame of each phase
// (each phase begins with a bare wait) and the blobs, which test first, draw nothing.
TEST_F(Wavlor2Scenes, F1EndsTheSparksTheTunnelFlightAndTheBlobsAtOnce) {
  const std::pair<const SceneCase *, int> cases[] = {
      {&kScenes[1], 1}, {&kScenes[2], 4}, {&kScenes[3], 0}};
  Keys("F1:tick=0-");
  for (auto [c, ticks] : cases) {
    UseDisplay(0);
    PlayFrom(c->start);
    int before = RetraceCount();
    c->scene();
    EXPECT_EQ(RetraceCount() - before, ticks) << c->name;
  }
}

// ---- Spark pool ---------------------------------------------------------------------------------

class SparkPool : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch = create_bitmap_ex(16, 320, 200);
    clear_bitmap(scratch);
    savedTicks = VBLticks;
    // Sparks left by earlier tests fade out at once.
    VBLticks = 43;
    DrawSparks(scratch, scratch);
    ASSERT_EQ(SparkPoolFirstLive(), SparkPoolNextFree());
    clear_bitmap(scratch);
    // Sparks add their full light whatever drawing mode a scene left, such as the tunnel
    // flight's translucent object.
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    set_trans_blender(0, 0, 0, 64);
  }
  void TearDown() override {
    VBLticks = savedTicks;
    destroy_bitmap(scratch);
  }

  BITMAP *scratch = nullptr;
  int savedTicks = 0;
};

TEST_F(SparkPool, ASparkFallsFasterAndFasterFadesAndRetiresAfter43Ticks) {
  VBLticks = 0;
  SpawnSparks(100, 50, 255, 0, 0);
  ASSERT_EQ(SparkPoolNextFree() - SparkPoolFirstLive(), 1) << "one spark per light at 0 ticks";
  const int64_t serial = SparkPoolFirstLive();
  const Spark &spark = SparkRecord(serial);
  ASSERT_GE(spark.x, 100);
  ASSERT_LE(spark.x, 109);
  const double startRow = spark.y;
  ASSERT_GE(startRow, 50);
  ASSERT_LE(startRow, 59);

  // A frame of no ticks neither fades nor moves it; it lights its centre fully and its four
  // neighbours with a third of its colour.
  DrawSparks(scratch, scratch);
  EXPECT_EQ(spark.red, 255);
  EXPECT_EQ(spark.y, startRow);
  int x = spark.x, y = int(spark.y);
  EXPECT_EQ(ChannelsOf(getpixel(scratch, x, y)).r, 31);
  for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, -1}, {0, 1}}) {
    Rgb565 neighbour = ChannelsOf(getpixel(scratch, x + dx, y + dy));
    EXPECT_EQ(neighbour.r, 85 >> 3);
    EXPECT_EQ(neighbour.g + neighbour.b, 0);
  }

  VBLticks = 1;
  double previousRow = spark.y, previousStep = 0;
  for (int tick = 1; tick <= 42; ++tick) {
    DrawSparks(scratch, scratch);
    EXPECT_EQ(spark.red, 255 - 6 * tick);
    double step = spark.y - previousRow;
    if (tick > 2) {
      EXPECT_GT(step, previousStep) << "tick " << tick;
    }
    previousStep = step;
    previousRow = spark.y;
  }
  EXPECT_GT(spark.y, startRow + 3);
  EXPECT_EQ(SparkPoolFirstLive(), serial) << "still alive after 42 ticks";
  DrawSparks(scratch, scratch);
  EXPECT_EQ(SparkPoolFirstLive(), serial + 1) << "retired at the 43rd tick";
}

TEST_F(SparkPool, ASparkOnTheLastRowStaysThereAndFades) {
  VBLticks = 0;
  SpawnSparks(100, 199, 0, 0, 255);
  const Spark &spark = SparkRecord(SparkPoolNextFree() - 1);
  const double row = spark.y;
  VBLticks = 1;
  for (int i = 0; i < 20; ++i) DrawSparks(scratch, scratch);
  EXPECT_EQ(spark.y, row);
  EXPECT_EQ(spark.blue, 255 - 6 * 20);
  if (row < 200) {
    EXPECT_GT(ChannelsOf(getpixel(scratch, spark.x, int(row))).b, 0);
  }
}

// However long the show runs (a looping song, a slow machine spawning many sparks a frame), the
// pool's records are reused in a ring, the live sparks stay one run of serials and die in the
// order they were spawned.
TEST_F(SparkPool, RecordsAreReusedInSpawnOrderOverALongRun) {
  const int64_t first = SparkPoolNextFree();
  struct Batch {
    int64_t start;
    int ticksFaded;
  };
  std::deque<Batch> live;
  const int ticksPerFrame[] = {1, 0, 2, 1, 7, 1, 25, 1, 60, 3};
  int frame = 0;
  while (SparkPoolNextFree() - first < 3 * kSparkPoolSize) {
    ASSERT_LT(frame, 100000);
    VBLticks = ticksPerFrame[frame++ % std::size(ticksPerFrame)];
    live.push_back({SparkPoolNextFree(), 0});
    SpawnSparks(30, 40, 255, 128, 128);
    SpawnSparks(150, 60, 128, 128, 255);
    SpawnSparks(250, 180, 255, 255, 0);
    ASSERT_EQ(SparkPoolNextFree() - live.back().start, 3 * (2 * VBLticks + 1));
    DrawSparks(scratch, scratch);
    for (Batch &batch : live) batch.ticksFaded += VBLticks;
    while (!live.empty() && 6 * live.front().ticksFaded >= 255) live.pop_front();
    int64_t expectedFirstLive = live.empty() ? SparkPoolNextFree() : live.front().start;
    ASSERT_EQ(SparkPoolFirstLive(), expectedFirstLive) << "frame " << frame;
    ASSERT_LE(SparkPoolNextFree() - SparkPoolFirstLive(), kSparkPoolSize);
  }

  // A record that has held other sparks starts its new spark at rest, where it was spawned.
  VBLticks = 0;
  clear_bitmap(scratch);
  SpawnSparks(200, 100, 0, 255, 0);
  const Spark &reused = SparkRecord(SparkPoolNextFree() - 1);
  EXPECT_EQ(reused.speed, 0.0);
  DrawSparks(scratch, scratch);
  EXPECT_GE(reused.y, 100);
  EXPECT_LE(reused.y, 109);
  EXPECT_EQ(ChannelsOf(getpixel(scratch, reused.x, int(reused.y))).g, 63);
}

TEST_F(SparkPool, AFullPoolLeavesNewSparksOutUntilOldOnesDie) {
  // 20001 sparks a call and no fading: three calls would need 60003 records.
  VBLticks = 10000;
  const int64_t oldest = SparkPoolNextFree();
  for (int i = 0; i < 3; ++i) SpawnSparks(160, 100, 255, 255, 255);
  EXPECT_EQ(SparkPoolFirstLive(), oldest) << "no live spark gave way to a new one";
  EXPECT_EQ(SparkPoolNextFree() - SparkPoolFirstLive(), kSparkPoolSize);
  VBLticks = 0;
  DrawSparks(scratch, scratch);
  EXPECT_EQ(SparkPoolFirstLive(), oldest);
  VBLticks = 43;
  DrawSparks(scratch, scratch);
  EXPECT_EQ(SparkPoolFirstLive(), SparkPoolNextFree());
  VBLticks = 1;
  SpawnSparks(160, 100, 255, 255, 255);
  EXPECT_EQ(SparkPoolNextFree() - SparkPoolFirstLive(), 3);
}

// ---- Tunnel flight ------------------------------------------------------------------------------

// A flash picture of full light turns the whole frame white on rows 1 and 2 of every 4 from
// 0x800 to 0x80f, and on no other row.
TEST_F(Wavlor2Scenes, TunnelFlightFlashesItsPictureOnRows1And2OfEvery4UpTo0x80f) {
  BITMAP *flash = create_bitmap_ex(8, 320, 200);
  clear_to_color(flash, 255);
  ReplaceObject(28, flash);
  UseDisplay(0);
  Keys("F1:pos=0x818-");
  PlayFrom(0x800);
  std::vector<Pass> passes = RecordPasses(PartTunnelFlight, [] { return AllWhite(buffer); });
  destroy_bitmap(flash);
  int flashes = 0, plain = 0;
  for (const Pass &pass : passes) {
    // The passes of 0x800 are left out: the bare wait between the phases shows no new picture.
    if (pass.position <= 0x800 || pass.position > 0x817) continue;
    bool flashRow = pass.position < 0x810 && ((pass.position + 1) & 2);
    EXPECT_EQ(pass.seen == 1, flashRow) << std::hex << pass.position;
    (flashRow ? flashes : plain) += 1;
  }
  EXPECT_GT(flashes, 40);
  EXPECT_GT(plain, 80);
}

// ---- Bump blobs ---------------------------------------------------------------------------------

// A one-pixel blob that adds 1 to the light makes the blob count readable from the light bitmap
// while each frame is shown. Rows 0, 20, 40 and 60 of orders 12 and 13 add two blobs each, once
// however many frames fall on the row; 0xd34, 0xd38 and 0xd3c show white inside the border.
TEST_F(Wavlor2Scenes, BumpBlobsGainTwoBlobsOncePerBeatRowAndFlashWhiteInsideTheBorder) {
  BITMAP *blob = create_bitmap_ex(8, 1, 1);
  putpixel(blob, 0, 0, 2);
  ReplaceObject(13, blob);
  UseDisplay(0);
  PlayFrom(0xb30);
  // What a pass left: the blob count, from the light bitmap as the frame is shown, and flags
  // for a black border and a white inside.
  enum : int { kBorderBlack = 1, kWhite = 2, kCountShift = 2 };
  std::vector<Pass> passes = RecordPasses(PartBumpBlobs, [] {
    int blobs = 0;
    BITMAP *light = pictureBump.bumpTable;
    for (int y = 0; y < light->h; ++y) {
      for (int x = 0; x < light->w; ++x) blobs += light->line[y][x] - 128;
    }
    bool border = Covers(buffer, 0, 0, 319, 1, 0) && Covers(buffer, 0, 198, 319, 199, 0) &&
                  Covers(buffer, 0, 0, 1, 199, 0) && Covers(buffer, 318, 0, 319, 199, 0);
    bool white = Covers(buffer, 2, 2, 317, 197, 0xffff);
    return blobs << kCountShift | (border ? kBorderBlack : 0) | (white ? kWhite : 0);
  });
  destroy_bitmap(blob);
  ASSERT_GT(passes.size(), 500u);
  auto blobsOf = [&](size_t i) { return passes[i].seen >> kCountShift; };
  EXPECT_EQ(blobsOf(0), 1);
  EXPECT_EQ(blobsOf(passes.size() - 1), 17);

  const std::set<int> whiteRows = {0xd34, 0xd38, 0xd3c};
  int repeatedBeatPasses = 0, whitePasses = 0;
  for (size_t i = 0; i < passes.size(); ++i) {
    int position = passes[i].position;
    EXPECT_TRUE(passes[i].seen & kBorderBlack) << std::hex << position;
    bool white = passes[i].seen & kWhite;
    EXPECT_EQ(white, whiteRows.count(position) == 1) << std::hex << position;
    whitePasses += white;
    if (i == 0) continue;
    bool beatRow = position >= 0xc00 && position <= 0xdff && (position & 0xff) % 20 == 0;
    bool newRow = passes[i - 1].position != position;
    EXPECT_EQ(blobsOf(i) - blobsOf(i - 1), beatRow && newRow ? 2 : 0) << std::hex << position;
    repeatedBeatPasses += beatRow && !newRow;
  }
  EXPECT_GT(repeatedBeatPasses, 8) << "some beat rows ran several frames";
  EXPECT_GE(whitePasses, 3);
}

// ---- Framing ------------------------------------------------------------------------------------

// Each presentation puts the 320x200 picture in its place on the screen, scaled as the mode
// says, and keeps the rest of the screen black while the scenes run.
TEST_F(Wavlor2Scenes, EachDisplayModeFramesTheScenesWithBlackBands) {
  struct Mode {
    int mode;
    int screenWidth, screenHeight;
    int x, y, width, height;  // where the picture lands
  };
  const Mode modes[] = {
      {0, 320, 200, 0, 0, 320, 200},  {1, 640, 400, 0, 0, 640, 400}, {2, 320, 200, 0, 0, 320, 200},
      {3, 320, 240, 0, 20, 320, 200}, {4, 320, 240, 0, 0, 320, 240}, {5, 640, 480, 0, 40, 640, 400},
      {6, 640, 480, 0, 0, 640, 480},
  };
  struct Run {
    const char *name;
    void (*scene)();
    int start;
    const char *keys;
  };
  const Run runs[] = {
      {"lights", PartLights, 0x200, "ESC:pos=0x202-"},
      {"sparks", PartSparks, 0x600, "F1:pos=0x602-"},
      {"tunnel flight", PartTunnelFlight, 0x900, "F1:pos=0x902-"},
      {"bump blobs", PartBumpBlobs, 0xb10, "F1:pos=0xb12-"},
  };
  BITMAP *shown = create_bitmap_ex(16, 320, 200);
  for (const Mode &m : modes) {
    BITMAP *expected = create_bitmap_ex(16, m.width, m.height);
    for (const Run &run : runs) {
      UseDisplay(m.mode);
      ASSERT_EQ(screen->w, m.screenWidth);
      ASSERT_EQ(screen->h, m.screenHeight);
      Keys(run.keys);
      PlayFrom(run.start);
      int ticks = 0;
      bool bandsBlack = true;
      // The last tick comes as the scene presents its last picture.
      SetFrameSink([&](int) {
        ++ticks;
        blit(buffer, shown, 0, 0, 0, 0, 320, 200);
        if (m.y > 0) {
          bandsBlack &= Covers(screen, 0, 0, m.screenWidth - 1, m.y - 1, 0) &&
                        Covers(screen, 0, m.y + m.height, m.screenWidth - 1, m.screenHeight - 1, 0);
        }
      });
      run.scene();
      SetFrameSink(nullptr);
      ASSERT_GT(ticks, 3) << run.name;
      EXPECT_TRUE(bandsBlack) << run.name << " in mode " << m.mode;
      stretch_blit(shown, expected, 0, 0, 320, 200, 0, 0, m.width, m.height);
      int lit = 0, same = 0;
      for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
          int pixel = getpixel(expected, x, y);
          lit += pixel != 0;
          same += getpixel(screen, m.x + x, m.y + y) == pixel;
        }
      }
      EXPECT_GT(lit, m.width * m.height / 10) << run.name << " in mode " << m.mode;
      EXPECT_EQ(same, m.width * m.height) << run.name << " in mode " << m.mode;
      if (m.y > 0) {
        EXPECT_TRUE(Covers(screen, 0, 0, m.screenWidth - 1, m.y - 1, 0));
        EXPECT_TRUE(Covers(screen, 0, m.y + m.height, m.screenWidth - 1, m.screenHeight - 1, 0));
      }
    }
    destroy_bitmap(expected);
  }
  destroy_bitmap(shown);
}

}  // namespace
