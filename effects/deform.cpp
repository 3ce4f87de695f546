// Deformation: a picture pushed sideways, pixel by pixel, by the values of a deform bitmap.
#include "variant.h"

void DeformBitmapScroll(BITMAP *dest, BITMAP *src, BITMAP *deform, int deformX, int deformY,
                        int srcX, int srcY) {
  // Every access goes through Allegro's line functions, so screen bitmaps
  // serve as well as memory ones.
  for (int y = 0; y < dest->h; ++y) {
    for (int x = 0; x < dest->w; ++x) {
      uintptr_t line = bmp_read_line(deform, deformY + y);
      int shift = bmp_read8(line + deformX + x);
      bmp_unwrite_line(deform);
      line = bmp_read_line(src, srcY + y);
      int pixel = bmp_read8(line + srcX + x + shift);
      bmp_unwrite_line(src);
      line = bmp_write_line(dest, y);
      bmp_write8(line + x, pixel);
      bmp_unwrite_line(dest);
    }
  }
}
