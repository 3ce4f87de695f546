// wavlor's first scenes run headless on its generated assets: where they start and end, which
// honour ESC, and the cues a viewer sees (credit pairs, the title fade, flashes, overlays).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "scenes.h"
#include "sequence.h"
#include "show_fixture.h"

namespace {

class WavlorEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    StartShow(Program::wavlor, "wavlor.dat", "wavlor.xm");
    InitDemo();
    InitObjects();
  }
};

::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new WavlorEnvironment);

using WavlorScenes = ShowTest;

struct SceneCase {
  const char *name;
  void (*scene)();
  int width, height;
  int start;
  int end;  // the position just past the scene's last
  bool honoursEscape;
};

const SceneCase kScenes[] = {
    {"credits", PartCredits, 640, 480, 0x000, 0x420, true},
    {"title", PartTitle, 320, 200, 0x400, 0x800, true},
    {"particles", PartParticles, 320, 200, 0x800, 0xb00, true},
    {"tunnel", PartTunnel, 320, 200, 0xc00, 0xe00, false},
};

TEST_F(WavlorScenes, EachSceneEndsJustPastItsLastPosition) {
  for (const SceneCase &c : kScenes) {
    UseMode(c.width, c.height);
    PlayFrom(c.start);
    c.scene();
    EXPECT_EQ(MusicPosition(), c.end) << c.name;
  }
}

TEST_F(WavlorScenes, EscapeEndsExactlyTheScenesThatHonourIt) {
  Keys("ESC:tick=0-");
  for (const SceneCase &c : kScenes) {
    UseMode(c.width, c.height);
    // The credits look at ESC only once their drawing loop runs, from order 2.
    int start = c.scene == PartCredits ? 0x200 : c.start + 0x100;
    PlayFrom(start);
    c.scene();
    if (c.honoursEscape) {
      EXPECT_LT(MusicPosition(), start + 0x10) << c.name;
    } else {
      EXPECT_EQ(MusicPosition(), c.end) << c.name;
    }
  }
}

TEST_F(WavlorScenes, F1PassesTheScenesAtOnceButTheCreditFadesStillTakeTheirRetraces) {
  Keys("F1:tick=0-");
  for (const SceneCase &c : kScenes) {
    UseMode(c.width, c.height);
    PlayFrom(c.start);
    int before = RetraceCount();
    c.scene();
    EXPECT_EQ(RetraceCount() - before, c.scene == PartCredits ? 126 : 0) << c.name;
  }
}

// What one pass drew, seen when the next pass begins: the music position the
// pass ran at, the colour of every pixel of its buffer if they all share one
// (-1 if not), and likewise for the buffer's left half.
struct Pass {
  int position;
  int wholeColour;
  int leftColour;
};

int UniformColour(BITMAP *bitmap, int width) {
  int colour = bitmap->line[0][0];
  for (int y = 0; y < bitmap->h; ++y) {
    for (int x = 0; x < width; ++x) {
      if (bitmap->line[y][x] != colour) return -1;
    }
  }
  return colour;
}

std::vector<Pass> RecordPasses(void (*scene)()) {
  std::vector<Pass> passes;
  int position = -1;
  SetFrameSink([&](int) {
    if (position >= 0) {
      passes.push_back({position, UniformColour(buffer, 320), UniformColour(buffer, 160)});
    }
    position = MusicPosition();
  });
  scene();
  SetFrameSink(nullptr);
  return passes;
}

TEST_F(WavlorScenes, ParticleFlashLandsOnlyOnItsEightRows) {
  // A flash of all 255 through tableGlenz1 leaves every pixel at 127.
  ReplaceObject(4, SolidSprite(320, 200, 255));
  UseMode(320, 200);
  PlayFrom(0x900);
  const std::set<int> flashRows = {0x900, 0x906, 0x910, 0x916, 0x920, 0x926, 0x930, 0x936};
  std::vector<Pass> passes = RecordPasses(PartParticles);
  int flashes = 0, at0x906 = 0, at0x907 = 0;
  for (const Pass &pass : passes) {
    bool flashed = pass.wholeColour == 127;
    EXPECT_EQ(flashed, flashRows.count(pass.position) == 1) << std::hex << pass.position;
    flashes += flashed;
    at0x906 += pass.position == 0x906 && flashed;
    at0x907 += pass.position == 0x907;
  }
  EXPECT_GE(flashes, 8 * 8);
  EXPECT_GE(at0x906, 8);
  EXPECT_GE(at0x907, 8);
}

