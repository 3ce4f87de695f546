// The live display's arithmetic: whole factors that fit a window's room or the whole desktop,
// square or 4:3, the room a window has, what is said about it, and the settings that steer it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "picture_fit.h"
#include "settings.h"

namespace {

constexpr Size k320x200{320, 200};
constexpr Size k320x240{320, 240};
constexpr Size k640x400{640, 400};
constexpr Size k640x480{640, 480};

TEST(PictureFit, LargestWholeFactorsThatFit) {
  const Size window1080 = WindowRoom({1920, 1080}, false);
  const Size window1024 = WindowRoom({1280, 1024}, false);
  const Size window1200 = WindowRoom({1920, 1200}, false);
  const struct {
    Size screen, room;
    Aspect aspect;
    int maxAcross;
    Scale expected;
  } cases[] = {
      // Windows: 4x and 2x on a 1920x1080 desktop, 3x and 1x on 1280x1024.
      {k320x200, window1080, Aspect::square, 0, {4, 4}},
      {k640x480, window1080, Aspect::square, 0, {2, 2}},
      {k640x400, window1080, Aspect::square, 0, {2, 2}},
      {k320x200, window1024, Aspect::square, 0, {3, 3}},
      {k640x480, window1024, Aspect::square, 0, {1, 1}},
      // A factor asked for is kept when it fits and lowered when it does not.
      {k320x200, window1080, Aspect::square, 2, {2, 2}},
      {k320x200, window1080, Aspect::square, 8, {4, 4}},
      // The whole desktop, for full screen.
      {k320x200, {1920, 1080}, Aspect::square, 0, {5, 5}},
      {k320x240, {1920, 1080}, Aspect::square, 0, {4, 4}},
      {k640x480, {1280, 1024}, Aspect::square, 0, {2, 2}},
      // A desktop smaller than the mode still shows it, at 1x.
      {k640x480, {320, 240}, Aspect::square, 0, {1, 1}},
      // 4:3: exactly where whole factors reach it, else the nearest pair that fits.
      {k320x200, {1920, 1200}, Aspect::fourByThree, 0, {5, 6}},
      {k320x200, {1920, 1080}, Aspect::fourByThree, 0, {4, 5}},
      {k320x200, window1080, Aspect::fourByThree, 0, {3, 4}},
      {k320x200, window1200, Aspect::fourByThree, 0, {4, 5}},
      {k320x200, {3840, 2400}, Aspect::fourByThree, 0, {10, 12}},
      {k320x200, {3840, 2400}, Aspect::fourByThree, 5, {5, 6}},
      {k320x200, {3840, 2400}, Aspect::fourByThree, 4, {4, 5}},
      {k320x200, {3840, 2400}, Aspect::fourByThree, 2, {2, 2}},
      {k320x200, {640, 400}, Aspect::fourByThree, 0, {2, 2}},
      {k320x200, {320, 200}, Aspect::fourByThree, 0, {1, 1}},
      // Modes already 4:3 keep square pixels.
      {k640x480, {1920, 1080}, Aspect::fourByThree, 0, {2, 2}},
      {k320x240, {1920, 1080}, Aspect::fourByThree, 0, {4, 4}},
      {k640x400, {1920, 1200}, Aspect::fourByThree, 0, {3, 3}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height) + " in " +
                 std::to_string(c.room.width) + "x" + std::to_string(c.room.height) +
                 (c.aspect == Aspect::square ? " square" : " 4:3") + " at most " +
                 std::to_string(c.maxAcross));
    Scale scale = LargestFit(c.screen, c.room, c.aspect, c.maxAcross);
    EXPECT_EQ(scale.across, c.expected.across);
    EXPECT_EQ(scale.down, c.expected.down);
    if (c.room.width >= c.screen.width && c.room.height >= c.screen.height) {
      EXPECT_LE(c.screen.width * scale.across, c.room.width);
      EXPECT_LE(c.screen.height * scale.down, c.room.height);
    }
  }
  EXPECT_TRUE(ShowsFourByThree(k320x200, {5, 6}));
  EXPECT_FALSE(ShowsFourByThree(k320x200, {4, 5}));
  EXPECT_TRUE(ShowsFourByThree(k640x480, {2, 2}));
}

