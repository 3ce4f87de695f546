// Watching on a desktop: windows at the largest whole factor that fits, centred; full screen at
// the desktop's own size with the picture centred on black; Alt+Enter and F11 turning one into
// the other while the show keeps time; 4:3. Each test has an X server of the size it needs.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "background_show.h"
#include "run_program.h"
#include "scene_starts.h"
#include "virtual_desktop.h"

namespace {

using Window = VirtualDesktop::Window;
using Picture = VirtualDesktop::Picture;

constexpr uint32_t kRed = 0xff0000, kWhite = 0xffffff, kGreen = 0x00ff00;

// The environment of a program shown on the desktop.
std::map<std::string, std::string> On(const VirtualDesktop &desktop,
                                      std::map<std::string, std::string> environment) {
  environment["DISPLAY"] = desktop.name();
  return environment;
}

// The one window shown that has this size, waiting for it to appear.
bool WaitForWindow(VirtualDesktop &desktop, int width, int height, Window *found) {
  return VirtualDesktop::WaitFor(
      [&] {
        for (const Window &window : desktop.shownWindows()) {
          if (window.width == width && window.height == height) {
            *found = window;
            return true;
          }
        }
        return false;
      },
      20);
}

// Waits for the window of this size and tells whether it is centred on the desktop.
::testing::AssertionResult OpensCentred(VirtualDesktop &desktop, int width, int height,
                                        Window *window) {
  if (!WaitForWindow(desktop, width, height, window)) {
    return ::testing::AssertionFailure() << "no " << width << "x" << height << " window";
  }
  if (window->x != (desktop.width() - width) / 2 || window->y != (desktop.height() - height) / 2) {
    return ::testing::AssertionFailure() << "window at " << window->x << "," << window->y;
  }
  return ::testing::AssertionSuccess();
}

// Where the picture is and how it is enlarged.
struct Placement {
  int x, y, across, down;
};

// Whether the screen shows the probe's card, 320x200, at this placement, with black all around;
// otherwise the first pixel that is wrong.
std::string CardProblem(const Picture &picture, Placement at) {
  if (picture.pixels.empty()) return "no screenshot";
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      int cardX = x - at.x, cardY = y - at.y;
      uint32_t expected = 0;
      if (cardX >= 0 && cardY >= 0 && cardX < 320 * at.across && cardY < 200 * at.down) {
        cardX /= at.across;
        cardY /= at.down;
        expected = cardX == 0 && cardY == 0 ? kGreen : (cardX + cardY) % 2 ? kWhite : kRed;
      }
      if (picture.at(x, y) != expected) {
        char text[128];
        std::snprintf(text, sizeof text, "pixel %d,%d is %06x, not %06x", x, y, picture.at(x, y),
                      expected);
        return text;
      }
    }
  }
  return "";
}

bool WaitForCard(VirtualDesktop &desktop, Placement at, std::string *problem) {
  return VirtualDesktop::WaitFor(
      [&] {
        *problem = CardProblem(desktop.screenshot(), at);
        return problem->empty();
      },
      10);
}

// Whether nothing but black lies outside the rectangle.
bool BlackAround(const Picture &picture, int left, int top, int width, int height) {
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      bool inside = x >= left && y >= top && x < left + width && y < top + height;
      if (!inside && picture.at(x, y) != 0) return false;
    }
  }
  return true;
}

std::map<std::string, double> Figures(const std::string &line) {
  std::map<std::string, double> figures;
  std::istringstream words(line);
  std::string name;
  double value;
  while (words >> name >> value) figures[name] = value;
  return figures;
}

