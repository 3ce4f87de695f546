// What a recording is made of: video frames sampled from the virtual clock, scaled to the
// frame's size, and the WAV file of the sound.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <vector>

#include "frame_scaler.h"
#include "headless_fixture.h"
#include "wav_file.h"

namespace {

using VideoFramesTest = HeadlessTest;

// Moves the clock on to a multiple of `units`, with one frame of that gap.
void AdvanceToMultipleOf(int64_t units) {
  int64_t gap = units - HeadlessTime() % units;
  if (gap < 60) gap += units;  // the fastest frame the machine draws is 60 units
  ASSERT_TRUE(SetHeadlessFrameRate(int(kClockRate), int(gap)));
  WaitVBL();
  ASSERT_EQ(HeadlessTime() % units, 0);
}

// The machine draws picture i (colour i at the corner) after its i-th wait; the
// video frame at time t shows the last picture presented by then.
TEST_F(VideoFramesTest, EachVideoFrameShowsThePicturePresentedAtItsTime) {
  const struct {
    int drawFrames, drawSeconds, videoFrames, videoSeconds;
    int expected[8];  // picture shown by the first eight video frames
  } cases[] = {
      {60, 1, 60, 1, {0, 1, 2, 3, 4, 5, 6, 7}},              // one picture for each frame
      {60000, 1001, 60000, 1001, {0, 1, 2, 3, 4, 5, 6, 7}},  // likewise, on the NTSC rate
      {70, 1, 60, 1, {0, 1, 2, 3, 4, 5, 7, 8}},              // one picture in seven unseen
      {30, 1, 60, 1, {0, 0, 1, 1, 2, 2, 3, 3}},              // each picture twice
  };
  SelectProgram(Program::wavlor);
  UseMode(8, 320, 200);
  for (const auto &c : cases) {
    int64_t drawUnits = kClockRate * c.drawSeconds / c.drawFrames;
    int64_t videoUnits = kClockRate * c.videoSeconds / c.videoFrames;
    // Both rates start together, as at the start of a show.
    AdvanceToMultipleOf(std::lcm(drawUnits, videoUnits));
    SetHeadlessFrameRate(c.drawFrames, c.drawSeconds);
    int64_t began = HeadlessTime();
    std::vector<int> shown;
    int64_t first = -1;
    clear_to_color(screen, 0);
    SetVideoSink(c.videoFrames, c.videoSeconds, [&](int64_t frame) {
      if (first < 0) first = frame;
      EXPECT_EQ(frame, first + int64_t(shown.size()));
      shown.push_back(getpixel(screen, 0, 0));
    });
    for (int i = 1; i <= 12; ++i) {
      WaitVBL();
      clear_to_color(screen, i);
    }
    SetVideoSink(0, 0, nullptr);
    EXPECT_EQ(first * videoUnits, began);
    ASSERT_GE(shown.size(), 8u);
    shown.resize(8);
    EXPECT_EQ(shown, std::vector<int>(c.expected, c.expected + 8))
        << c.drawFrames << "/" << c.drawSeconds << " drawn, " << c.videoFrames << " video";
    EXPECT_EQ(HeadlessTime() - began, 12 * drawUnits);
  }
}

// The screen as RGB triplets, and through the frame's luma plane.
struct Scaled {
  std::vector<uint8_t> frame;
  int width, height;
  const uint8_t *rgb(int x, int y) const { return &frame[(size_t(y) * width + x) * 3]; }
};

Scaled Scale(BITMAP *screen, const RGB *palette, int width, int height,
             FrameLayout layout = FrameLayout::rgb24) {
  FrameScaler scaler(width, height, layout);
  Scaled scaled{std::vector<uint8_t>(scaler.frameBytes()), width, height};
  scaler.scale(screen, palette, scaled.frame.data());
  return scaled;
}

TEST(FrameScaler, WholeFactorsCopyPixelsAndFractionsBlendTheCoveredArea) {
  PALETTE palette = {};
  palette[1] = {63, 0, 0, 0};
  palette[2] = {0, 63, 0, 0};
  palette[3] = {63, 63, 63, 0};
  BITMAP *screen = create_bitmap_ex(8, 2, 2);
  putpixel(screen, 0, 0, 0);
  putpixel(screen, 1, 0, 1);
  putpixel(screen, 0, 1, 2);
  putpixel(screen, 1, 1, 3);
  // Twice the size: each pixel a 2x2 square, through the palette.
  Scaled twice = Scale(screen, palette, 4, 4);
  const uint8_t colours[4][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {255, 255, 255}};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const uint8_t *expected = colours[(y / 2) * 2 + x / 2];
      EXPECT_EQ(std::vector<uint8_t>(twice.rgb(x, y), twice.rgb(x, y) + 3),
                std::vector<uint8_t>(expected, expected + 3))
          << x << "," << y;
    }
  }
  // Three columns for two pixels: the middle one is half black, half red.
  Scaled wider = Scale(screen, palette, 3, 2);
  EXPECT_EQ(wider.rgb(0, 0)[0], 0);
  EXPECT_EQ(wider.rgb(1, 0)[0], 128);
  EXPECT_EQ(wider.rgb(2, 0)[0], 255);
  // 2 rows into 5: the middle row takes half of each, as green and white mix below.
  Scaled taller = Scale(screen, palette, 2, 5);
  EXPECT_EQ(std::vector<uint8_t>(taller.rgb(0, 2), taller.rgb(0, 2) + 3),
            (std::vector<uint8_t>{0, 128, 0}));
  EXPECT_EQ(std::vector<uint8_t>(taller.rgb(1, 1), taller.rgb(1, 1) + 3),
            (std::vector<uint8_t>{255, 0, 0}));
  destroy_bitmap(screen);
}

