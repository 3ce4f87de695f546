// A virtual X desktop of a chosen size for one test, and what the test sees and does on it: the
// windows shown, the picture on the screen, keys pressed in a window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class VirtualDesktop {
 public:
  // Starts an Xvfb server of this size and colour depth (black, no window manager) and connects
  // to it.
  VirtualDesktop(int width, int height, int depth = 24);
  // Stops the server.
  ~VirtualDesktop();
  VirtualDesktop(const VirtualDesktop &) = delete;
  VirtualDesktop &operator=(const VirtualDesktop &) = delete;

  // The value of DISPLAY for programs shown here, or empty when the server did not start.
  const std::string &name() const { return name_; }
  int width() const { return width_; }
  int height() const { return height_; }

  struct Window {
    unsigned long id = 0;  // the window keys go to: the top-level window's first child
    int x = 0, y = 0, width = 0, height = 0;
  };
  // The top-level windows shown, the topmost last.
  std::vector<Window> shownWindows();

  // The whole screen as 0xRRGGBB pixels, row by row; at 16 bits each component's bits repeated
  // into the low ones (5-bit 31 as 255).
  struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
  };
  Picture screenshot();

  // Presses the keys in order (X key symbols, such as XK_Alt_L), then lets them go in reverse.
  void pressKeys(unsigned long window, const std::vector<unsigned long> &keys);
  // The same, typed as a keyboard does (XTest) into the window, given the focus with the pointer
  // over it: for programs that take no sent key events (wine's).
  void typeKeys(unsigned long window, const std::vector<unsigned long> &keys);

  // Takes the server away, as when a display is lost.
  void stop();

  // Asks `test` every tenth of a second until it holds or the seconds have passed.
  static bool WaitFor(const std::function<bool()> &test, double seconds);

 private:
  int width_, height_;
  int server_ = -1;  // process id of the Xvfb server
  std::string name_;
  void *display_ = nullptr;  // Xlib's Display
};