// On each desktop the probe's window opens centred at the largest factor that fits, Alt+Enter
// turns it into the full desktop with the card at the largest factor, centred on black, and F11
// turns it back; the card and its palette survive both changes, and the clocks keep real time.
TEST(LiveDesktop, WindowAndFullScreenFitTheDesktopAndChangePlacesWithoutLosingTime) {
  const struct {
    int width, height;
    const char *aspect;
    Placement window;  // x and y left out: the window is centred
    Placement full;
  } cases[] = {
      {1280, 1024, "", {0, 0, 3, 3}, {0, 112, 4, 4}},
      {1920, 1080, "", {0, 0, 4, 4}, {160, 40, 5, 5}},
      // 4:3: the nearest pair in a window, exactly 4:3 (1600x1200) on the full desktop.
      {1920, 1200, "4:3", {0, 0, 4, 5}, {160, 0, 5, 6}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.aspect);
    VirtualDesktop desktop(c.width, c.height);
    ASSERT_FALSE(desktop.name().empty());
    BackgroundShow probe(DISPLAY_PROBE, {"14"},
                         On(desktop, {{"WAVLOR_SILENT", "1"}, {"WAVLOR_ASPECT", c.aspect}}));
    int windowWidth = 320 * c.window.across, windowHeight = 200 * c.window.down;
    Window window;
    ASSERT_TRUE(OpensCentred(desktop, windowWidth, windowHeight, &window)) << probe.output();
    std::string problem;
    EXPECT_TRUE(
        WaitForCard(desktop, {window.x, window.y, c.window.across, c.window.down}, &problem))
        << "window: " << problem;

    desktop.pressKeys(window.id, {XK_Alt_L, XK_Return});
    Window full;
    ASSERT_TRUE(WaitForWindow(desktop, c.width, c.height, &full)) << probe.output();
    EXPECT_EQ(full.x, 0);
    EXPECT_EQ(full.y, 0);
    EXPECT_TRUE(WaitForCard(desktop, c.full, &problem)) << "full screen: " << problem;

    desktop.pressKeys(full.id, {XK_F11});
    ASSERT_TRUE(VirtualDesktop::WaitFor([&] { return desktop.shownWindows().size() == 1; }, 10));
    ASSERT_TRUE(OpensCentred(desktop, windowWidth, windowHeight, &window)) << probe.output();
    EXPECT_TRUE(
        WaitForCard(desktop, {window.x, window.y, c.window.across, c.window.down}, &problem))
        << "window again: " << problem;

    ASSERT_EQ(probe.end(30), 0) << probe.output();
    std::string output = probe.output();
    auto figures = Figures(output.substr(output.rfind("seconds ")));
    double seconds = figures["seconds"];
    ASSERT_GT(seconds, 10) << output;
    // 70 ticks and 1 / 0.12 rows a second, as without the changes; no frame held up for long.
    EXPECT_NEAR(figures["ticks"] / seconds, 70, 2) << output;
    EXPECT_NEAR(figures["rows"] / seconds, 1 / 0.12, 0.5) << output;
    EXPECT_GT(figures["frames"] / seconds, 20) << output;
    EXPECT_LT(figures["longest_frame_ms"], 1000) << output;
    if (*c.aspect) {
      EXPECT_NE(output.find("nearest: 4x across, 5x down (1280x1000)"), std::string::npos)
          << output;
    }
  }
}

// wavlor2's words, its 320x200 picture put on a screen its own way (as is, doubled, between black
// bands) and that screen enlarged: on a small desktop and a large one, each word shows the picture
// as large as no word does in its window (full screen as large as 200 does), every pixel a whole
// block (also at odd factors of a doubled picture), centred, with black all around it.
TEST(LiveDesktop, WavlorTwosWordsShowThePictureNoSmallerThanNoWord) {
  const struct {
    int width, height;
    const char *word;
    bool fullScreen;
    int factor;
  } cases[] = {
      {1366, 768, "", false, 3},    {1366, 768, "2x", false, 3},  {1366, 768, "200", true, 3},
      {1366, 768, "240", true, 3},  {1366, 768, "480", true, 3},  {1920, 1080, "", false, 4},
      {1920, 1080, "2x", false, 4}, {1920, 1080, "240", true, 5}, {1920, 1080, "480", true, 5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " word \"" + c.word +
                 "\"");
    VirtualDesktop desktop(c.width, c.height);
    ASSERT_FALSE(desktop.name().empty());
    BackgroundShow probe(DISPLAY_PROBE, {"20", std::string("word=") + c.word},
                         On(desktop, {{"WAVLOR_SILENT", "1"}}));
    int width = 320 * c.factor, height = 200 * c.factor;
    Window window;
    std::string problem;
    if (c.fullScreen) {
      ASSERT_TRUE(WaitForWindow(desktop, c.width, c.height, &window)) << probe.output();
      EXPECT_TRUE(WaitForCard(
          desktop, {(c.width - width) / 2, (c.height - height) / 2, c.factor, c.factor}, &problem))
          << problem;
    } else {
      ASSERT_TRUE(OpensCentred(desktop, width, height, &window)) << probe.output();
      EXPECT_TRUE(WaitForCard(desktop, {window.x, window.y, c.factor, c.factor}, &problem))
          << problem;
    }
  }
}

