// wavlor2's last scenes headless: the wobble's flying tiles, the finale's strobe and black frame,
// and the closing scroller's pacing, held music order, ESC and fades.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "wavlor2_fixture.h"

namespace {

class Wavlor2Ending : public Wavlor2Scenes {
 protected:
  void TearDown() override {
    SetModAudioSink(nullptr);
    set_mod_volume(128);
    SetHeadlessFrameRate(70);
    Wavlor2Scenes::TearDown();
  }
};

std::string Ticks(const char *key, int first, int last = -1) {
  std::string entry = std::string(key) + ":tick=" + std::to_string(first) + "-";
  return last < 0 ? entry : entry + std::to_string(last);
}

int CountPixels(BITMAP *bitmap, int colour) {
  int count = 0;
  for (int y = 0; y < bitmap->h; ++y) {
    const uint16_t *row = reinterpret_cast<const uint16_t *>(bitmap->line[y]);
    count += int(std::count(row, row + bitmap->w, colour));
  }
  return count;
}

// The colour of every pixel of a 16-bit bitmap if they all share one, -1 if not.
int UniformColour(BITMAP *bitmap) {
  int colour = reinterpret_cast<const uint16_t *>(bitmap->line[0])[0];
  return CountPixels(bitmap, colour) == bitmap->w * bitmap->h ? colour : -1;
}

// ---- Wobble ----------------------------------------------------------------------------

// The last picture is cut into tiles that spread until they have left the screen; a frame of
// n ticks moves them n times as far, so slower machines see fewer frames.
TEST_F(Wavlor2Ending, WobbleTilesFlyForAFixedNumberOfFramesWhateverTheKeysAndMusic) {
  constexpr int kMarker = 0x0821;  // a colour the tunnel never shows
  const uint16_t *tunnelColours = shadeLookup38 + 128 * 256;
  ASSERT_EQ(std::count(tunnelColours, tunnelColours + 256, kMarker), 0);
  struct Case {
    int framesPerSecond;
    int start;
    const char *keys;
    int tileFrames;
  };
  const Case cases[] = {
      // With F1 held the main part ends at once, music or not; ESC changes nothing.
      {70, 0x1c00, "F1:tick=0- ESC:tick=0-", 59},
      {70, 0x1f00, "", 59},
      {7, 0x1f00, "ESC:tick=0-", 20},  // ten ticks a frame
  };
  for (const Case &c : cases) {
    UseDisplay(0);
    SetHeadlessFrameRate(c.framesPerSecond);
    PlayFrom(c.start);
    Keys(c.keys);
    clear_to_color(buffer, kMarker);  // the picture the tiles are cut from
    std::vector<int> marked;          // marker pixels of each pass's picture, seen at the next
    SetFrameSink([&](int) { marked.push_back(CountPixels(buffer, kMarker)); });
    int framesBefore = VBLcount;
    PartWobble();
    SetFrameSink(nullptr);
    // One wait at the set-up, then one frame per tile step.
    EXPECT_EQ(VBLcount - framesBefore, 1 + c.tileFrames) << c.framesPerSecond << " fps";
    // The first step's tiles sit where they were cut (shown two frames in, after the set-up
    // wait); from there they only move outward.
    size_t firstStep = 2 * 70 / c.framesPerSecond;
    ASSERT_GT(marked.size(), firstStep);
    EXPECT_EQ(marked[firstStep], 320 * 200) << c.framesPerSecond << " fps";
    for (size_t i = 1; i < marked.size(); ++i) {
      ASSERT_LE(marked[i], marked[i - 1]) << "tick " << i << " at " << c.framesPerSecond << " fps";
    }
    EXPECT_LT(CountPixels(buffer, kMarker), 320 * 200 / 20) << c.framesPerSecond << " fps";
  }
}

TEST_F(Wavlor2Ending, WobbleF1PausesTheMainPartAndEscapeIsIgnored) {
  UseDisplay(0);
  PlayFrom(0x1e30);
  int start = RetraceCount();
  Keys(Ticks("ESC", 0) + " " + Ticks("F1", start + 20, start + 119));
  std::vector<int> frames;  // frames presented, at each tick
  SetFrameSink([&](int) { frames.push_back(VBLcount); });
  PartWobble();
  SetFrameSink(nullptr);
  ASSERT_GT(frames.size(), size_t(130));
  // No frame while F1 is down (the frame under way when it is pressed still shows).
  EXPECT_EQ(frames[119], frames[22]);
  EXPECT_GT(frames[20] - frames[10], 5);
  EXPECT_GT(frames[130] - frames[120], 5);
  // The main part then plays to the end of order 30 before the tiles fly.
  EXPECT_GE(MusicPosition(), 0x1f00);
}

// ---- Finale ------------------------------------------------------------------------------

TEST_F(Wavlor2Ending, FinaleStrobesWhiteOnOddRowsFrom0x2231AndIsBlackAt0x2300) {
  UseDisplay(0);
  PlayFrom(0x2220);
  // What each pass drew, seen when the next pass shows it.
  std::vector<std::pair<int, int>> passes;  // position of the pass, uniform colour
  int position = -1;
  SetFrameSink([&](int) {
    if (position >= 0) passes.push_back({position, UniformColour(buffer)});
    position = MusicPosition();
  });
  PartFinale();
  SetFrameSink(nullptr);
  EXPECT_EQ(MusicPosition(), 0x2301);
  int white = 0, black = 0, lit = 0;
  for (auto [at, colour] : passes) {
    if (at == 0x2300) {
      EXPECT_EQ(colour, 0) << std::hex << at;
      ++black;
    } else if (at > 0x2230 && at % 2 == 1) {
      EXPECT_EQ(colour, 0xffff) << std::hex << at;
      ++white;
    } else {
      EXPECT_EQ(colour, -1) << std::hex << at;
      ++lit;
    }
  }
  EXPECT_GT(black, 3);
  EXPECT_GT(white, 50);
  EXPECT_GT(lit, 100);
}

TEST_F(Wavlor2Ending, FinaleEndsAfterOnePassWithF1AndRunsToItsEndUnderEscape) {
  UseDisplay(0);
  PlayFrom(0x2100);
  Keys("F1:tick=0-");
  int framesBefore = VBLcount;
  PartFinale();
  EXPECT_EQ(VBLcount - framesBefore, 1);
  EXPECT_LT(MusicPosition(), 0x2102);

  PlayFrom(0x22f8);
  Keys("ESC:tick=0-");
  PartFinale();
  EXPECT_EQ(MusicPosition(), 0x2301);
}

// ---- End scroll ---------------------------------------------------------------------------

int audioPeak = 0;
void TrackPeak(const int16_t *stereo, size_t frames) {
  for (size_t i = 0; i < 2 * frames; ++i) audioPeak = std::max(audioPeak, std::abs(int(stereo[i])));
}

bool PaletteShownIsBlack() {
  PALETTE shown;
  get_palette(shown);
  return std::all_of(shown, shown + PAL_SIZE, [](RGB c) { return !c.r && !c.g && !c.b; });
}

// The fade-in takes two retraces a step (126), the scroll one a pixel (1580), the fade-out
// one a step (65). ESC is looked at from the end of the fade-in on; F1 does nothing here.
TEST_F(Wavlor2Ending, EndScrollTakesItsRetracesAndEndsBlackAndSilentWhateverTheKeys) {
  struct Case {
    const char *name;
    int escFrom, escTo;  // ticks from the scene's start; -1: never
    bool f1;
    int ticks;
  };
  const Case cases[] = {
      {"no keys", -1, -1, false, 126 + 1580 + 65},
      {"F1 held", -1, -1, true, 126 + 1580 + 65},
      {"ESC held throughout", 0, -1, false, 126 + 65},
      {"ESC down from the end of the fade-in", 126, -1, false, 126 + 65},
      {"ESC released before the fade-in ends", 0, 125, false, 126 + 1580 + 65},
      {"ESC 100 frames into the scroll", 226, -1, false, 126 + 100 + 65},
  };
  for (const Case &c : cases) {
    UseClosingMode();
    PlayFrom(0x2300);
    int start = RetraceCount();
    std::string keys = c.f1 ? Ticks("F1", 0) : "";
    if (c.escFrom >= 0)
      keys += " " + Ticks("ESC", start + c.escFrom, c.escTo < 0 ? -1 : start + c.escTo);
    Keys(keys);
    audioPeak = 0;
    SetModAudioSink(TrackPeak);
    std::vector<int> peaks;  // loudest sample rendered during each tick
    SetFrameSink([&](int) {
      peaks.push_back(audioPeak);
      audioPeak = 0;
    });
    PartEndScroll();
    SetFrameSink(nullptr);
    EXPECT_EQ(RetraceCount() - start, c.ticks) << c.name;
    EXPECT_TRUE(PaletteShownIsBlack()) << c.name;
    ASSERT_EQ(peaks.size(), size_t(c.ticks)) << c.name;
    // Full volume at the first step of the fade-out, dying away step by step rather than cut
    // (2 of 128 at the last step), silence after it.
    EXPECT_GT(peaks[c.ticks - 64], 2000) << c.name;
    EXPECT_GT(peaks[c.ticks - 1], 0) << c.name;
    EXPECT_LT(peaks[c.ticks - 1], peaks[c.ticks - 64] / 8) << c.name;
    audioPeak = 0;
    Rest(100);
    EXPECT_EQ(audioPeak, 0) << c.name;
    SetModAudioSink(nullptr);
  }
}

TEST_F(Wavlor2Ending, EndScrollHoldsTheMusicOnOrder36WhileItKeepsPlaying) {
  UseClosingMode();
  PlayFrom(0x2300);
  std::vector<int> positions;  // at each tick
  SetFrameSink([&](int) { positions.push_back(MusicPosition()); });
  PartEndScroll();
  SetFrameSink(nullptr);
  ASSERT_EQ(positions.size(), size_t(126 + 1580 + 65));
  int restarts = 0, lastRow = 0;
  // Up to the last scroll frame: the order may reach 37 for one tick before the next
  // frame brings it back.
  for (size_t i = 0; i < 126 + 1580; ++i) {
    int order = positions[i] >> 8, row = positions[i] & 0xff;
    if (order == 37) {
      ASSERT_LT(i + 1, positions.size());
      EXPECT_EQ(positions[i + 1] >> 8, 36) << "tick " << i;
      continue;
    }
    EXPECT_EQ(order, 36) << "tick " << i;
    if (row < lastRow) ++restarts;
    lastRow = row;
  }
  // An order lasts about 538 ticks: the pattern played through and came back three times.
  EXPECT_EQ(restarts, 3);
}

}  // namespace
