// The frame statistics the show tests and contact sheets judge the shows by, on tiny screens.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "frame_statistics.h"

namespace {

// A 16-bit bitmap filled with `colour`, its first `count` pixels (row by row) `other`.
BITMAP *Hicolor(int w, int h, int colour, int count = 0, int other = 0) {
  BITMAP *b = create_bitmap_ex(16, w, h);
  for (int i = 0; i < w * h; i++) {
    reinterpret_cast<uint16_t *>(b->line[i / w])[i % w] = uint16_t(i < count ? other : colour);
  }
  return b;
}

int Pack(int r, int g, int b) {
  return r << 11 | g << 5 | b;
}

// Near-white means every channel above 240 at 8 bits: 5-bit 30 (246) is, 29 (238) is not; 6-bit
// 60 (242) is, 59 (238) is not. One channel short keeps a colour from counting.
TEST(FrameStatistics, NearWhiteNeedsEveryChannelAbove240) {
  struct Case {
    int pixel;
    bool nearWhite;
  };
  const Case cases[] = {{Pack(31, 63, 31), true},  {Pack(30, 60, 30), true},
                        {Pack(29, 63, 31), false}, {Pack(31, 59, 31), false},
                        {Pack(31, 63, 29), false}, {0, false}};
  for (const Case &c : cases) {
    BITMAP *b = Hicolor(4, 4, c.pixel);
    EXPECT_EQ(MeasureFrame(b, nullptr).nearWhite, c.nearWhite ? 1.0 : 0.0) << std::hex << c.pixel;
    destroy_bitmap(b);
  }
  // Through a palette at 8 bits: 6-bit 60 shows as 242, 59 as 238.
  PALETTE palette = {};
  palette[1] = {60, 60, 60, 0};
  palette[2] = {59, 63, 63, 0};
  BITMAP *b = create_bitmap_ex(8, 4, 1);
  const uint8_t row[4] = {1, 1, 2, 0};
  for (int x = 0; x < 4; x++) b->line[0][x] = row[x];
  FrameFigures f = MeasureFrame(b, palette);
  EXPECT_DOUBLE_EQ(f.nearWhite, 0.5);
  EXPECT_NEAR(f.luminance, (242 + 242 + 0.299 * 238 + 0.701 * 255) / 4, 0.01);
  EXPECT_DOUBLE_EQ(f.lit, 0.75);
  destroy_bitmap(b);
}

// A frame is black while less than a hundredth of it is lit: a few stray pixels do not count.
TEST(FrameStatistics, BlackFramesAllowAFewStrayPixels) {
  BITMAP *stray = Hicolor(100, 10, 0, 9, 0xffff);   // 0.9% lit
  BITMAP *shown = Hicolor(100, 10, 0, 10, 0xffff);  // 1% lit
  ShowWatcher watcher(1);
  watcher.Watch(1, 0, stray, nullptr);
  watcher.Watch(2, 0, shown, nullptr);
  watcher.Finish({});
  std::vector<Stretch> black = watcher.Stretches(StretchKind::black);
  ASSERT_EQ(black.size(), 1u);
  EXPECT_EQ(black[0].firstTick, 1);
  EXPECT_EQ(black[0].lastTick, 1);
  destroy_bitmap(stray);
  destroy_bitmap(shown);
}

// A picture stands still from the first tick that shows it to the last before it changes; at 8
// bits a palette change alone is a change. White flashes are counted apart from the average.
TEST(FrameStatistics, StretchesAndScenesFollowTheTicks) {
  PALETTE grey = {}, dim = {};
  for (int i = 0; i < 256; i++) {
    grey[i] = {uint8_t(i / 4), uint8_t(i / 4), uint8_t(i / 4), 0};
    dim[i] = {uint8_t(i / 8), uint8_t(i / 8), uint8_t(i / 8), 0};
  }
  BITMAP *b = create_bitmap_ex(8, 8, 8);
  clear_to_color(b, 128);
  ShowWatcher watcher(1);
  int tick = 1;
  for (int k = 0; k < 4; k++) watcher.Watch(tick++, 0x100, b, grey);  // ticks 1..4 the same
  watcher.Watch(tick++, 0x101, b, dim);                               // 5: the palette changed
  clear_to_color(b, 255);
  for (int k = 0; k < 2; k++) watcher.Watch(tick++, 0x200, b, grey);  // 6, 7: white
  watcher.Finish({{"first", 1}, {"second", 6}});

  std::vector<Stretch> frozen = watcher.Stretches(StretchKind::frozen);
  ASSERT_EQ(frozen.size(), 2u);
  EXPECT_EQ(frozen[0].firstTick, 1);
  EXPECT_EQ(frozen[0].lastTick, 4);
  EXPECT_EQ(frozen[0].lastPosition, 0x100);
  EXPECT_EQ(frozen[1].firstTick, 6);
  EXPECT_EQ(frozen[1].scene, 1);
  ASSERT_EQ(watcher.Stretches(StretchKind::whiteFlash, 2).size(), 1u);
  EXPECT_TRUE(watcher.Stretches(StretchKind::whiteFlash, 3).empty());

  ASSERT_EQ(watcher.Scenes().size(), 2u);
  const SceneFigures &first = watcher.Scenes()[0], &second = watcher.Scenes()[1];
  EXPECT_EQ(first.lastTick, 5);
  EXPECT_EQ(first.firstPosition, 0x100);
  EXPECT_EQ(first.whiteFlashes, 0);
  EXPECT_EQ(second.whiteFlashes, 2);
  EXPECT_EQ(second.nearWhite, 0) << "white flashes stay out of the average";
  EXPECT_DOUBLE_EQ(HistogramOverlap(first.histogram, first.histogram), 1.0);
  EXPECT_DOUBLE_EQ(HistogramOverlap(first.histogram, second.histogram), 0.0);
  destroy_bitmap(b);
}

// The headless report's scene lines: each scene owns the ticks after the last tick line before it.
TEST(FrameStatistics, ScenesOfAReportStartAfterTheTickBeforeThem) {
  std::filesystem::path path =
      std::filesystem::path(::testing::TempDir()) / "frame-statistics.report";
  std::ofstream(path) << "# mode 320x200x8\n# scene PartA 0000\n1 0000 00\n2 0001 00\n"
                         "# scene PartB 0002\n3 0002 00\n";
  std::vector<ReportedScene> scenes = ScenesOfReport(path.string());
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[0].name, "PartA");
  EXPECT_EQ(scenes[0].firstTick, 1);
  EXPECT_EQ(scenes[1].name, "PartB");
  EXPECT_EQ(scenes[1].firstTick, 3);
  std::filesystem::remove(path);
}

}  // namespace