// What a command printed on its standard output.
std::string CommandOutput(const std::string &command) {
  std::string output;
  if (FILE *pipe = popen(command.c_str(), "r")) {
    char chunk[4096];
    while (size_t got = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, got);
    pclose(pipe);
  }
  return output;
}

// Each show's window tells the desktop whose it is, as xprop reads it back: the program's name as
// its class, instance name and title (also as _NET_WM_NAME), an icon, and the process id with the
// machine; wavlor2's full-screen window, which covers the desktop, as much as a window.
TEST(LiveDesktop, EachShowsWindowsCarryItsNameIconAndProcessId) {
  VirtualDesktop desktop(1024, 768);
  ASSERT_FALSE(desktop.name().empty());
  const struct {
    const char *program;
    std::vector<std::string> arguments;
    int width, height;  // the window looked at
  } cases[] = {
      {"wavlor", {}, 640, 480}, {"wavlor2", {}, 960, 600}, {"wavlor2", {"480"}, 1024, 768}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.program) + (c.arguments.empty() ? "" : " " + c.arguments[0]));
    BackgroundShow show(("./" + std::string(c.program)).c_str(), c.arguments,
                        On(desktop, {{"WAVLOR_SILENT", "1"}}));
    Window window;
    ASSERT_TRUE(WaitForWindow(desktop, c.width, c.height, &window)) << show.output();
    // The top-level window of that size, as xwininfo lists the root's children.
    std::string display = "DISPLAY=" + desktop.name() + " ";
    std::istringstream children(CommandOutput(display + XWININFO + " -root -children"));
    std::string line, id;
    std::string size = " " + std::to_string(c.width) + "x" + std::to_string(c.height) + "+";
    while (std::getline(children, line)) {
      if (line.find(size) != std::string::npos) std::istringstream(line) >> id;
    }
    ASSERT_FALSE(id.empty()) << "no top-level window of that size";
    std::string properties = CommandOutput(display + XPROP + " -id " + id);
    std::string name = c.program;
    for (const std::string &expected :
         {"WM_CLASS(STRING) = \"" + name + "\", \"" + name + "\"\n",
          "WM_NAME(STRING) = \"" + name + "\"\n", "_NET_WM_NAME(UTF8_STRING) = \"" + name + "\"\n",
          "_NET_WM_PID(CARDINAL) = " + std::to_string(show.pid()) + "\n",
          std::string("_NET_WM_ICON(CARDINAL) = \tIcon (16 x 16):"), std::string("Icon (48 x 48):"),
          std::string("WM_CLIENT_MACHINE(STRING) = ")}) {
      EXPECT_NE(properties.find(expected), std::string::npos) << expected << "\n" << properties;
    }
    show.signal(SIGTERM);
    EXPECT_EQ(show.end(20), 143) << show.output();
  }
}

