// The shows built for Windows, live under wine on a virtual X desktop (ALSA's null device for
// wine's sound): a window opens and plays a lit, changing picture, the keys reach the show (ESC
// ends a scene that honours it, Alt+Enter goes full screen), and the window's close button ends
// the show with status 0. Started without a console, a failure is written to the log beside
// the program and shown in a message box.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "run_program.h"
#include "virtual_desktop.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

const char *const kWine = "/usr/bin/wine";

// What a started program printed.
std::string FileText(const std::string &path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Ends the prefix's wine server and its processes. A server that outlives a show keeps its
// desktop process on that show's X display, gone with the test: the next show's window would
// never open.
void EndWine() {
  RunProgram("/usr/bin/wineserver", "wineserver", {"-k"}, ".", {{"WINEPREFIX", WINE_PREFIX}}, 30);
}

// A show started under wine on the desktop, from the Windows programs' folder, with sound
// through ALSA's null device; its output kept in a file of the scratch folder.
class WineShow {
 public:
  // In the Windows programs' folder, started as from a console.
  WineShow(const VirtualDesktop &desktop, const char *program, const std::string &start)
      : WineShow(desktop, program, start, WINDOWS_BIN, {std::string(program) + ".exe"}) {}
  // In `folder`, started with `arguments` to wine.
  WineShow(const VirtualDesktop &desktop, const char *program, const std::string &start,
           const std::string &folder, const std::vector<std::string> &arguments)
      : scratch_(std::filesystem::path(SCRATCH_DIR) / program) {
    EndWine();
    std::filesystem::create_directories(scratch_);
    std::ofstream(scratch_ / ".asoundrc") << "pcm.!default { type null }\n";
    output_ = (scratch_ / "output.txt").string();
    pid_ = StartProgram(kWine, "wine", arguments, folder,
                        {{"DISPLAY", desktop.name()},
                         {"HOME", scratch_.string()},
                         {"WINEPREFIX", WINE_PREFIX},
                         {"WINEDEBUG", "-all"},
                         {"WAVLOR_HEADLESS", ""},
                         {"WAVLOR_START", start}},
                        output_);
  }
  ~WineShow() {
    if (pid_ > 0) WaitProgram(pid_, 1);
    EndWine();
  }
  int end(int seconds) {
    int status = WaitProgram(pid_, seconds);
    pid_ = -1;
    return status;
  }
  std::string output() const { return FileText(output_); }

 private:
  std::filesystem::path scratch_;
  std::string output_;
  pid_t pid_ = -1;
};

// The show's window: the first shown at least the size of its picture.
bool FindShowWindow(VirtualDesktop &desktop, VirtualDesktop::Window *found) {
  for (const VirtualDesktop::Window &window : desktop.shownWindows()) {
    if (window.width >= 320 && window.height >= 200) {
      *found = window;
      return true;
    }
  }
  return false;
}

// The share of the window's pixels that are lit: a channel above the threshold.
double LitShare(const VirtualDesktop::Picture &picture, const VirtualDesktop::Window &window,
                uint32_t threshold = 48) {
  long lit = 0, all = 0;
  for (int y = std::max(window.y, 0); y < std::min(window.y + window.height, picture.height); ++y) {
    for (int x = std::max(window.x, 0); x < std::min(window.x + window.width, picture.width); ++x) {
      uint32_t pixel = picture.at(x, y);
      lit += ((pixel >> 16) & 0xff) > threshold || ((pixel >> 8) & 0xff) > threshold ||
             (pixel & 0xff) > threshold;
      ++all;
    }
  }
  return all ? double(lit) / double(all) : 0;
}

// The share of the window's pixels that differ between two pictures.
double ChangedShare(const VirtualDesktop::Picture &a, const VirtualDesktop::Picture &b,
                    const VirtualDesktop::Window &window) {
  long changed = 0, all = 0;
  for (int y = std::max(window.y, 0); y < std::min(window.y + window.height, a.height); ++y) {
    for (int x = std::max(window.x, 0); x < std::min(window.x + window.width, a.width); ++x) {
      changed += a.at(x, y) != b.at(x, y);
      ++all;
    }
  }
  return all ? double(changed) / double(all) : 0;
}

// Asks the window to close as a window manager's close button does.
void PressCloseButton(const VirtualDesktop &desktop, unsigned long window) {
  Display *display = XOpenDisplay(desktop.name().c_str());
  ASSERT_NE(display, nullptr);
  // The key window is the top-level window's first child: the message goes to its parent.
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  Window target = window;
  if (XQueryTree(display, window, &root, &parent, &children, &count) && parent != root) {
    target = parent;
  }
  if (children) XFree(children);
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = target;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, target, False, NoEventMask, &event);
  XFlush(display);
  XCloseDisplay(display);
}

}  // namespace

