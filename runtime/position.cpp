// The music position the scenes are timed by, and the skip key.
#include "runtime.h"

int MusicPosition() {
  // Order first, then row: a read across the step to a new order may give the
  // old order with row 0 once, which the next read corrects.
  int order = mi.order.load(std::memory_order_relaxed);
  int row = mi.row.load(std::memory_order_relaxed);
  return order * 256 + row;
}

int GetPosition() {
  if (KeyDown(KEY_F1)) return kSkipPosition;
  return MusicPosition();
}
