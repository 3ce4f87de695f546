// The 16-bit colour layout the shows are written for, set on Allegro by every backend.
#include "pixel_layout.h"

#include <allegro.h>

void UseX11PixelLayout() {
  _rgb_r_shift_16 = 11;
  _rgb_g_shift_16 = 5;
  _rgb_b_shift_16 = 0;
}
