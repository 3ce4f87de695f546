// The music position the scenes are timed by, and the skip key.
#include "runtime.h"

int MusicPosition() {
  // Order first (acquired), then row: the player stores the row before the
  // order, so a read across the step to a new order gives at worst the old
  // order with the new row, a position too small, which the next read corrects.
  int order = mi.order.load(std::memory_order_acquire);
  int row = mi.row.load(std::memory_order_relaxed);
  return order * 256 + row;
}

int GetPosition() {
  if (KeyDown(KEY_F1)) return kSkipPosition;
  return MusicPosition();
}
