// A whole show played headless and watched as a viewer would: per scene, how much of the screen
// burns out to white, and whether the picture stands still, stays black or stays white for long.
// Built once per show (SHOW_PROGRAM); the figures come from the screen as shown, never from pixel
// hashes, so the art can change under them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frame_statistics.h"
#include "headless.h"
#include "runtime.h"
#include "whole_show.h"

namespace {

const std::string kProgram = SHOW_PROGRAM;

// Plays the whole show once, as its main does, with a frame sink watching every retrace tick.
const ShowWatcher &WatchedShow() {
  static ShowWatcher watcher;
  static bool played = false;
  if (played) return watcher;
  played = true;
  std::vector<ReportedScene> scenes = PlayWholeShow(
      ASSET_DIR, [](int tick) { watcher.Watch(tick, MusicPosition(), screen, ShownPalette()); });
  watcher.Finish(scenes);
  std::printf("%s, scene by scene:\n%s", kProgram.c_str(), watcher.Table().c_str());
  return watcher;
}

std::string Describe(const ShowWatcher &show, const Stretch &s) {
  char text[200];
  std::snprintf(text, sizeof text, "%s: %s for %.1f s from %.1f s (0x%04x to 0x%04x)",
                show.Scenes()[s.scene].name.c_str(), StretchName(s.kind), s.Seconds(),
                (s.firstTick - 1) / 70.0, s.firstPosition, s.lastPosition);
  return text;
}

// A stretch a scene's own timeline holds on purpose, with the longest it may last: where it may
// lie (music positions, a few rows of slack for the frame that ends it) and why. How long it
// lasts depends on the song.
struct HeldOnPurpose {
  const char *program;
  StretchKind kind;
  int from, to;
  double longest;  // seconds
  const char *why;
};

const HeldOnPurpose kHeldOnPurpose[] = {
    // The background has faded in and the credits wait, drawing nothing, for order 2: the opening
    // has to move within 5 s of the start.
    {"wavlor", StretchKind::frozen, 0x000, 0x203, 4.1, "the credits waiting for order 2"},
    // The credits fade out and wait for order 4, row 32; the title stays black until it fades in
    // from 0x420. Black between two scenes lasts at most 2 s.
    {"wavlor", StretchKind::frozen, 0x330, 0x423, 2.0, "the credits waiting for 0x420"},
    {"wavlor", StretchKind::black, 0x330, 0x440, 2.0, "the credits faded out, the title black"},
    // The end picture stands still on the 640x480 screen until order 26, then dissolves into
    // black, which stays until order 27.
    {"wavlor", StretchKind::frozen, 0x18ff, 0x1a03, 10.0, "the end picture before it dissolves"},
    {"wavlor", StretchKind::frozen, 0x1a00, 0x1b03, 2.0, "the end picture dissolved"},
    {"wavlor", StretchKind::black, 0x1a00, 0x1b03, 2.0, "the end picture dissolved"},
    // The final scene fades to black in 64 frames from order 31 and ends at order 32: the song
    // ends within 2 s of the last fade.
    {"wavlor", StretchKind::black, 0x1f00, 0x2003, 2.0, "the final fade before the end"},
    // The lights circle wider than the screen until order 1: the lit wall stands alone.
    {"wavlor2", StretchKind::frozen, 0x000, 0x103, 6.0, "the wall before its lights come in"},
    // The dot cloud's reveal opens into a white screen, which the object grid then reveals its
    // own picture from.
    {"wavlor2", StretchKind::whiteFlash, 0x1030, 0x1103, 1.5, "the dot cloud's reveal into white"},
    {"wavlor2", StretchKind::whiteThird, 0x1030, 0x1103, 1.5, "the dot cloud's reveal into white"},
};

const HeldOnPurpose *HeldFor(const Stretch &s) {
  for (const HeldOnPurpose &h : kHeldOnPurpose) {
    if (h.program == kProgram && h.kind == s.kind && s.firstPosition >= h.from &&
        s.lastPosition <= h.to) {
      return &h;
    }
  }
  return nullptr;
}

// The scenes whose own constants keep more of the screen near-white than a tenth, and how much.
struct BrightOnPurpose {
  const char *program, *scene;
  double nearWhite;
  const char *why;
};

const BrightOnPurpose kBrightOnPurpose[] = {
    // Every point adds its full glow into a light layer that saturates, and a saturated light
    // shows any colour as white: wherever points settle the layer is white, whatever the art.
    {"wavlor2", "PartDotCloud", 0.26, "the cloud's glow saturating where points settle"},
};

TEST(ShowFrames, TheWholeShowPlaysThroughEveryScene) {
  const ShowWatcher &show = WatchedShow();
  ASSERT_GT(show.Ticks().size(), 70u * 60) << "the show did not play";
  // wavlor's ten scenes; wavlor2's nine and its closing scroller.
  EXPECT_EQ(show.Scenes().size(), 10u);
  for (const SceneFigures &s : show.Scenes()) EXPECT_GT(s.Seconds(), 0.5) << s.name;
}

// No stretch longer than 3 s stands still, stays black or keeps more than a third of the screen
// near-white, except where a scene holds its picture on purpose, and then only as long as it may.
TEST(ShowFrames, NothingStandsStillStaysBlackOrBurnsOutForMoreThanThreeSeconds) {
  const ShowWatcher &show = WatchedShow();
  for (StretchKind kind : {StretchKind::frozen, StretchKind::black, StretchKind::whiteThird}) {
    for (const Stretch &s : show.Stretches(kind, 1)) {
      if (const HeldOnPurpose *held = HeldFor(s)) {
        EXPECT_LE(s.Seconds(), held->longest) << Describe(show, s) << ": " << held->why;
      } else {
        EXPECT_LE(s.Seconds(), 3.0) << Describe(show, s);
      }
    }
  }
}

// White flashes are single frames or single rows on the beat, never a white screen that stays.
TEST(ShowFrames, WhiteFlashesAreShort) {
  const ShowWatcher &show = WatchedShow();
  for (const Stretch &s : show.Stretches(StretchKind::whiteFlash, 1)) {
    const HeldOnPurpose *held = HeldFor(s);
    EXPECT_LE(s.Seconds(), held ? held->longest : 0.5) << Describe(show, s);
  }
}

// Outside its white flashes no scene averages more than a tenth of the screen near-white: light
// brightens the pictures, it does not wash them out.
TEST(ShowFrames, NoSceneAveragesMoreThanATenthNearWhite) {
  const ShowWatcher &show = WatchedShow();
  for (const SceneFigures &s : show.Scenes()) {
    double bound = 0.10;
    for (const BrightOnPurpose &b : kBrightOnPurpose) {
      if (b.program == kProgram && b.scene == s.name) bound = b.nearWhite;
    }
    EXPECT_LE(s.nearWhite, bound) << s.name;
  }
}

// Each scene has colours of its own: at most half of its colour distribution (4 bits a channel)
// is shared with the scene before.
TEST(ShowFrames, EachSceneLooksDistinctFromTheSceneBefore) {
  const ShowWatcher &show = WatchedShow();
  const std::vector<SceneFigures> &scenes = show.Scenes();
  for (size_t k = 1; k < scenes.size(); k++) {
    EXPECT_LE(HistogramOverlap(scenes[k - 1].histogram, scenes[k].histogram), 0.5)
        << scenes[k - 1].name << " then " << scenes[k].name;
  }
}

}  // namespace