// wavlor2 writes some of its colours as 5-6-5 numbers, red in the high bits, as its effects take
// pixels apart: on a desktop of each depth they show as written, in a window, full screen and in
// the window again. The probe's 16-bit card is drawn in such numbers.
TEST(LiveDesktop, ColoursWrittenAs565ShowAsWrittenWhateverTheDesktopsDepth) {
  for (int depth : {24, 16, 15}) {
    SCOPED_TRACE(std::to_string(depth) + "-bit desktop");
    VirtualDesktop desktop(1024, 768, depth);
    ASSERT_FALSE(desktop.name().empty());
    BackgroundShow probe(DISPLAY_PROBE, {"30", "16"}, On(desktop, {{"WAVLOR_SILENT", "1"}}));
    // 320x200 at 3x, in a 960x600 window or centred on the whole desktop.
    Window window;
    ASSERT_TRUE(OpensCentred(desktop, 960, 600, &window)) << probe.output();
    std::string problem;
    EXPECT_TRUE(WaitForCard(desktop, {window.x, window.y, 3, 3}, &problem))
        << "window: " << problem;
    desktop.pressKeys(window.id, {XK_Alt_L, XK_Return});
    Window full;
    ASSERT_TRUE(WaitForWindow(desktop, 1024, 768, &full)) << probe.output();
    EXPECT_TRUE(WaitForCard(desktop, {32, 84, 3, 3}, &problem)) << "full screen: " << problem;
    desktop.pressKeys(full.id, {XK_F11});
    ASSERT_TRUE(VirtualDesktop::WaitFor([&] { return desktop.shownWindows().size() == 1; }, 10));
    ASSERT_TRUE(OpensCentred(desktop, 960, 600, &window)) << probe.output();
    EXPECT_TRUE(WaitForCard(desktop, {window.x, window.y, 3, 3}, &problem))
        << "window again: " << problem;
  }
}

// Whether anything but black lies inside the rectangle: the show has drawn there.
bool DrawnInside(const Picture &picture, int left, int top, int width, int height) {
  for (int y = top; y < top + height && y < picture.height; ++y) {
    for (int x = left; x < left + width && x < picture.width; ++x) {
      if (picture.at(x, y) != 0) return true;
    }
  }
  return false;
}

// Waits until the show has drawn inside the rectangle and nothing outside it.
std::string WaitForPictureIn(VirtualDesktop &desktop, int left, int top, int width, int height) {
  std::string problem;
  VirtualDesktop::WaitFor(
      [&] {
        Picture picture = desktop.screenshot();
        if (!BlackAround(picture, left, top, width, height)) {
          problem = "drawn outside the picture";
        } else if (!DrawnInside(picture, left, top, width, height)) {
          problem = "nothing drawn";
        } else {
          problem.clear();
        }
        return problem.empty();
      },
      20);
  return problem;
}

// The shows themselves: wavlor2's 320x200 window and wavlor's 640x480 credits open centred at
// the largest factor that fits; wavlor2 turned full screen and back places its picture the same
// way; its full-screen word 480 fills the desktop with its picture as large as 200 shows it,
// centred, its bands the black around it.
TEST(LiveDesktop, TheShowsOpenCentredAtTheLargestFactorThatFits) {
  const struct {
    int width, height;
    int factor320x200, factor640x480, fullFactor320x200;
  } cases[] = {{1280, 1024, 3, 1, 4}, {1920, 1080, 4, 2, 5}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    VirtualDesktop desktop(c.width, c.height);
    ASSERT_FALSE(desktop.name().empty());
    const std::map<std::string, std::string> silent = On(desktop, {{"WAVLOR_SILENT", "1"}});
    {
      BackgroundShow show("./wavlor2", {}, silent);
      int width = 320 * c.factor320x200, height = 200 * c.factor320x200;
      Window window;
      ASSERT_TRUE(OpensCentred(desktop, width, height, &window)) << show.output();
      EXPECT_EQ(WaitForPictureIn(desktop, window.x, window.y, width, height), "");

      desktop.pressKeys(window.id, {XK_Alt_L, XK_Return});
      Window full;
      ASSERT_TRUE(WaitForWindow(desktop, c.width, c.height, &full)) << show.output();
      int fullWidth = 320 * c.fullFactor320x200, fullHeight = 200 * c.fullFactor320x200;
      EXPECT_EQ(WaitForPictureIn(desktop, (c.width - fullWidth) / 2, (c.height - fullHeight) / 2,
                                 fullWidth, fullHeight),
                "");
      desktop.pressKeys(full.id, {XK_F11});
      ASSERT_TRUE(OpensCentred(desktop, width, height, &window)) << show.output();
      EXPECT_EQ(WaitForPictureIn(desktop, window.x, window.y, width, height), "");
      show.signal(SIGTERM);
      EXPECT_EQ(show.end(20), 143) << show.output();
    }
    {
      BackgroundShow show("./wavlor", {}, silent);
      int width = 640 * c.factor640x480, height = 480 * c.factor640x480;
      Window window;
      ASSERT_TRUE(OpensCentred(desktop, width, height, &window)) << show.output();
      show.signal(SIGTERM);
      EXPECT_EQ(show.end(20), 143) << show.output();
    }
    {
      BackgroundShow show("./wavlor2", {"480"}, silent);
      Window full;
      ASSERT_TRUE(WaitForWindow(desktop, c.width, c.height, &full)) << show.output();
      int fullWidth = 320 * c.fullFactor320x200, fullHeight = 200 * c.fullFactor320x200;
      EXPECT_EQ(WaitForPictureIn(desktop, (c.width - fullWidth) / 2, (c.height - fullHeight) / 2,
                                 fullWidth, fullHeight),
                "");
      show.signal(SIGTERM);
      EXPECT_EQ(show.end(20), 143) << show.output();
    }
  }
}