// wavlor2's words, each its screen and where it puts the 320x200 picture on it: on a small, a
// common and a large desktop the picture is shown no smaller than with no word, in a window or
// full screen; doubled pictures as the one they double, banded ones as 200 (the bands cut where
// they find no room), stretched ones as wide as 200 and stretched to 4:3 or the desktop's height.
TEST(PictureFit, WavlorTwosWordsShowThePictureNoSmallerThanNoWord) {
  const struct Word {
    const char *word;
    bool fullScreen;
    PictureOnScreen picture;
  } words[] = {
      {"", false, {k320x200, {0, 0, 320, 200}, k320x200}},
      {"2x", false, {k640x400, {0, 0, 640, 400}, k320x200}},
      {"200", true, {k320x200, {0, 0, 320, 200}, k320x200}},
      {"240", true, {k320x240, {0, 20, 320, 200}, k320x200}},
      {"240b", true, {k320x240, {0, 0, 320, 240}, k320x200}},
      {"480", true, {k640x480, {0, 40, 640, 400}, k320x200}},
      {"480b", true, {k640x480, {0, 0, 640, 480}, k320x200}},
  };
  const struct {
    Size desktop;
    Size shown[7];  // in the words' order
  } cases[] = {
      {{1366, 768},
       {{960, 600}, {960, 600}, {960, 600}, {960, 600}, {960, 720}, {960, 600}, {960, 720}}},
      {{1600, 900},
       {{1280, 800}, {1280, 800}, {1280, 800}, {1280, 800}, {1280, 900}, {1280, 800}, {1280, 900}}},
      {{1920, 1080},
       {{1280, 800},
        {1280, 800},
        {1600, 1000},
        {1600, 1000},
        {1600, 1080},
        {1600, 1000},
        {1600, 1080}}},
      {{3840, 2160},
       {{3200, 2000},
        {3200, 2000},
        {3200, 2000},
        {3200, 2000},
        {3200, 2160},
        {3200, 2000},
        {3200, 2160}}},
  };
  for (const auto &c : cases) {
    Size window = WindowRoom(c.desktop, false);
    Size noWord = FitPicture(words[0].picture, window, Aspect::square).shown;
    for (int i = 0; i < 7; ++i) {
      const Word &w = words[i];
      SCOPED_TRACE(std::to_string(c.desktop.width) + "x" + std::to_string(c.desktop.height) +
                   " word \"" + w.word + "\"");
      Fit fit = FitPicture(w.picture, w.fullScreen ? c.desktop : window, Aspect::square);
      EXPECT_EQ(fit.shown.width, c.shown[i].width);
      EXPECT_EQ(fit.shown.height, c.shown[i].height);
      EXPECT_GE(fit.shown.width, noWord.width);
      EXPECT_GE(fit.shown.height, noWord.height);
    }
  }
  // Until wavlor2 says where its picture is, its doubled screens are taken as its picture
  // doubled; wavlor's, and wavlor2's closing scroller's, 8-bit 640x480 screens as they are.
  EXPECT_EQ(WholeScreenPicture(k640x400, 16).source.width, 320);
  EXPECT_EQ(WholeScreenPicture(k640x480, 16).source.height, 240);
  EXPECT_EQ(WholeScreenPicture(k640x480, 8).source.width, 640);
  EXPECT_EQ(WholeScreenPicture(k320x200, 16).source.width, 320);
  // WAVLOR_SCALE counts the doubled screen's pixels: 1 shows the 2x window at 640x400.
  EXPECT_EQ(FitPicture(words[1].picture, {1904, 992}, Aspect::square, 1).shown.width, 640);
  // 4:3's tall pixels for the plain and doubled 320x200 pictures, not for 320x240 screens.
  EXPECT_EQ(FitPicture(words[1].picture, {1920, 1200}, Aspect::fourByThree).shown.height, 1200);
  Fit banded = FitPicture(words[3].picture, {1920, 1080}, Aspect::fourByThree);
  EXPECT_EQ(banded.scale.across, banded.scale.down);
}

