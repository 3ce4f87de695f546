// Starting a show at a music position: the scenes before it are passed with the skip keys held,
// on a virtual clock and unseen (passing_platform.cpp), and the music sought to the position.
#include <allegro.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "backend.h"
#include "passing_platform.h"
#include "recorder.h"
#include "runtime.h"

namespace {

int startPosition = -1;
const char *startSetting = "";
bool passing = false;

}  // namespace

void ReadStartPosition() {
  const char *setting = std::getenv("WAVLOR_START");
  if (!setting || !*setting) return;
  long value = 0;
  if (!ParseSettingNumber(setting, 0, kSkipPosition - 1, &value)) {
    FailStartUp(kExitBadEnvironment,
                "bad WAVLOR_START \"%s\": give a music position, order * 256 + row (0x1a20)",
                Printable(setting).c_str());
  }
  startPosition = int(value);
  startSetting = setting;
  passing = true;
  // The scenes passed on the way are not heard: the music is sought to the
  // start when the scene that plays it begins.
  SetModMuted(true);
}

std::string StartPositionProblem(const JGMOD *module, int showLastPosition) {
  if (startPosition < 0) return "";
  int lastOrder = ModOrderCount(module) - 1;
  int last = std::min(showLastPosition, lastOrder * 256 + ModOrderRows(module, lastOrder) - 1);
  int order = startPosition >> 8, rows = ModOrderRows(module, order);
  char problem[200];
  if (startPosition > last) {
    std::snprintf(problem, sizeof problem,
                  "bad WAVLOR_START \"%s\": past the end of the show; the last position it can "
                  "start at is 0x%04x",
                  Printable(startSetting).c_str(), last);
  } else if ((startPosition & 0xff) >= rows) {
    // The player cannot be sought to a row its pattern does not have.
    std::snprintf(problem, sizeof problem,
                  "bad WAVLOR_START \"%s\": order 0x%02x has %d rows, 0x%04x to 0x%04x",
                  Printable(startSetting).c_str(), order, rows, order * 256,
                  order * 256 + rows - 1);
  } else {
    return "";
  }
  return problem;
}

int StartPosition() {
  return startPosition;
}

bool PassingScenes() {
  return passing;
}

void BeginScene(const char *name, int lastPosition) {
  if (passing && lastPosition >= startPosition) {
    // The window opens (or the page's canvas takes its size) now, with the scene it shows.
    EndPassingPlatform();
    passing = false;
    ModSeekTo(startPosition);
    SetModMuted(false);
    RecordFromScene();
  }
  ReportScene(name);
  BeginMusicWait(lastPosition);
}

void PlayScene(void (*scene)(), const char *name, int lastPosition) {
  BeginScene(name, lastPosition);
  scene();
}

bool SkipKeyHeld(int scancode) {
  // F1 passes most scenes; ESC the one that waits for an exact position. A song that stopped
  // holds ESC only: F1 would hold the scenes it pauses for ever.
  if (scancode == KEY_ESC && MusicStopped()) return true;
  return passing && (scancode == KEY_F1 || scancode == KEY_ESC);
}