// wavlor started at its last scene's music position passes the scenes before it unseen (their
// modes, 640x480 and 320x200 twice, only remembered), opens its window in the last scene's mode
// and plays that scene until the music reaches the show's end. Turned full screen and back during
// that scene, it ends as long after the scene began as it does undisturbed.
TEST(LiveDesktop, TheShowKeepsTimeThroughTwoToggles) {
  VirtualDesktop desktop(1920, 1080);
  ASSERT_FALSE(desktop.name().empty());
  using Clock = std::chrono::steady_clock;
  // The width of the window on top, 0 for none.
  auto topWidth = [&] {
    std::vector<Window> shown = desktop.shownWindows();
    return shown.empty() ? 0 : shown.back().width;
  };
  auto lastSceneSeconds = [&](bool toggle) {
    BackgroundShow show("./wavlor", {},
                        On(desktop, {{"WAVLOR_SILENT", "1"}, {"WAVLOR_START", "0x1f00"}}));
    // 640x480 scenes at 2x are 960 high, 320x200 ones at 4x 800: the first window is the last
    // scene's, 320x200, and it opens as the scene begins.
    int height = 0;
    auto giveUp = Clock::now() + std::chrono::seconds(40);
    while (height == 0 && Clock::now() < giveUp) {
      std::vector<Window> shown = desktop.shownWindows();
      height = shown.empty() ? 0 : shown.back().height;
      usleep(5000);
    }
    Clock::time_point sceneBegan = Clock::now();
    EXPECT_EQ(height, 800) << show.output();
    if (height == 0) return 0.0;
    if (toggle) {
      usleep(1000000);
      desktop.pressKeys(desktop.shownWindows().back().id, {XK_Alt_L, XK_Return});
      EXPECT_TRUE(VirtualDesktop::WaitFor([&] { return topWidth() == 1920; }, 10));
      desktop.pressKeys(desktop.shownWindows().back().id, {XK_Alt_R, XK_Return});
      EXPECT_TRUE(VirtualDesktop::WaitFor([&] { return topWidth() == 1280; }, 10));
    }
    // The windows go as the show returns to text mode.
    while (topWidth() != 0 && Clock::now() < sceneBegan + std::chrono::seconds(60)) usleep(5000);
    double seconds = std::chrono::duration<double>(Clock::now() - sceneBegan).count();
    EXPECT_EQ(show.end(10), 0) << show.output();
    return seconds;
  };
  double undisturbed = lastSceneSeconds(false);
  double toggled = lastSceneSeconds(true);
  // The final's last orders, a couple of seconds of music.
  EXPECT_GT(undisturbed, 1.5);
  EXPECT_NEAR(toggled, undisturbed, 0.2);
}

// Seconds of each scene the headless frames are taken from: longer than a live start takes to
// show the pictures looked at.
constexpr double kHeadlessSeconds = 6;

// A colour shown, 0xRRGGBB, as 5-6-5.
int Colour565(uint32_t rgb) {
  return int((rgb >> 19 & 31) << 11 | (rgb >> 10 & 63) << 5 | (rgb >> 3 & 31));
}

