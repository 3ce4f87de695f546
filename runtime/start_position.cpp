// Starting a show at a music position: the scenes before it are passed with the skip keys held.
#include <allegro.h>

#include <cstdlib>

#include "backend.h"
#include "recorder.h"
#include "runtime.h"

namespace {

int startPosition = -1;
bool passing = false;

}  // namespace

void ReadStartPosition() {
  const char *setting = std::getenv("WAVLOR_START");
  if (!setting || !*setting) return;
  long value = 0;
  if (!ParseSettingNumber(setting, 0, kSkipPosition - 1, &value)) {
    FailStartUp(kExitBadEnvironment,
                "bad WAVLOR_START \"%s\": give a music position, order * 256 + row (0x1a20)",
                setting);
  }
  startPosition = int(value);
  passing = true;
  // The scenes passed on the way are not heard: the music is sought to the
  // start when the scene that plays it begins.
  SetModMuted(true);
}

int StartPosition() {
  return startPosition;
}

bool PassingScenes() {
  return passing;
}

void BeginScene(const char *name, int lastPosition) {
  if (passing && lastPosition >= startPosition) {
    passing = false;
    ModSeekTo(startPosition);
    SetModMuted(false);
    RecordFromScene();
  }
  ReportScene(name);
}

void PlayScene(void (*scene)(), const char *name, int lastPosition) {
  BeginScene(name, lastPosition);
  scene();
}

bool SkipKeyHeld(int scancode) {
  // F1 passes most scenes; ESC the one that waits for an exact position.
  return passing && (scancode == KEY_F1 || scancode == KEY_ESC);
}