TEST_F(WavlorScenes, TunnelOverlayFollowsBit3OfTheRow) {
  // Object 10 covers the screen, object 9 only its left half.
  ReplaceObject(10, SolidSprite(320, 200, 255));
  ReplaceObject(9, SolidSprite(320, 200, 255, [](int x, int) { return x < 160; }));
  Keys("F1:pos=0xd00-");  // end the second phase at its first test
  UseMode(320, 200);
  PlayFrom(0xbf0);
  std::vector<Pass> passes = RecordPasses(PartTunnel);
  int onBeat = 0, offBeat = 0;
  for (const Pass &pass : passes) {
    if (pass.position <= 0xc00) {
      EXPECT_NE(pass.leftColour, 127) << std::hex << pass.position;
    } else if ((pass.position & 8) == 0) {
      EXPECT_EQ(pass.wholeColour, 127) << std::hex << pass.position;
      ++onBeat;
    } else {
      EXPECT_EQ(pass.leftColour, 127) << std::hex << pass.position;
      EXPECT_EQ(pass.wholeColour, -1) << std::hex << pass.position;
      ++offBeat;
    }
  }
  EXPECT_GT(onBeat, 100);
  EXPECT_GT(offBeat, 100);
}

TEST_F(WavlorScenes, CreditPairChangesWhenANewPatternBegins) {
  // Each stand-in credit and the background in a colour of its own. The song
  // plays rows 0-31 of order 2 three times, then order 3: four fresh pattern starts.
  ReplaceObject(16, SolidSprite(640, 480, 10));
  ReplaceObject(2, SolidSprite(320, 120, 21));
  ReplaceObject(12, SolidSprite(340, 120, 22));
  ReplaceObject(8, SolidSprite(320, 120, 31));
  ReplaceObject(1, SolidSprite(340, 120, 32));
  ReplaceObject(40, SolidSprite(340, 120, 42));
  ReplaceObject(22, SolidSprite(320, 120, 51));
  ReplaceObject(15, SolidSprite(340, 120, 52));
  UseMode(640, 480);
  PlayFrom(0);
  // The screen at a tick shows what the pass two ticks before drew.
  std::vector<std::pair<int, int>> shown;  // position, top-left colour * 100 + lower-right
  SetFrameSink([&](int) {
    shown.push_back({MusicPosition(), getpixel(screen, 5, 5) * 100 + getpixel(screen, 620, 300)});
  });
  PartCredits();
  SetFrameSink(nullptr);
  // The pairs in the order they were seen while the credits drew, and for how many frames.
  std::vector<std::pair<int, int>> pairs;
  int background = 0;
  for (size_t i = 2; i < shown.size(); ++i) {
    int earlier = shown[i - 2].first, now = shown[i].first, colours = shown[i].second;
    if (now <= 0x1ff) {
      EXPECT_EQ(colours, 1010) << std::hex << now;
      ++background;
    } else if (earlier > 0x200 && now <= 0x32f) {
      // The turning aims may pass over a credit's corner; such frames say nothing.
      int topLeft = colours / 100, lowerRight = colours % 100;
      if (topLeft % 10 != 1 || topLeft > 51 || lowerRight % 10 != 2 || lowerRight > 52) continue;
      if (pairs.empty() || pairs.back().first != colours) pairs.push_back({colours, 0});
      ++pairs.back().second;
    }
  }
  EXPECT_GT(background, 100);  // the song reaches order 2 about two seconds after the fade-in
  ASSERT_EQ(pairs.size(), 4u);
  const int expected[4] = {2122, 3132, 3142, 5152};
  for (int pair = 0; pair < 4; ++pair) {
    EXPECT_EQ(pairs[pair].first, expected[pair]);
    EXPECT_GT(pairs[pair].second, 200) << "pair " << pair + 1 << " shows for a few seconds";
  }
}

TEST_F(WavlorScenes, TitleStaysBlackBefore0x420AndShowsItsPaletteAfter0x460) {
  UseMode(320, 200);
  PlayFrom(0x400);
  const RGB *titlePalette = DataPalette(46);
  // The palette at a tick is the one the pass before set.
  std::vector<std::pair<int, bool>> black, full;
  int previous = -1, fading = 0;
  SetFrameSink([&](int) {
    PALETTE shown;
    get_palette(shown);
    bool allBlack = std::all_of(shown, shown + 256, [](RGB c) { return !c.r && !c.g && !c.b; });
    bool allTitle = std::equal(shown, shown + 256, titlePalette,
                               [](RGB a, RGB b) { return a.r == b.r && a.g == b.g && a.b == b.b; });
    if (previous >= 0 && previous <= 0x420) {
      EXPECT_TRUE(allBlack) << std::hex << previous;
    }
    if (previous > 0x460) {
      EXPECT_TRUE(allTitle) << std::hex << previous;
    }
    if (previous > 0x421 && previous < 0x45f) fading += !allBlack && !allTitle;
    previous = MusicPosition();
  });
  PartTitle();
  SetFrameSink(nullptr);
  EXPECT_GT(fading, 200);
}

TEST_F(WavlorScenes, VertexPlasmaOpensItsHolesOnlyIfAPassLandsOnRow0xf00) {
  UseMode(320, 200);
  PlayFrom(0xe00);
  std::vector<Pass> passes = RecordPasses(PartVertexPlasma);
  ASSERT_TRUE(
      std::any_of(passes.begin(), passes.end(), [](Pass p) { return p.position == 0xf00; }));
  EXPECT_EQ(patate.rendering, 6);

  // At four frames a second (2.1 rows a frame) a pass early in row 0xeff is
  // followed by one in 0xf01: no pass sees 0xf00.
  SetHeadlessFrameRate(4);
  PlayFrom(0xeff);
  PartVertexPlasma();
  EXPECT_EQ(patate.rendering, 5);
  SetHeadlessFrameRate(70);
}