TEST(FrameScaler, HicolourAndTheHighDefinitionPlanes) {
  BITMAP *screen = create_bitmap_ex(16, 2, 2);
  auto put = [&](int x, int y, int r, int g, int b) {
    reinterpret_cast<uint16_t *>(screen->line[y])[x] = uint16_t(r << 11 | g << 5 | b);
  };
  put(0, 0, 31, 0, 0);
  put(1, 0, 31, 0, 0);
  put(0, 1, 31, 63, 31);
  put(1, 1, 0, 0, 0);
  Scaled rgb = Scale(screen, nullptr, 2, 2);
  EXPECT_EQ(std::vector<uint8_t>(rgb.frame.begin(), rgb.frame.end()),
            (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0, 0}));
  // BT.709 limited range: red is 63/102/240; white 235 and black 16 with grey chroma.
  Scaled planes = Scale(screen, nullptr, 4, 4, FrameLayout::yuv420);
  const uint8_t *luma = planes.frame.data();
  EXPECT_EQ(luma[0], 63);
  EXPECT_EQ(luma[3], 63);
  EXPECT_EQ(luma[2 * 4 + 0], 235);
  EXPECT_EQ(luma[3 * 4 + 3], 16);
  const uint8_t *cb = luma + 16, *cr = cb + 4;
  EXPECT_EQ(cb[0], 102);
  EXPECT_EQ(cr[0], 240);
  EXPECT_EQ(cb[3], 128);
  EXPECT_EQ(cr[3], 128);
  // No screen (between modes): black.
  Scaled none = Scale(nullptr, nullptr, 4, 4, FrameLayout::yuv420);
  EXPECT_EQ(none.frame[0], 16);
  EXPECT_EQ(none.frame[16], 128);
  destroy_bitmap(screen);
}

TEST_F(VideoFramesTest, AWavFileEndsAtExactlyTheLengthAsked) {
  std::string folder = EnterTemporaryFolder();
  std::vector<int16_t> sound(20);
  for (size_t i = 0; i < sound.size(); ++i) sound[i] = int16_t(i + 1);
  const struct { int64_t length; } cases[] = {{25}, {4}};
  for (const auto &c : cases) {
    WavFile wav;
    ASSERT_TRUE(wav.open("sound.wav", 44100));
    ASSERT_TRUE(wav.append(sound.data(), 10));
    ASSERT_TRUE(wav.close(c.length));
    std::ifstream in("sound.wav", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), size_t(44 + 4 * c.length));
    auto little = [&](size_t at) {
      return uint32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    };
    EXPECT_EQ(little(4), 36 + 4 * c.length);
    EXPECT_EQ(little(24), 44100u);
    EXPECT_EQ(little(40), 4 * c.length);
    // The sound as given, then silence.
    for (int64_t i = 0; i < 2 * c.length; ++i) {
      int16_t sample = int16_t(bytes[44 + 2 * i] | bytes[45 + 2 * i] << 8);
      EXPECT_EQ(sample, i < 20 ? sound[i] : 0) << i;
    }
  }
}

}  // namespace
