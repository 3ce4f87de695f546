// The desktop the live backend's windows open on, on Windows: its size from Allegro, the work
// area beside the taskbar and the refresh rate from the system, the window placed and named
// through Allegro.
#include <allegro.h>
// After allegro.h: Allegro's Windows driver, with windows.h.
#include <winalleg.h>

#include "x_desktop.h"

WorkArea DesktopWorkArea() {
  WorkArea area;
  area.size = DesktopSize();
  RECT rectangle;
  if (SystemParametersInfo(SPI_GETWORKAREA, 0, &rectangle, 0) && rectangle.right > rectangle.left &&
      rectangle.bottom > rectangle.top) {
    area.x = int(rectangle.left);
    area.y = int(rectangle.top);
    area.size = {int(rectangle.right - rectangle.left), int(rectangle.bottom - rectangle.top)};
    area.fromWindowManager = true;
  }
  return area;
}

void MoveWindowTo(int x, int y) {
  HWND window = win_get_window();
  if (!window) return;
  // The picture is the window's client area: the frame goes above and to the left of it.
  RECT frame;
  POINT client = {0, 0};
  if (!GetWindowRect(window, &frame) || !ClientToScreen(window, &client)) return;
  SetWindowPos(window, nullptr, x - (client.x - frame.left), y - (client.y - frame.top), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void NameWindows(const char *name) {
  // Windows names a program's window by its title; its icon is the program's own.
  set_window_title(name);
}

double DisplayRefreshRate() {
  DEVMODE mode = {};
  mode.dmSize = sizeof mode;
  if (!EnumDisplaySettings(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return 0;
  // 0 and 1 stand for the hardware's default rate, which the system does not name.
  return mode.dmDisplayFrequency > 1 ? double(mode.dmDisplayFrequency) : 0;
}