// Whether every pixel of the end picture's place on the screen is black in palette 42.
bool EndPictureBlack() {
  const RGB *palette = DataPalette(42);
  for (int y = 58; y < 58 + 363; ++y) {
    for (int x = 140; x < 140 + 358; ++x) {
      RGB c = palette[screen->line[y][x]];
      if (c.r || c.g || c.b) return false;
    }
  }
  return true;
}

TEST_F(WavlorScenes, EndPictureWithEscapeShowsWaitsOneFrameAndDissolvesOnce) {
  Keys("ESC:tick=0-");
  UseMode(640, 480);
  PlayFrom(0x1900);
  int framesBefore = VBLcount;
  PartEyeGore();
  EXPECT_EQ(VBLcount - framesBefore, 2);
  BITMAP *picture = DataBitmap(5);
  int differing = 0;
  for (int y = 0; y < 363; ++y) {
    for (int x = 0; x < 358; ++x) differing += screen->line[58 + y][140 + x] != picture->line[y][x];
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(WavlorScenes, EndPictureIsBlack266TicksIntoItsDissolve) {
  // Stand-ins: a white picture whose map values are all 0, so the last pixels go at level -10
  // and none turns black earlier because the art is dark there.
  // They stay for the process: the fixture puts the originals back after the test.
  static BITMAP *white = create_bitmap_ex(8, 358, 363);
  static BITMAP *lowest = create_bitmap_ex(8, 358, 363);
  clear_to_color(white, 255);
  clear_bitmap(lowest);
  ReplaceObject(5, white);
  ReplaceObject(37, lowest);
  UseMode(640, 480);
  PlayFrom(0x19f0);
  int dissolveStart = -1, black = -1;
  SetFrameSink([&](int tick) {
    if (dissolveStart < 0 && MusicPosition() > 0x1a00) dissolveStart = tick;
    if (black < 0 && dissolveStart >= 0 && EndPictureBlack()) black = tick;
  });
  PartEyeGore();
  SetFrameSink(nullptr);
  ASSERT_GE(dissolveStart, 0);
  // The level falls one a tick from 256 and reaches -10, all black, after
  // 266; the screen shows each result a tick later.
  EXPECT_GE(black - dissolveStart, 266);
  EXPECT_LE(black - dissolveStart, 268);
  EXPECT_TRUE(EndPictureBlack());
}

TEST_F(WavlorScenes, CityFlashUsesThreeStrengthsAndSkipsEveryFourthRow) {
  // Marker maps: whatever is drawn through tableGlenzN comes out as 11 x N.
  static COLOR_MAP saved[3];
  COLOR_MAP *maps[3] = {&tableGlenz1, &tableGlenz2, &tableGlenz3};
  for (int k = 0; k < 3; ++k) {
    saved[k] = *maps[k];
    std::memset(maps[k]->data, 11 * (k + 1), sizeof maps[k]->data);
  }
  ReplaceObject(21, SolidSprite(320, 200, 0));
  ReplaceObject(41, SolidSprite(320, 200, 255));
  UseMode(320, 200);
  PlayFrom(0x1600);
  std::vector<Pass> passes = RecordPasses(PartCity);
  for (int k = 0; k < 3; ++k) *maps[k] = saved[k];
  int flashed[4] = {};
  for (const Pass &pass : passes) {
    int step = pass.position & 3;
    EXPECT_EQ(pass.wholeColour, step < 3 ? 11 * (step + 1) : -1) << std::hex << pass.position;
    ++flashed[step];
  }
  for (int step = 0; step < 4; ++step) EXPECT_GT(flashed[step], 100) << step;
}

TEST_F(WavlorScenes, FinalFadeReachesBlack64FramesAfter0x1eff) {
  UseMode(320, 200);
  PlayFrom(0x1ef0);
  const RGB *palette = DataPalette(46);
  std::vector<std::pair<int, bool>> passes;  // position of the pass, palette black after it
  int position = -1;
  SetFrameSink([&](int) {
    PALETTE shown;
    get_palette(shown);
    bool black = std::all_of(shown, shown + 256, [](RGB c) { return !c.r && !c.g && !c.b; });
    if (position >= 0) passes.push_back({position, black});
    position = MusicPosition();
  });
  PartFinal();
  SetFrameSink(nullptr);
  int fading = 0;
  for (auto [at, black] : passes) {
    if (at <= 0x1eff) {
      EXPECT_FALSE(black) << std::hex << at;
      continue;
    }
    ++fading;
    // The 64th frame reaches level 0; with 6-bit palettes level 1 (frame 63)
    // already rounds every colour down to black.
    EXPECT_EQ(black, fading >= 63) << "fade frame " << fading;
  }
  EXPECT_GT(fading, 64);
  EXPECT_TRUE(std::any_of(palette, palette + 256, [](RGB c) { return c.r >= 32; }));
}

}  // namespace
