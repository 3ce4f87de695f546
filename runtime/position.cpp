// The music position the scenes are timed by, with the skip key.
#include "runtime.h"

int GetPosition() {
  if (KeyDown(KEY_F1)) return kSkipPosition;
  return MusicPosition();
}
