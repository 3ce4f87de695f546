// The desktop the live backend's windows open on, asked through Allegro's X11 driver.
#pragma once

#include "picture_fit.h"

// The part of the desktop windows may cover: the work area the window manager publishes
// (without its panels), or the whole desktop when there is none.
struct WorkArea {
  int x = 0, y = 0;
  Size size;
  bool fromWindowManager = false;
};

// The desktop's size at its current resolution.
Size DesktopSize();
WorkArea DesktopWorkArea();
// Moves the program's window so that its picture's top-left corner is at (x, y).
void MoveWindowTo(int x, int y);