// Every 5-6-5 colour the show's headless frames show from its start (with `startSceneOnly`, from
// the start scene's beginning, the scenes passed on the way left out) until kHeadlessSeconds into
// the start scene; empty when the headless run failed.
std::vector<bool> HeadlessColours(const SceneStart &s, bool startSceneOnly = false) {
  std::string path = ::testing::TempDir() + "headless-colours-" + std::to_string(getpid()) + ".txt";
  const char *program =
      std::string(s.program) == "wavlor" ? HEADLESS_COLOURS_WAVLOR : HEADLESS_COLOURS_WAVLOR2;
  ProgramRun run = RunProgram(
      program, "headless_colours",
      startSceneOnly ? std::vector<std::string>{s.start, std::to_string(kHeadlessSeconds), path,
                                                "--start-scene"}
                     : std::vector<std::string>{s.start, std::to_string(kHeadlessSeconds), path},
      BUILT_DIR, {});
  std::vector<bool> colours;
  std::ifstream file(path);
  if (run.status != 0 || !file) {
    ADD_FAILURE() << "headless: status " << run.status << "\n" << run.output;
    return colours;
  }
  colours.resize(1 << 16);
  for (int colour; file >> std::hex >> colour;) colours[colour & 0xffff] = true;
  std::remove(path.c_str());
  return colours;
}

// What the window on top shows: its mode's screen read back (each enlarged pixel's top-left
// corner), the share of those pixels that are not black, and the share whose colours no headless
// frame has, with the first few of those colours. Black is never counted as unseen: a window
// read back while the display paints its first picture is black where the picture has not yet
// come.
struct Look {
  bool found = false;
  int width = 0, height = 0, factor = 0;
  double lit = 0, unseen = 0;
  std::vector<uint32_t> unseenColours;
};

Look LookAtShow(VirtualDesktop &desktop, const std::vector<bool> &headless) {
  Look look;
  std::vector<Window> before = desktop.shownWindows();
  Picture picture = desktop.screenshot();
  std::vector<Window> after = desktop.shownWindows();
  // A mode change between the two leaves nothing certain.
  if (before.empty() || after.empty() || picture.pixels.empty()) return look;
  const Window &window = after.back();
  if (before.back().id != window.id || before.back().width != window.width) return look;
  // The shows' screens are 320x200 and 640x480, enlarged by whole factors.
  for (const auto &[width, height] : {std::pair{320, 200}, std::pair{640, 480}}) {
    int factor = window.width / width;
    if (factor > 0 && window.width == width * factor && window.height == height * factor) {
      look.width = width;
      look.height = height;
      look.factor = factor;
    }
  }
  if (!look.factor || window.x < 0 || window.y < 0 || window.x + window.width > picture.width ||
      window.y + window.height > picture.height) {
    return look;
  }
  look.found = true;
  int lit = 0, unseen = 0;
  for (int y = 0; y < look.height; ++y) {
    for (int x = 0; x < look.width; ++x) {
      uint32_t rgb = picture.at(window.x + x * look.factor, window.y + y * look.factor);
      if (rgb != 0) ++lit;
      if (rgb != 0 && !headless[Colour565(rgb)]) {
        ++unseen;
        if (look.unseenColours.size() < 4 &&
            std::find(look.unseenColours.begin(), look.unseenColours.end(), rgb) ==
                look.unseenColours.end()) {
          look.unseenColours.push_back(rgb);
        }
      }
    }
  }
  look.lit = double(lit) / (look.width * look.height);
  look.unseen = double(unseen) / (look.width * look.height);
  return look;
}

std::string Describe(const Look &look) {
  std::ostringstream text;
  text << look.width << "x" << look.height << " at " << look.factor << "x, " << look.lit * 100
       << "% lit, " << look.unseen * 100 << "% of its pixels in colours no headless frame has:";
  for (uint32_t rgb : look.unseenColours) {
    char colour[40];
    std::snprintf(colour, sizeof colour, " %06x (5-6-5 %04x)", rgb, Colour565(rgb));
    text << colour;
  }
  return text.str();
}

