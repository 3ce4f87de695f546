// Recording in a build that cannot record video (WebAssembly): a run that asks for it is refused.
#include <cstdlib>

#include "recorder.h"
#include "settings.h"

void StartRecorderFromEnvironment(int) {
  const char *file = std::getenv("WAVLOR_RECORD");
  if (file && *file) FailStartUp(kExitBadEnvironment, "WAVLOR_RECORD: this build cannot record");
}

void RecordFromScene() {}

void RecordShowEnded() {}
