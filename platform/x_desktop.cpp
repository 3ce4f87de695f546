// The desktop the live backend's windows open on, asked through Allegro's X11 driver.
#include "x_desktop.h"

#include <allegro.h>
// After allegro.h: Allegro's X11 driver globals, with Xlib.
#include <xalleg.h>
#include <X11/Xatom.h>

Size DesktopSize() {
  Size size;
  if (get_desktop_resolution(&size.width, &size.height) != 0) size = {};
  return size;
}

WorkArea DesktopWorkArea() {
  WorkArea area;
  area.size = DesktopSize();
  if (!_xwin.display) return area;
  XLOCK();
  // Window managers publish the rectangle left by their panels, one per virtual desktop.
  Atom workArea = XInternAtom(_xwin.display, "_NET_WORKAREA", True);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *value = nullptr;
  if (workArea != None &&
      XGetWindowProperty(_xwin.display, XDefaultRootWindow(_xwin.display), workArea, 0, 4, False,
                         XA_CARDINAL, &type, &format, &count, &after, &value) == Success &&
      type == XA_CARDINAL && format == 32 && count == 4) {
    // Xlib hands 32-bit properties over as longs.
    const long *rectangle = reinterpret_cast<const long *>(value);
    if (rectangle[2] > 0 && rectangle[3] > 0) {
      area.x = int(rectangle[0]);
      area.y = int(rectangle[1]);
      area.size = {int(rectangle[2]), int(rectangle[3])};
      area.fromWindowManager = true;
    }
  }
  if (value) XFree(value);
  XUNLOCK();
  return area;
}

void MoveWindowTo(int x, int y) {
  if (!_xwin.display || _xwin.wm_window == None) return;
  XLOCK();
  XMoveWindow(_xwin.display, _xwin.wm_window, x, y);
  XSync(_xwin.display, False);
  XUNLOCK();
}
