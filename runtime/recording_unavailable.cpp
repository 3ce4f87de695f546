// Recording in a build that cannot record video (WebAssembly): a run that asks for it is refused.
#include <cstdlib>

#include "platform.h"
#include "recorder.h"
#include "runtime.h"

void StartRecorderFromEnvironment() {
  const char *file = std::getenv("WAVLOR_RECORD");
  if (file && *file) FailStartUp(kExitBadEnvironment, "WAVLOR_RECORD: this build cannot record");
}

void RecordFromScene() {}

void RecordShowEnded() {}