TEST(WindowsLive, AShowPlaysALitChangingPictureAndEndsWithTheCloseButton) {
  VirtualDesktop desktop(1024, 768);
  ASSERT_FALSE(desktop.name().empty());
  // The wobble: a bright picture that moves every frame.
  WineShow show(desktop, "wavlor2", "0x1a00");
  VirtualDesktop::Window window;
  ASSERT_TRUE(VirtualDesktop::WaitFor([&] { return FindShowWindow(desktop, &window); }, 60))
      << show.output();
  // Into the scene, past loading.
  std::this_thread::sleep_for(std::chrono::seconds(6));
  ASSERT_TRUE(FindShowWindow(desktop, &window));
  VirtualDesktop::Picture first = desktop.screenshot();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  VirtualDesktop::Picture second = desktop.screenshot();
  EXPECT_GT(LitShare(first, window), 0.2) << window.width << "x" << window.height;
  EXPECT_GT(LitShare(second, window), 0.2);
  EXPECT_GT(ChangedShare(first, second, window), 0.05);
  PressCloseButton(desktop, window.id);
  EXPECT_EQ(show.end(30), 0) << show.output();
}

TEST(WindowsLive, EscEndsTheLightsAndAltEnterGoesFullScreen) {
  VirtualDesktop desktop(1024, 768);
  ASSERT_FALSE(desktop.name().empty());
  // The lights: a bright wall for about 14 s, then the sparks' night sky.
  WineShow show(desktop, "wavlor2", "0x200");
  VirtualDesktop::Window window;
  ASSERT_TRUE(VirtualDesktop::WaitFor([&] { return FindShowWindow(desktop, &window); }, 60))
      << show.output();
  auto brightShare = [&] { return LitShare(desktop.screenshot(), window, 100); };
  EXPECT_TRUE(VirtualDesktop::WaitFor([&] { return brightShare() > 0.5; }, 5))
      << "the wall never showed: " << brightShare();
  desktop.typeKeys(window.id, {XK_Escape});
  EXPECT_TRUE(VirtualDesktop::WaitFor([&] { return brightShare() < 0.25; }, 4))
      << "the lights went on after ESC: " << brightShare();
  desktop.typeKeys(window.id, {XK_Alt_L, XK_Return});
  EXPECT_TRUE(VirtualDesktop::WaitFor(
      [&] {
        return FindShowWindow(desktop, &window) && window.width == desktop.width() &&
               window.height == desktop.height();
      },
      10))
      << window.width << "x" << window.height;
  PressCloseButton(desktop, window.id);
  EXPECT_EQ(show.end(30), 0) << show.output();
}

TEST(WindowsLive, AFailureWithoutAConsoleIsLoggedAndShownInAMessageBox) {
  VirtualDesktop desktop(1024, 768);
  ASSERT_FALSE(desktop.name().empty());
  // wavlor2 without its datafile, started as a double click starts it: no console, no handles.
  std::filesystem::path folder = std::filesystem::path(SCRATCH_DIR) / "no-datafile";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (const char *file : {"wavlor2.exe", "wavlor2.xm"}) {
    std::filesystem::copy_file(std::filesystem::path(WINDOWS_BIN) / file, folder / file);
  }
  std::string program = (folder / "wavlor2.exe").string();
  WineShow show(desktop, "wavlor2", "", folder.string(), {"start", "/wait", "/unix", program});
  std::string log = (folder / "wavlor2.log").string();
  EXPECT_TRUE(VirtualDesktop::WaitFor(
      [&] { return FileText(log).find("  Error loading wavlor2.dat!") != std::string::npos; }, 60))
      << "log: " << FileText(log) << "output: " << show.output();
  EXPECT_NE(FileText(log).find("wavlor2.dat: cannot be read"), std::string::npos) << FileText(log);
  // The box: a window smaller than any picture of the show, lit (a light grey box).
  VirtualDesktop::Window box;
  auto findBox = [&] {
    for (const VirtualDesktop::Window &window : desktop.shownWindows()) {
      if (window.width > 100 && window.width < 640 && window.height > 50 && window.height < 300) {
        box = window;
        return true;
      }
    }
    return false;
  };
  ASSERT_TRUE(VirtualDesktop::WaitFor(findBox, 30));
  // wine shows the box before it paints it.
  auto boxLit = [&] { return LitShare(desktop.screenshot(), box, 160); };
  EXPECT_TRUE(VirtualDesktop::WaitFor([&] { return boxLit() > 0.5; }, 5)) << boxLit();
  // Its OK button ends the program with the datafile's status.
  desktop.typeKeys(box.id, {XK_Return});
  EXPECT_EQ(show.end(30), 201) << show.output();
}
