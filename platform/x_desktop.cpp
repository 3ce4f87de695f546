// The desktop the live backend's windows open on, asked through Allegro's X11 driver, and
// what its windows tell the desktop about themselves.
#include "x_desktop.h"

#include <allegro.h>
// After allegro.h: Allegro's X11 driver globals, with Xlib.
#include <xalleg.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/xf86vmode.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "window_icon.h"

namespace {

void SetCardinals(Window window, const char *property, const std::vector<unsigned long> &values) {
  Atom atom = XInternAtom(_xwin.display, property, False);
  // Xlib takes 32-bit properties as longs.
  XChangeProperty(_xwin.display, window, atom, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(values.data()), int(values.size()));
}

void NameWindow(Window window, const char *name) {
  std::vector<char> text(name, name + std::strlen(name) + 1);
  XClassHint hint{text.data(), text.data()};
  XSetClassHint(_xwin.display, window, &hint);
  XStoreName(_xwin.display, window, name);
  Atom utf8 = XInternAtom(_xwin.display, "UTF8_STRING", False);
  XChangeProperty(_xwin.display, window, XInternAtom(_xwin.display, "_NET_WM_NAME", False), utf8, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char *>(name),
                  int(std::strlen(name)));
  static const std::vector<unsigned long> icon = WindowIconCardinals();
  SetCardinals(window, "_NET_WM_ICON", icon);
  // A process id means something only with the machine it runs on.
  SetCardinals(window, "_NET_WM_PID", {static_cast<unsigned long>(getpid())});
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0) {
    char *hostText = host;
    XTextProperty machine;
    if (XStringListToTextProperty(&hostText, 1, &machine)) {
      XSetWMClientMachine(_xwin.display, window, &machine);
      XFree(machine.value);
    }
  }
}

}  // namespace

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

void NameWindows(const char *name) {
  if (!_xwin.display) return;
  // Allegro's own copies, which it gives the windows it makes and the title it sets again.
  xwin_set_window_name(name, name);
  set_window_title(name);
  XLOCK();
  for (Window window : {_xwin.wm_window, _xwin.fs_window}) {
    if (window != None) NameWindow(window, name);
  }
  XFlush(_xwin.display);
  XUNLOCK();
}

double DisplayRefreshRate() {
  if (!_xwin.display) return 0;
  double rate = 0;
  XLOCK();
  int eventBase = 0, errorBase = 0, dotClock = 0;
  XF86VidModeModeLine line{};
  if (XF86VidModeQueryExtension(_xwin.display, &eventBase, &errorBase) &&
      XF86VidModeGetModeLine(_xwin.display, _xwin.screen, &dotClock, &line) && line.htotal > 0 &&
      line.vtotal > 0) {
    // The dot clock is in kilohertz.
    rate = dotClock * 1000.0 / (double(line.htotal) * line.vtotal);
  }
  if (line.privsize > 0 && line.c_private) XFree(line.c_private);
  XUNLOCK();
  return rate;
}
