// How a graphics mode's screen is enlarged on the desktop: whole factors that fit the room
// there is, with square pixels or the tall pixels of a 4:3 monitor.
#include "picture_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "settings.h"

namespace {

// A window's title bar and borders, which the window manager adds around the picture.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 40;
// A desktop panel, kept free when the window manager does not say where its panels are.
constexpr int kPanelHeight = 48;

// How far a picture of this scale is from 4:3, as the log of the ratio of its shape to 4:3's:
// 0 at exactly 4:3, equal for as much too wide as too tall.
double DistanceFromFourByThree(Size screen, Scale scale) {
  double shape = double(screen.width) * scale.across / (double(screen.height) * scale.down);
  return std::fabs(std::log(shape * 3 / 4));
}

std::string ScaleText(Scale scale, Aspect aspect) {
  char text[64];
  if (aspect == Aspect::square) {
    std::snprintf(text, sizeof text, "%dx", scale.across);
  } else {
    std::snprintf(text, sizeof text, "%dx across, %dx down", scale.across, scale.down);
  }
  return text;
}

}  // namespace

Aspect AspectFromEnvironment() {
  const char *setting = std::getenv("WAVLOR_ASPECT");
  if (!setting) return Aspect::square;
  std::string text = setting;
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  if (text.empty() || text == "1:1") return Aspect::square;
  if (text == "4:3") return Aspect::fourByThree;
  FailStartUp(kExitBadEnvironment,
              "bad WAVLOR_ASPECT \"%s\": give 4:3 for the tall pixels of a 4:3 monitor, or 1:1",
              Printable(setting).c_str());
}

int ScaleFromEnvironment() {
  const char *setting = std::getenv("WAVLOR_SCALE");
  if (!setting || !*setting) return 0;
  long factor = 1;
  if (!ParseSettingNumber(setting, 1, 8, &factor)) {
    FailStartUp(kExitBadEnvironment, "bad WAVLOR_SCALE \"%s\": give a whole factor, 1 to 8",
                Printable(setting).c_str());
  }
  return int(factor);
}

Scale LargestFit(Size screen, Size room, Aspect aspect, int maxAcross) {
  int mostAcross = std::max(1, room.width / screen.width);
  int mostDown = std::max(1, room.height / screen.height);
  if (maxAcross > 0) mostAcross = std::min(mostAcross, maxAcross);
  if (aspect == Aspect::square) {
    int factor = std::min(mostAcross, mostDown);
    return {factor, factor};
  }
  Scale best;
  double bestDistance = DistanceFromFourByThree(screen, best);
  for (int across = 1; across <= mostAcross; ++across) {
    for (int down = 1; down <= mostDown; ++down) {
      Scale scale{across, down};
      double distance = DistanceFromFourByThree(screen, scale);
      bool nearer = distance < bestDistance - 1e-9;
      bool asNearAndLarger =
          distance < bestDistance + 1e-9 && across * down > best.across * best.down;
      if (nearer || asNearAndLarger) {
        best = scale;
        bestDistance = distance;
      }
    }
  }
  return best;
}

bool ShowsFourByThree(Size screen, Scale scale) {
  return 3L * screen.width * scale.across == 4L * screen.height * scale.down;
}

PictureOnScreen WholeScreenPicture(Size screen, int depth) {
  bool doubled =
      depth == 16 && screen.width == 640 && (screen.height == 400 || screen.height == 480);
  int times = doubled ? 2 : 1;
  return {
      screen, {0, 0, screen.width, screen.height}, {screen.width / times, screen.height / times}};
}

Fit FitPicture(const PictureOnScreen &picture, Size room, Aspect aspect, int askedScale) {
  const Rect &region = picture.region;
  Fit fit;
  fit.source = picture.source;
  int doubling = std::max(1, region.width / std::max(1, picture.source.width));
  bool stretched =
      long(region.height) * picture.source.width != long(region.width) * picture.source.height;
  if (ShowsFourByThree(picture.screen, {1, 1}) || stretched) aspect = Aspect::square;
  fit.scale = LargestFit(picture.source, room, aspect, askedScale * doubling);
  fit.shown = {fit.source.width * fit.scale.across, fit.source.height * fit.scale.down};
  if (stretched) {
    int toFourByThree = int(long(region.height) * fit.shown.width / region.width);
    fit.shown.height = std::max(fit.shown.height, std::min(toFourByThree, room.height));
  }
  return fit;
}

Size WindowRoom(Size workArea, bool fromWindowManager) {
  int height = workArea.height - kFrameHeight - (fromWindowManager ? 0 : kPanelHeight);
  return {workArea.width - kFrameWidth, height};
}

std::string FitNote(Size picture, Scale scale, Aspect aspect, int askedScale, Size room,
                    bool fullScreen, int doubling) {
  std::string note;
  char text[256];
  if (!fullScreen && askedScale * doubling > scale.across) {
    // A doubled screen's picture may be shown at an odd factor, half a factor of the screen's.
    char instead[64];
    if (doubling > 1) {
      std::snprintf(instead, sizeof instead, "%dx%d", picture.width * scale.across,
                    picture.height * scale.down);
    } else {
      std::snprintf(instead, sizeof instead, "%s", ScaleText(scale, aspect).c_str());
    }
    std::snprintf(text, sizeof text,
                  "WAVLOR_SCALE %d is too large for a %dx%d window on this desktop (room for "
                  "%dx%d): %s instead",
                  askedScale, picture.width * doubling, picture.height * doubling, room.width,
                  room.height, instead);
    note = text;
  }
  if (aspect == Aspect::fourByThree && !ShowsFourByThree(picture, scale)) {
    std::snprintf(text, sizeof text,
                  "WAVLOR_ASPECT 4:3: no whole factors that fit show %dx%d%s at exactly 4:3; "
                  "nearest: %s (%dx%d)",
                  picture.width, picture.height, fullScreen ? " full screen" : " in a window",
                  ScaleText(scale, aspect).c_str(), picture.width * scale.across,
                  picture.height * scale.down);
    note += (note.empty() ? "" : "; ") + std::string(text);
  }
  return note;
}
