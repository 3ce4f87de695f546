// What several of wavlor's scenes share: angles of the frame clock, presenting a frame with the
// corner animation, the roaming background, and fixing a textured object's mapping.
#pragma once

#include <allegro.h>

#include <cstdint>

#include "z3d.h"

// The Allegro angle f x perTick (16.16), taken modulo a full turn so that any
// frame clock serves: AngleOf(f) is the angle f, AngleOf(f, 0x8000) the angle
// f/2 kept with its fraction.
inline fixed AngleOf(int f, fixed perTick = 0x10000) {
  return fixed((uint32_t(f) * uint32_t(perTick)) & 0xffffff);
}

// fixtoi of amount x sin (or cos) of an angle: a whole-pixel swing.
inline int Swing(int amount, fixed wave) {
  return fixtoi(amount * wave);
}

// Waits for the frame, draws the corner animation and shows the previous picture.
void PresentWithCounter();
// A window wandering and zooming over datafile object 3, stretched over the buffer.
void DrawRoamingBackground(int f);
// The start of a pass of the glenz scenes (city, eye, final): present, draw
// the roaming background, then draw translucently through tableGlenz3.
void BeginGlenzPass();
// Sets an object's mode and texture and fixes its texture coordinates from
// its rest pose, straight ahead at 400 units.
void MapAtRestPose(Z3DObject *object, int rendering, BITMAP *texture);
