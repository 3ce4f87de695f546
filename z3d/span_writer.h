// Spans of one row written straight into an 8-bit memory bitmap: the pixels Allegro's horizontal
// line draws there, solid or through the colour map, without its call through the bitmap's
// table for every row.
#pragma once

#include <algorithm>
#include <cstring>

#include <allegro.h>
#include <allegro/internal/aintern.h>

struct SpanWriter {
  BITMAP *bmp;
  int color;
  const unsigned char *blend;  // the colour map's row for the colour, when translucent

  // x1 to x2 of row y, x1 <= x2, clipped as Allegro's 8-bit horizontal line clips it.
  void operator()(int x1, int y, int x2) const {
    if (bmp->clip) {
      x1 = std::max(x1, bmp->cl);
      x2 = std::min(x2, bmp->cr - 1);
      if (x1 > x2 || y < bmp->ct || y >= bmp->cb) return;
    }
    unsigned char *row = bmp->line[y];
    if (!blend) {
      std::memset(row + x1, color, x2 - x1 + 1);
      return;
    }
    for (int x = x1; x <= x2; ++x) row[x] = blend[row[x]];
  }
};

// The writer for the current drawing mode; false where only Allegro's line can draw (another
// kind of bitmap or depth, a mode other than solid and translucent).
inline bool SpanWriterFor(BITMAP *bitmap, int color, SpanWriter *writer) {
  bool translucent = _drawing_mode == DRAW_MODE_TRANS;
  if (!is_memory_bitmap(bitmap) || bitmap_color_depth(bitmap) != 8 ||
      (_drawing_mode != DRAW_MODE_SOLID && !translucent)) {
    return false;
  }
  *writer = {bitmap, color, translucent ? color_map->data[color & 255] : nullptr};
  return true;
}
