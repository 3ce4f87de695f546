// A virtual X desktop of a chosen size for one test, and what the test sees and does on it: the
// windows shown, the picture on the screen, keys pressed in a window.
#include "virtual_desktop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

Display *Connection(void *display) {
  return static_cast<Display *>(display);
}

// One component of a pixel, by its mask, as 8 bits.
uint32_t Component(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  int shift = __builtin_ctzl(mask), bits = __builtin_popcountl(mask);
  uint32_t value = uint32_t((pixel & mask) >> shift);
  // Its bits repeated downwards, so that a full component is 255.
  uint32_t wide = 0;
  for (int filled = 0; filled < 8; filled += bits) wide |= value << (8 - bits) >> filled;
  return wide & 0xff;
}

// Windows come and go while the desktop is looked at (wine opens and closes windows of its own):
// one that vanished between listing and asking is passed over, where Xlib's own handler would end
// the test and leave the shown programs running.
int PassOverVanishedWindows(Display *, XErrorEvent *error) {
  if (error->error_code != BadWindow && error->error_code != BadDrawable) {
    char text[128];
    XGetErrorText(error->display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error on the virtual desktop: %s\n", text);
  }
  return 0;
}

}  // namespace

VirtualDesktop::VirtualDesktop(int width, int height, int depth) : width_(width), height_(height) {
  // Xvfb writes its display number into the pipe once it accepts connections.
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_t server = fork();
  if (server == 0) {
    close(fds[0]);
    // Nothing of the test runner's output held open by the server.
    if (!std::freopen("/dev/null", "w", stdout) || !std::freopen("/dev/null", "w", stderr)) {
      _exit(127);
    }
    std::string fd = std::to_string(fds[1]);
    std::string screen =
        std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    // A black desktop: whatever is not black on it was drawn by the program shown.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-br",
           "-nolisten", "tcp", static_cast<char *>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  server_ = server;
  std::string number;
  char c;
  for (;;) {
    ssize_t length = read(fds[0], &c, 1);
    if (length < 0 && errno == EINTR) continue;
    if (length <= 0 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) return;
  std::string name = ":" + number;
  XSetErrorHandler(PassOverVanishedWindows);
  display_ = XOpenDisplay(name.c_str());
  if (display_) name_ = name;
}

VirtualDesktop::~VirtualDesktop() {
  stop();
}

void VirtualDesktop::stop() {
  // Our own connection goes first: Xlib ends a process whose server vanishes under it.
  if (display_) XCloseDisplay(Connection(display_));
  display_ = nullptr;
  if (server_ > 0) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
  server_ = -1;
}

std::vector<VirtualDesktop::Window> VirtualDesktop::shownWindows() {
  std::vector<Window> shown;
  if (!display_) return shown;
  Display *display = Connection(display_);
  ::Window root = DefaultRootWindow(display), parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return shown;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes) ||
        attributes.map_state != IsViewable) {
      continue;
    }
    Window window{children[i], attributes.x, attributes.y, attributes.width, attributes.height};
    ::Window *inner = nullptr, innerRoot, innerParent;
    unsigned int innerCount = 0;
    if (XQueryTree(display, children[i], &innerRoot, &innerParent, &inner, &innerCount) &&
        innerCount > 0) {
      window.id = inner[0];
    }
    if (inner) XFree(inner);
    shown.push_back(window);
  }
  if (children) XFree(children);
  return shown;
}

VirtualDesktop::Picture VirtualDesktop::screenshot() {
  Picture picture;
  if (!display_) return picture;
  Display *display = Connection(display_);
  XImage *image =
      XGetImage(display, DefaultRootWindow(display), 0, 0, width_, height_, AllPlanes, ZPixmap);
  if (!image) return picture;
  picture.width = width_;
  picture.height = height_;
  picture.pixels.resize(size_t(width_) * height_);
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      unsigned long pixel = XGetPixel(image, x, y);
      picture.pixels[size_t(y) * width_ + x] = Component(pixel, image->red_mask) << 16 |
                                               Component(pixel, image->green_mask) << 8 |
                                               Component(pixel, image->blue_mask);
    }
  }
  XDestroyImage(image);
  return picture;
}

void VirtualDesktop::pressKeys(unsigned long window, const std::vector<unsigned long> &keys) {
  if (!display_) return;
  Display *display = Connection(display_);
  auto send = [&](unsigned long symbol, int type, unsigned int state) {
    XKeyEvent event = {};
    event.type = type;
    event.display = display;
    event.window = window;
    event.root = DefaultRootWindow(display);
    event.time = CurrentTime;
    event.same_screen = True;
    event.state = state;
    event.keycode = XKeysymToKeycode(display, symbol);
    XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
               reinterpret_cast<XEvent *>(&event));
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  };
  for (unsigned long symbol : keys) send(symbol, KeyPress, 0);
  for (auto symbol = keys.rbegin(); symbol != keys.rend(); ++symbol) send(*symbol, KeyRelease, 0);
}

void VirtualDesktop::typeKeys(unsigned long window, const std::vector<unsigned long> &keys) {
  if (!display_) return;
  Display *display = Connection(display_);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return;
  ::Window child;
  int x = 0, y = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), attributes.width / 2,
                        attributes.height / 2, &x, &y, &child);
  // The focus on the top-level window that holds it, as a click on it gives.
  ::Window topLevel = window, root = DefaultRootWindow(display), parent, *children = nullptr;
  unsigned int count = 0;
  while (XQueryTree(display, topLevel, &root, &parent, &children, &count) && parent != root) {
    if (children) XFree(children);
    children = nullptr;
    topLevel = parent;
  }
  if (children) XFree(children);
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XSetInputFocus(display, topLevel, RevertToParent, CurrentTime);
  XSync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  auto type = [&](unsigned long symbol, bool down) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, symbol), down, CurrentTime);
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  };
  for (unsigned long symbol : keys) type(symbol, true);
  for (auto symbol = keys.rbegin(); symbol != keys.rend(); ++symbol) type(*symbol, false);
}

bool VirtualDesktop::WaitFor(const std::function<bool()> &test, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!test()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}
