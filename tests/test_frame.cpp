// Frame pacing and presentation: overlay bars, display modes, wavlor2's retrace wait, screenshots.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "headless_fixture.h"

namespace {

using FrameTest = HeadlessTest;

// The expected lengths fit fps * 128 / 70 for wavlor and fps * 128 / 35 for wavlor2, rounded down
// and then capped at 126. So 68 gives 124 in wavlor, while 35 in wavlor2 would give 128 and is
// held at 126.
TEST(OverlayBarLength, ScalesPerProgramAndStopsAt126) {
  const struct {
    Program program;
    int fps, length;
  } cases[] = {
      {Program::wavlor, 0, 0},      {Program::wavlor, 35, 64},   {Program::wavlor, 68, 124},
      {Program::wavlor, 69, 126},   {Program::wavlor, 500, 126}, {Program::wavlor2, 0, 0},
      {Program::wavlor2, 1, 3},     {Program::wavlor2, 34, 124}, {Program::wavlor2, 35, 126},
      {Program::wavlor2, 100, 126},
  };
  for (const auto &c : cases) {
    // The length depends on the selected program, so the selection has to come before the call.
    SelectProgram(c.program);
    EXPECT_EQ(OverlayBarLength(c.fps), c.length) << ProgramName() << " at " << c.fps;
  }
}

// Rightmost column of the overlay's bar rows that holds the bar colour; 0 when none does.
int DrawnBarEnd(BITMAP *bitmap, int firstRow, int lastRow, int color) {
  int end = 0;
  for (int y = firstRow; y <= lastRow; ++y) {
    for (int x = 0; x < 128; ++x) {
      if (getpixel(bitmap, x, y) == color && x > end) end = x;
    }
  }
  return end;
}

TEST_F(FrameTest, WavlorOverlayShowsItsBarOnBufferAndScreen) {
  SelectProgram(Program::wavlor);
  UseMode(8, 320, 200);
  // The open-ended range holds the key from tick 0 on, so every pass of the loop below draws the
  // overlay.
  Keys("TILDE:tick=0-");
  for (int fps : {0, 1, 35, 69, 90}) {
    // Both bitmaps are wiped so that a bar left by the previous pass cannot be measured in place
    // of this one.
    clear_bitmap(buffer);
    clear_bitmap(screen);
    VBLfps = fps;
    WaitVBL();
    EXPECT_EQ(DrawnBarEnd(buffer, 1, 8, 50), OverlayBarLength(fps)) << fps;
    EXPECT_EQ(DrawnBarEnd(screen, 1, 8, 50), OverlayBarLength(fps)) << fps;
    // The frame stays whole at 0 frames per second.
    EXPECT_EQ(getpixel(buffer, 0, 5), 80) << fps;
    // Column 127 belongs to the frame. At 69 and 90 the bar ends at 126, right beside it, so a
    // longer bar would overwrite this pixel.
    EXPECT_EQ(getpixel(buffer, 127, 9), 80) << fps;
  }
}

TEST_F(FrameTest, Wavlor2OverlayBarGoesIntoTheBufferOnly) {
  PALETTE palette;
  // With every other entry black, only entry 63 can give the bar the colour looked for below.
  for (int i = 0; i < 256; ++i) palette[i] = RGB{0, 0, 0, 0};
  palette[63] = RGB{63, 32, 0, 0};
  SetPalette(palette);
  set_color_depth(8);  // the scenes' start-up code leaves the depth at 8
  Keys("TILDE:tick=0-");
  // Palette channels have 6 bits, so entry 63 becomes 63 * 4 = 252 and 32 * 4 = 128. makecol16 is
  // named outright because makecol would follow the current depth of 8.
  int barColor = makecol16(252, 128, 0);
  for (int fps : {0, 1, 20, 35, 70}) {
    clear_bitmap(buffer);
    clear_bitmap(screen);
    VBLfps = fps;
    WaitVBL();
    EXPECT_EQ(DrawnBarEnd(buffer, 0, 0, barColor), OverlayBarLength(fps)) << fps;
    EXPECT_EQ(getpixel(buffer, 0, 0), 0) << fps;
    EXPECT_EQ(DrawnBarEnd(screen, 0, 8, barColor), 0) << fps;
  }
}

// The frame shown is VBLframe / 3 modulo 9: 26 gives 8, 27 wraps to 0, and 1000 gives 333, which
// is 37 * 9, so 0 again.
TEST_F(FrameTest, CounterShowsANewFrameEveryThreeTicksAndNeverTheTenth) {
  SelectProgram(Program::wavlor);
  UseMode(8, 320, 200);
  BITMAP *frames[10];
  for (int i = 0; i < 10; ++i) {
    frames[i] = create_bitmap(4, 3);
    // Each frame is filled with 10 plus its index, so one pixel read back tells which was drawn
    // and none is mistaken for the cleared background.
    clear_to_color(frames[i], 10 + i);
    counter[i] = get_rle_sprite(frames[i]);
  }
  // A blend through this map yields the sprite's own colour whatever lies under it. It is static
  // because color_map still points to it after the test returns.
  static COLOR_MAP sourceWins;
  for (int source = 0; source < 256; ++source) {
    for (int under = 0; under < 256; ++under) sourceWins.data[source][under] = source;
  }
  color_map = &sourceWins;
  const struct {
    int vblFrame, shown;
  } cases[] = {{0, 0}, {2, 0}, {3, 1}, {26, 8}, {27, 0}, {29, 0}, {30, 1}, {1000, 0}};
  for (const auto &c : cases) {
    clear_bitmap(buffer);
    VBLframe = c.vblFrame;
    DrawCounter();
    // A frame is 4 pixels wide and 3 high, so it covers columns 227 to 230. The checks at 226 and
    // 231 catch a shift or a wider drawing.
    EXPECT_EQ(getpixel(buffer, 227, 0), 10 + c.shown) << c.vblFrame;
    EXPECT_EQ(getpixel(buffer, 230, 2), 10 + c.shown) << c.vblFrame;
    EXPECT_EQ(getpixel(buffer, 226, 0), 0) << c.vblFrame;
    EXPECT_EQ(getpixel(buffer, 231, 0), 0) << c.vblFrame;
  }
  for (int i = 0; i < 10; ++i) {
    destroy_rle_sprite(counter[i]);
    destroy_bitmap(frames[i]);
  }
}

TEST_F(FrameTest, DisplayModesPlaceThePictureAndKeepBandsBlack) {
  for (int index = 0; index < 7; ++index) {
    const DisplayModeLayout &layout = LayoutOfDisplayMode(index);
    displayMode = index;
    UseMode(16, layout.screenWidth, layout.screenHeight);
    ASSERT_EQ(screen->w, layout.screenWidth);
    ASSERT_EQ(screen->h, layout.screenHeight);
    int white = makecol16(255, 255, 255);
    // The source is white all over, so black on the screen can only come from outside the picture.
    clear_to_color(buffer, white);
    ShowBuffer(buffer);
    int right = layout.x + layout.width - 1, bottom = layout.y + layout.height - 1;
    EXPECT_EQ(getpixel(screen, layout.x, layout.y), white) << index;
    EXPECT_EQ(getpixel(screen, right, bottom), white) << index;
    EXPECT_EQ(right, layout.screenWidth - 1) << index;
    if (layout.y > 0) {
      EXPECT_EQ(getpixel(screen, 0, layout.y - 1), 0) << index;
      EXPECT_EQ(getpixel(screen, 0, 0), 0) << index;
      EXPECT_EQ(getpixel(screen, right, bottom + 1), 0) << index;
      // The band below must be as high as the one above: the rows left under the picture equal
      // layout.y.
      EXPECT_EQ(bottom + 1 + layout.y, layout.screenHeight) << index;
    } else {
      EXPECT_EQ(bottom, layout.screenHeight - 1) << index;
    }
  }
  const int expectedBands[7] = {0, 0, 0, 20, 0, 40, 0};
  for (int index = 0; index < 7; ++index)
    EXPECT_EQ(LayoutOfDisplayMode(index).y, expectedBands[index]);
}

struct Pacing {
  int vblTicks, vblFrame;
};

// The globals are copied after each wait because the next WaitVBL changes them.
std::vector<Pacing> PaceFrames(int count) {
  std::vector<Pacing> frames;
  for (int i = 0; i < count; ++i) {
    WaitVBL();
    frames.push_back({VBLticks, VBLframe});
  }
  return frames;
}

TEST_F(FrameTest, Wavlor2WaitCountsTicksSinceThePreviousFrame) {
  SetHeadlessFrameRate(70);
  for (const Pacing &p : PaceFrames(10)) EXPECT_EQ(p.vblTicks, 1);
  SetHeadlessFrameRate(35);
  // The first frame after a rate change is dropped, since its tick count may span the change.
  PaceFrames(1);
  for (const Pacing &p : PaceFrames(10)) EXPECT_EQ(p.vblTicks, 2);
}

TEST_F(FrameTest, Wavlor2WaitOnAFastMachineAlternatesAndSharesTicks) {
  // At 7000 frames a second about 100 frames fit into one tick of the 70 Hz retrace, so drawing
  // takes almost no time against the wait.
  SetHeadlessFrameRate(7000);
  PaceFrames(1);
  std::vector<Pacing> frames = PaceFrames(12);
  // Find the first call that returned at once, then expect pairs.
  size_t first = frames[0].vblTicks == 1 ? 0 : 1;
  // Each pair is a call that saw a new tick followed by one that saw none, both with the same
  // VBLframe; the next pair is one frame on. When the run starts at index 1, the last entry has no
  // partner and serves only for that comparison.
  for (size_t i = first; i + 1 < frames.size(); i += 2) {
    EXPECT_EQ(frames[i].vblTicks, 1) << i;
    EXPECT_EQ(frames[i + 1].vblTicks, 0) << i;
    EXPECT_EQ(frames[i].vblFrame, frames[i + 1].vblFrame) << i;
    if (i + 2 < frames.size()) {
      EXPECT_EQ(frames[i + 2].vblFrame, frames[i].vblFrame + 1) << i;
    }
  }
}

TEST_F(FrameTest, TimerHandlerMeasuresFramesPerSecondAndSetsTheSpeedScale) {
  SelectProgram(Program::wavlor2);
  ASSERT_EQ(VBLfps, 100);
  // WaitVBL works out the scale from VBLfps as 50 / fps, so 100 gives 0.5 before the handler has
  // measured anything.
  WaitVBL();
  EXPECT_DOUBLE_EQ(VBLspeed, 0.5);
  InstallInt(TimerHandler, 1000);
  // 140 frames at 70 a second last two seconds, enough for the 1000 ms handler to count a full
  // one. The 60 frames at 25 below last 2.4 seconds for the same reason.
  PaceFrames(140);
  EXPECT_EQ(VBLfps, 70);
  EXPECT_DOUBLE_EQ(VBLspeed, 50.0 / 70);
  SetHeadlessFrameRate(25);
  PaceFrames(60);
  EXPECT_EQ(VBLfps, 25);
  EXPECT_DOUBLE_EQ(VBLspeed, 2.0);
  VBLfps = 0;  // a second with no frame keeps the last scale
  WaitVBL();
  EXPECT_DOUBLE_EQ(VBLspeed, 2.0);
}

TEST_F(FrameTest, ScreenshotNeedsTildeAndPAndHoldsThePictureWithoutOverlay) {
  EnterTemporaryFolder();
  int red = makecol16(255, 0, 0);
  clear_to_color(buffer, red);
  // The current tick sets the ends of the ranges below, so that each key is held alone for its own
  // ShowBuffer call.
  int now = RetraceCount();
  Keys("P:tick=0-" + std::to_string(now + 1));
  ShowBuffer(buffer);
  Keys("TILDE:tick=0-" + std::to_string(now + 2));
  ShowBuffer(buffer);
  EXPECT_FALSE(std::filesystem::exists("dump.tga"));
  Keys("TILDE:tick=0- P:tick=0-");
  // The call with TILDE held may have drawn the overlay into the buffer, so it is filled again
  // before the picture that is saved.
  clear_to_color(buffer, red);
  ShowBuffer(buffer);
  ASSERT_TRUE(std::filesystem::exists("dump.tga"));
  // Without conversion the file loads at its own depth, which is why the channels below are read
  // with the depth of the loaded bitmap.
  set_color_conversion(COLORCONV_NONE);
  PALETTE palette;
  BITMAP *shot = load_bitmap("dump.tga", palette);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->w, 320);
  EXPECT_EQ(shot->h, 200);
  // Taken before the overlay was drawn over the corner.
  int depth = bitmap_color_depth(shot), corner = getpixel(shot, 0, 0);
  EXPECT_EQ(getr_depth(depth, corner), 255);
  EXPECT_EQ(getg_depth(depth, corner), 0);
  EXPECT_EQ(getb_depth(depth, corner), 0);
  // This shows that the overlay really was drawn in that call; otherwise the red corner in the
  // file would prove nothing about the order.
  EXPECT_NE(getpixel(buffer, 0, 0), red);
  destroy_bitmap(shot);
}

