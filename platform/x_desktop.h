// The desktop the live backend's windows open on, asked through Allegro's X11 driver
// (x_desktop.cpp; on Windows, win_desktop.cpp), and what its windows tell the desktop about
// themselves.
#pragma once

#include <allegro.h>

#include "picture_fit.h"

// The part of the desktop windows may cover: the work area the window manager publishes
// (without its panels), or the whole desktop when there is none.
struct WorkArea {
  int x = 0, y = 0;
  Size size;
  bool fromWindowManager = false;
};

// The desktop's size at its current resolution, as Allegro's system driver tells it on every
// system; none when it cannot.
inline Size DesktopSize() {
  Size size;
  if (get_desktop_resolution(&size.width, &size.height) != 0) size = {};
  return size;
}
WorkArea DesktopWorkArea();
// Moves the program's window so that its picture's top-left corner is at (x, y).
void MoveWindowTo(int x, int y);
// Gives the program's windows (the window, and the one that covers the desktop when full
// screen) `name` as their class, name and title, the shows' icon and the process id, for the
// window manager, task bars and switchers.
void NameWindows(const char *name);
// The display's refresh rate in hertz, 0 when the X server does not say.
double DisplayRefreshRate();
