// The 16-bit colour layout the shows are written for, set on Allegro by every backend.
#pragma once

// Red in bits 11-15, green in 5-10, blue in 0-4, as a 16-bit X11 mode has them: the effects
// take pixels apart at these positions, and every backend must give the same colours. Allegro
// starts with its own default (red in the low bits) and puts it back at each graphics mode set
// whose display is not 16-bit 5-6-5, so a backend sets this again after each one.
void UseX11PixelLayout();
