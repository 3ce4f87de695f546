// The effects library's per-program setting, chosen once by EffectsSelectVariant.
#pragma once

#include <cassert>

#include "effects.h"

EffectsVariant CurrentEffectsVariant();

// Allegro's sine and cosine of a whole angle, taken modulo 256 first so that
// any int clock is a valid angle.
inline fixed SinOf(int angle) {
  return fixsin(itofix(angle & 255));
}
inline fixed CosOf(int angle) {
  return fixcos(itofix(angle & 255));
}

// Checks a caller's size contract where the check costs nothing per pixel;
// on in debug builds.
#define EFFECTS_REQUIRE(condition) assert(condition)