TEST(PictureFit, AWindowsRoomLeavesItsFrameAndAPanelTheWindowManagerDoesNotName) {
  Size published = WindowRoom({1920, 1040}, true);
  Size guessed = WindowRoom({1920, 1080}, false);
  EXPECT_EQ(published.width, guessed.width);
  EXPECT_LT(published.width, 1920);
  EXPECT_LT(published.height, 1040);
  EXPECT_LT(guessed.height, published.height);
}

TEST(PictureFit, NotesSayWhatWasLoweredOrOnlyNearlyReached) {
  Size room{1904, 992};
  EXPECT_EQ(FitNote(k320x200, {4, 4}, Aspect::square, 0, room, false), "");
  EXPECT_EQ(FitNote(k320x200, {4, 4}, Aspect::square, 4, room, false), "");
  EXPECT_EQ(FitNote(k320x200, {5, 6}, Aspect::fourByThree, 0, {1920, 1200}, true), "");
  EXPECT_EQ(FitNote(k320x200, {4, 4}, Aspect::square, 8, room, false),
            "WAVLOR_SCALE 8 is too large for a 320x200 window on this desktop (room for "
            "1904x992): 4x instead");
  EXPECT_EQ(FitNote(k320x200, {4, 5}, Aspect::fourByThree, 0, {1920, 1080}, true),
            "WAVLOR_ASPECT 4:3: no whole factors that fit show 320x200 full screen at exactly "
            "4:3; nearest: 4x across, 5x down (1280x1000)");
  std::string both = FitNote(k320x200, {3, 4}, Aspect::fourByThree, 5, room, false);
  EXPECT_NE(both.find("WAVLOR_SCALE 5 is too large"), std::string::npos) << both;
  EXPECT_NE(both.find("nearest: 3x across, 4x down (960x800)"), std::string::npos) << both;
  // Full screen takes no scale setting, so there is nothing to lower.
  EXPECT_EQ(FitNote(k320x200, {5, 5}, Aspect::square, 8, {1920, 1080}, true), "");
}

TEST(PictureFit, SettingsAreReadOrRefusedInOneLine) {
  const struct {
    const char *value;
    Aspect aspect;
  } aspects[] = {{"4:3", Aspect::fourByThree},
                 {" 4:3 ", Aspect::fourByThree},
                 {"1:1", Aspect::square},
                 {"", Aspect::square}};
  for (const auto &a : aspects) {
    setenv("WAVLOR_ASPECT", a.value, 1);
    EXPECT_EQ(AspectFromEnvironment(), a.aspect) << '"' << a.value << '"';
  }
  unsetenv("WAVLOR_ASPECT");
  EXPECT_EQ(AspectFromEnvironment(), Aspect::square);
  setenv("WAVLOR_SCALE", "3", 1);
  EXPECT_EQ(ScaleFromEnvironment(), 3);
  unsetenv("WAVLOR_SCALE");
  EXPECT_EQ(ScaleFromEnvironment(), 0);

  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char *bad : {"16:9", "4:3:1", "tall"}) {
    setenv("WAVLOR_ASPECT", bad, 1);
    EXPECT_EXIT(AspectFromEnvironment(), ::testing::ExitedWithCode(kExitBadEnvironment), "") << bad;
  }
  unsetenv("WAVLOR_ASPECT");
  for (const char *bad : {"0", "9", "2x"}) {
    setenv("WAVLOR_SCALE", bad, 1);
    EXPECT_EXIT(ScaleFromEnvironment(), ::testing::ExitedWithCode(kExitBadEnvironment), "") << bad;
  }
  unsetenv("WAVLOR_SCALE");
}

}  // namespace
