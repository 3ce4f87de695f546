// Deformation: a picture pushed sideways, pixel by pixel, by the values of a deform bitmap.
#include "variant.h"

void DeformBitmapScrollByPixel(BITMAP *dest, BITMAP *src, BITMAP *deform, int deformX, int deformY,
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

void DeformBitmapScrollByRow(BITMAP *dest, BITMAP *src, BITMAP *deform, int deformX, int deformY,
                             int srcX, int srcY) {
  // The same reads and writes in the same order as above, so even a
  // destination that shares memory with the source gives the same picture.
  for (int y = 0; y < dest->h; ++y) {
    const uint8_t *shifts = deform->line[deformY + y] + deformX;
    const uint8_t *from = src->line[srcY + y] + srcX;
    uint8_t *to = dest->line[y];
    for (int x = 0; x < dest->w; ++x) to[x] = from[x + shifts[x]];
  }
}

void DeformBitmapScroll(BITMAP *dest, BITMAP *src, BITMAP *deform, int deformX, int deformY,
                        int srcX, int srcY) {
  // Memory bitmaps hold their rows in plain memory: a line is fetched once a row
  // instead of three times a pixel.
  if (is_memory_bitmap(dest) && is_memory_bitmap(src) && is_memory_bitmap(deform)) {
    DeformBitmapScrollByRow(dest, src, deform, deformX, deformY, srcX, srcY);
  } else {
    DeformBitmapScrollByPixel(dest, src, deform, deformX, deformY, srcX, srcY);
  }
}