// A name the screenshot cannot take is passed by in one line, once, and left as it is; a FIFO
// must not hold the show up waiting for a reader.
TEST_F(FrameTest, AScreenshotNameTakenByAFolderOrAFifoIsPassedBy) {
  EnterTemporaryFolder();
  const struct {
    const char *name;
    void (*make)();
    const char *line;
  } cases[] = {
      {"a folder",
       [] {
         std::filesystem::create_directories("dump.tga/mine");
         std::ofstream("dump.tga/mine/notes.txt") << "notes\n";
       },
       "is a folder; name a file inside it"},
      {"a FIFO", [] { ASSERT_EQ(mkfifo("dump.tga", 0666), 0); }, "is a FIFO, not a file"},
  };
  Keys("TILDE:tick=0- P:tick=0-");
  for (const auto &c : cases) {
    std::filesystem::remove_all("dump.tga");
    c.make();
    // The type is read from the name itself, without opening it, so a FIFO cannot block here.
    auto kind = std::filesystem::symlink_status("dump.tga").type();
    ::testing::internal::CaptureStderr();
    // The keys stay held for three frames, yet exactly one line is expected. The FIFO case must
    // print its own line even though the folder was reported before it.
    for (int frame = 0; frame < 3; ++frame) ShowBuffer(buffer);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string(ProgramName()) + ": no screenshot: dump.tga " + c.line + "\n")
        << c.name;
    EXPECT_EQ(std::filesystem::symlink_status("dump.tga").type(), kind) << c.name;
    if (kind == std::filesystem::file_type::directory) {
      EXPECT_TRUE(std::filesystem::exists("dump.tga/mine/notes.txt"));
    }
  }
}

}  // namespace