// Each scene of both shows started live shows the colours its headless frames show: wavlor2's
// 16-bit pictures converted for a 24-bit desktop, wavlor's palette through its depth, both as
// they are on a 16-bit one. Pictures of each, from when it has lit up, are read back from the
// window and scaled down to the mode's screen. Timing live is not exact (the scenes' clock starts
// with the program, not with the music), so each picture's colours are looked for among those of
// all the headless frames from the start until some seconds into the scene: about one pixel in a
// hundred may be caught in a colour between theirs, a picture in wrong colours has many more. The
// panels' lightning is too thin to tell its colours this way; the probe's test card tells them.
TEST(LiveDesktop, EachSceneShowsTheColoursOfItsHeadlessFrames) {
  std::map<std::string, std::vector<bool>> headless;
  for (int depth : {24, 16}) {
    VirtualDesktop desktop(1024, 768, depth);
    ASSERT_FALSE(desktop.name().empty());
    for (const SceneStart &s : kSceneStarts) {
      SCOPED_TRACE(std::string(s.program) + " " + s.scene + " from " + s.start + " on a " +
                   std::to_string(depth) + "-bit desktop");
      std::vector<bool> &colours = headless[std::string(s.program) + s.start];
      if (colours.empty()) colours = HeadlessColours(s);
      ASSERT_FALSE(colours.empty());
      BackgroundShow show(("./" + std::string(s.program)).c_str(), {},
                          On(desktop, {{"WAVLOR_SILENT", "1"}, {"WAVLOR_START", s.start}}));
      // Lit: a tenth of the screen or more not black.
      Look look;
      ASSERT_TRUE(VirtualDesktop::WaitFor(
          [&] {
            look = LookAtShow(desktop, colours);
            return look.found && look.lit >= 0.1;
          },
          30))
          << Describe(look) << "\n"
          << show.output();
      std::vector<Look> looks{look};
      for (int i = 0; i < 12; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (Look later = LookAtShow(desktop, colours); later.found) looks.push_back(later);
      }
      for (const Look &later : looks) EXPECT_LE(later.unseen, 0.03) << Describe(later);
    }
  }
}

// A show started at a scene shows that scene from its first picture: the scenes before it pass
// unseen, and the window opens once, in the start scene's mode (never first in the mode of a
// scene passed on the way, such as wavlor's 640x480 credits). Watched from the moment a window
// appears, a twentieth of a second apart.
TEST(LiveDesktop, AStartShowsItsSceneFromTheFirstPictureInOneWindow) {
  VirtualDesktop desktop(1024, 768);
  ASSERT_FALSE(desktop.name().empty());
  for (const SceneStart &s : kSceneStarts) {
    SCOPED_TRACE(std::string(s.program) + " " + s.scene + " from " + s.start);
    std::vector<bool> colours = HeadlessColours(s, true);
    ASSERT_FALSE(colours.empty());
    BackgroundShow show(("./" + std::string(s.program)).c_str(), {},
                        On(desktop, {{"WAVLOR_SILENT", "1"}, {"WAVLOR_START", s.start}}));
    VirtualDesktop::Window first;
    ASSERT_TRUE(VirtualDesktop::WaitFor(
        [&] {
          std::vector<VirtualDesktop::Window> shown = desktop.shownWindows();
          if (!shown.empty()) first = shown.back();
          return !shown.empty();
        },
        30))
        << show.output();
    int litLooks = 0;
    for (int i = 0; i < 40; ++i) {
      std::vector<VirtualDesktop::Window> shown = desktop.shownWindows();
      ASSERT_FALSE(shown.empty()) << show.output();
      EXPECT_EQ(shown.back().width, first.width) << "the window changed size at look " << i;
      EXPECT_EQ(shown.back().height, first.height) << "the window changed size at look " << i;
      if (Look look = LookAtShow(desktop, colours); look.found && look.lit >= 0.1) {
        ++litLooks;
        EXPECT_LE(look.unseen, 0.03) << "look " << i << ": " << Describe(look);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_GT(litLooks, 10);
  }
}

}  // namespace
