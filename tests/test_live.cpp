// The live backend under a real (virtual) X display and ALSA: modes, retrace pacing and a
// module position that follows real time with a sound device and with none.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "background_show.h"
#include "platform.h"
#include "run_program.h"
#include "runtime.h"
#include "tiny_module.h"
#include "virtual_desktop.h"

// Last: Xlib's macros (None, Status, True) would clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

class LiveEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    unsetenv("WAVLOR_HEADLESS");
    SelectProgram(Program::wavlor2);
    StartAllegro();
    ASSERT_FALSE(PlatformIsHeadless());
    StartTimerAndKeyboard();
  }
};

::testing::Environment *const environment =
    ::testing::AddGlobalTestEnvironment(new LiveEnvironment);

// The scenes draw into a screen of the mode's size and depth whatever the display: full screen
// fills the desktop (1024x768 under the test command), a window has the mode's shape.
TEST(Live, ModesComeAtTheSizeAsked) {
  set_color_depth(16);
  SetGfxMode(GFX_AUTODETECT_FULLSCREEN, 320, 200);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->w, 320);
  EXPECT_EQ(screen->h, 200);
  EXPECT_EQ(bitmap_color_depth(screen), 16);
  EXPECT_EQ(LiveDisplay()->w, 1024);
  EXPECT_EQ(LiveDisplay()->h, 768);
  set_color_depth(8);
  SetGfxMode(GFX_AUTODETECT_WINDOWED, 640, 480);
  EXPECT_EQ(screen->w, 640);
  EXPECT_EQ(screen->h, 480);
  EXPECT_EQ(bitmap_color_depth(screen), 8);
  EXPECT_EQ(LiveDisplay()->w, 640);
  EXPECT_TRUE(is_windowed_mode());
}

TEST(Live, ARefusedWindowEndsTheProgramWithOneLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        set_color_depth(12);  // no display offers it
        SetGfxMode(GFX_AUTODETECT_FULLSCREEN, 320, 200);
      },
      ::testing::ExitedWithCode(kExitNoDisplay), "");
}

// The colour a pixel of a bitmap shows, through the palette for 8-bit ones.
int ShownColour(BITMAP *bitmap, int x, int y) {
  int depth = bitmap_color_depth(bitmap);
  int pixel = getpixel(bitmap, x, y);
  return makecol24(getr_depth(depth, pixel), getg_depth(depth, pixel), getb_depth(depth, pixel));
}

// Each pixel of the screen shown as an across x down block at (left, top) of the display, and
// black all around.
void ExpectShownEnlarged(int left, int top, int across, int down) {
  BITMAP *display = LiveDisplay();
  for (int y = 0; y < display->h; ++y) {
    for (int x = 0; x < display->w; ++x) {
      int screenX = (x - left) / across, screenY = (y - top) / down;
      bool inside = x >= left && y >= top && screenX < screen->w && screenY < screen->h;
      int expected = inside ? ShownColour(screen, screenX, screenY) : 0;
      ASSERT_EQ(ShownColour(display, x, y), expected) << x << "," << y;
    }
  }
}

void DrawMarks() {
  clear_bitmap(screen);
  putpixel(screen, 10, 20, makecol(255, 0, 0));
  putpixel(screen, 11, 20, makecol(0, 255, 0));
  putpixel(screen, screen->w - 1, screen->h - 1, makecol(255, 255, 255));
}

// Windows open at WAVLOR_SCALE's factor when it fits the desktop and at the largest one that
// does otherwise; full screen shows the picture at the largest factor, centred on black; an
// 8-bit screen shows through the palette of the moment.
TEST(Live, TheScreenIsShownEnlargedByWholeFactorsOnTheDisplay) {
  // 1024x768 without a window manager leaves a window 1008x680.
  const struct {
    int depth, width, height;
    const char *scale;
    int factor;
  } windows[] = {{16, 320, 200, "2", 2},
                 {16, 320, 200, "", 3},
                 {16, 320, 200, "8", 3},
                 {8, 320, 240, "2", 2},
                 {8, 640, 480, "", 1}};
  PALETTE palette;
  for (int i = 0; i < PAL_SIZE; ++i) palette[i] = {uint8_t(i / 4), uint8_t(63 - i / 4), 0, 0};
  for (const auto &c : windows) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " WAVLOR_SCALE " +
                 c.scale);
    setenv("WAVLOR_SCALE", c.scale, 1);
    set_color_depth(c.depth);
    SetGfxMode(GFX_AUTODETECT_WINDOWED, c.width, c.height);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->w, c.width);
    EXPECT_EQ(screen->h, c.height);
    EXPECT_EQ(bitmap_color_depth(screen), c.depth);
    EXPECT_EQ(LiveDisplay()->w, c.width * c.factor);
    EXPECT_EQ(LiveDisplay()->h, c.height * c.factor);
    if (c.depth == 8) SetPalette(palette);
    DrawMarks();
    WaitRetrace();
    ExpectShownEnlarged(0, 0, c.factor, c.factor);
  }
  unsetenv("WAVLOR_SCALE");
  // Full screen: 320x200 at 3x on 1024x768, centred.
  set_color_depth(8);
  SetGfxMode(GFX_AUTODETECT_FULLSCREEN, 320, 200);
  SetPalette(palette);
  DrawMarks();
  WaitRetrace();
  ExpectShownEnlarged(32, 84, 3, 3);
  // A palette change shows at the next picture without anything drawn.
  std::reverse(palette, palette + PAL_SIZE);
  SetPalette(palette);
  WaitRetrace();
  ExpectShownEnlarged(32, 84, 3, 3);

  setenv("WAVLOR_SCALE", "9", 1);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The message goes to standard output, which a death test does not see.
  EXPECT_EXIT(SetGfxMode(GFX_AUTODETECT_WINDOWED, 320, 200),
              ::testing::ExitedWithCode(kExitBadEnvironment), "");
  unsetenv("WAVLOR_SCALE");
}

// Colours written as 5-6-5 numbers (red in the high bits), as wavlor2 writes some, show as
// written after each mode set, in a window and full screen, whatever modes came before.
TEST(Live, ColoursWrittenAs565ShowAsWrittenAfterEachModeSet) {
  const struct {
    int card, depth;
  } modes[] = {{GFX_AUTODETECT_WINDOWED, 16},
               {GFX_AUTODETECT_WINDOWED, 8},
               {GFX_AUTODETECT_FULLSCREEN, 16},
               {GFX_AUTODETECT_WINDOWED, 16}};
  for (const auto &m : modes) {
    SCOPED_TRACE(std::to_string(m.depth) + " bits, card " + std::to_string(m.card));
    set_color_depth(m.depth);
    SetGfxMode(m.card, 320, 200);
    if (m.depth != 16) continue;
    clear_bitmap(screen);
    putpixel(screen, 0, 0, 31 << 11);
    putpixel(screen, 1, 0, 63 << 5);
    putpixel(screen, 2, 0, 31);
    WaitRetrace();
    EXPECT_EQ(ShownColour(screen, 0, 0), makecol24(255, 0, 0));
    ExpectShownEnlarged((LiveDisplay()->w - 320 * 3) / 2, (LiveDisplay()->h - 200 * 3) / 2, 3, 3);
  }
}

// On a loaded machine a wait may return late, so only what the clock
// guarantees is checked: each wait ends on a new tick, and the ticks come 70
// a second on average.
TEST(Live, RetraceWaitReturnsOnANewTickOfA70HzCounter) {
  for (int i = 0; i < 35; ++i) {
    int before = RetraceCount();
    WaitRetrace();
    EXPECT_GT(RetraceCount(), before);
  }
  auto began = std::chrono::steady_clock::now();
  int start = RetraceCount();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  EXPECT_NEAR((RetraceCount() - start) / seconds, 70, 5);
}

// Plays a one-channel module of 16-row patterns at 0.12 s a row for about
// 1.5 seconds of real time and returns the rows played.
double RowsPerSecond(int digitalDriver) {
  remove_sound();
  EXPECT_GE(install_sound(digitalDriver, MIDI_NONE, nullptr), 0) << allegro_error;
  std::string path = (std::filesystem::path(::testing::TempDir()) / "live-tiny.xm").string();
  JGMOD *song = load_mod(WriteTinyModule(path, 4, 16).c_str());
  EXPECT_NE(song, nullptr);
  if (!song) return 0;
  play_mod(song, TRUE);
  auto began = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  int position = MusicPosition();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  stop_mod();
  destroy_mod(song);
  return ((position >> 8) * 16 + (position & 0xff)) / seconds;
}

TEST(Live, PositionFollowsRealTimeWithASoundDevice) {
  EXPECT_NEAR(RowsPerSecond(DIGI_AUTODETECT), 1 / 0.12, 1.5);
}

TEST(Live, PositionFollowsRealTimeWithTheNullSoundDriver) {
  EXPECT_NEAR(RowsPerSecond(DIGI_NONE), 1 / 0.12, 1.5);
}

int LineCount(const std::string &text) {
  return int(std::count(text.begin(), text.end(), '\n'));
}

TEST(Live, AStartPastTheShowIsRefusedInOneLineAsHeadless) {
  ProgramRun run = RunProgram(std::string(BUILT_DIR) + "/wavlor2", "wavlor2", {}, BUILT_DIR,
                              {{"WAVLOR_SILENT", "1"}, {"WAVLOR_START", "0x3000"}});
  EXPECT_EQ(run.status, kExitBadEnvironment) << run.output;
  EXPECT_NE(run.output.find("\nwavlor2: bad WAVLOR_START \"0x3000\": past the end of the show; "
                            "the last position it can start at is 0x243f\n"),
            std::string::npos)
      << run.output;
}

TEST(Live, SoundStartsQuietlyOrFailsInOneLineAndWavlorSilentPlaysWithoutADevice) {
  namespace fs = std::filesystem;
  fs::path bare = fs::path(::testing::TempDir()) / "home-without-sound";
  fs::path quiet = fs::path(::testing::TempDir()) / "home-with-null-sound";
  fs::create_directories(bare);
  fs::create_directories(quiet);
  std::ofstream(quiet / ".asoundrc") << "pcm.!default { type null }\n";
  auto probe = [](const fs::path &home, const char *silent) {
    return RunProgram(SOUND_PROBE, "sound_probe", {}, home.string(),
                      {{"HOME", home.string()}, {"WAVLOR_SILENT", silent}});
  };
  // ALSA's null device: sound starts and libasound's probing says nothing.
  ProgramRun working = probe(quiet, "");
  EXPECT_EQ(working.status, 0) << working.output;
  EXPECT_EQ(working.output, "");
  // No device at all: one line saying so, not what Allegro's last driver said of its voices,
  // and how to play without sound.
  ProgramRun missing = probe(bare, "");
  EXPECT_EQ(missing.status, 1) << missing.output;
  EXPECT_EQ(LineCount(missing.output), 1) << missing.output;
  EXPECT_NE(missing.output.find("WAVLOR_SILENT=1"), std::string::npos) << missing.output;
  EXPECT_EQ(missing.output.rfind("wavlor: no sound device answered", 0), 0) << missing.output;
  EXPECT_NE(missing.output.find("./run-shows"), std::string::npos) << missing.output;
  EXPECT_EQ(missing.output.find("ALSA lib"), std::string::npos) << missing.output;
  ProgramRun silent = probe(bare, "1");
  EXPECT_EQ(silent.status, 0) << silent.output;
  EXPECT_EQ(silent.output, "");
  // Settings only headless runs read are named once, not silently ignored.
  ProgramRun keyed = RunProgram(SOUND_PROBE, "sound_probe", {}, quiet.string(),
                                {{"HOME", quiet.string()},
                                 {"WAVLOR_KEYS", "F1:tick=0-"},
                                 {"WAVLOR_FPS", "35"},
                                 {"WAVLOR_HEADLESS", ""}});
  EXPECT_EQ(keyed.status, 0) << keyed.output;
  EXPECT_EQ(keyed.output,
            "wavlor: WAVLOR_KEYS, WAVLOR_FPS ignored: only headless runs (WAVLOR_HEADLESS=1) use "
            "them\n");
}

}  // namespace

namespace {

// Asks the window of a process to close, found by the process id it carries (the tests' own
// process has a window of the same title), as a window manager's close button does; false when
// no such window is shown.
bool PressCloseButton(pid_t pid) {
  Display *display = XOpenDisplay(nullptr);
  if (!display) return false;
  Window root = DefaultRootWindow(display), parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  if (XQueryTree(display, root, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) {
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char *value = nullptr;
      if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type,
                             &format, &items, &after, &value) == Success &&
          value && items == 1 && format == 32) {
        // Xlib hands 32-bit properties over as longs.
        if (*reinterpret_cast<long *>(value) == pid) found = children[i];
      }
      if (value) XFree(value);
    }
    if (children) XFree(children);
  }
  if (found) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = found;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, found, False, NoEventMask, &event);
    XFlush(display);
  }
  XCloseDisplay(display);
  return found != 0;
}

}  // namespace

// A stopped show ends the loading line its dots left open, so the shell's prompt comes back on a
// line of its own.
TEST(Live, CtrlCSigtermAndTheCloseButtonEndAShowCleanlyWithTheirStatus) {
  const struct {
    const char *program;
    int signal, status;  // signal 0: the window's close button
  } cases[] = {
      {"./wavlor", SIGINT, 130}, {"./wavlor2", SIGINT, 130}, {"./wavlor2", SIGTERM, 143},
      {"./wavlor", 0, 0},        {"./wavlor2", 0, 0},
  };
  for (const auto &c : cases) {
    BackgroundShow show(c.program, {}, {{"WAVLOR_SILENT", "1"}});
    // Into the first scene, past loading.
    sleep(4);
    if (c.signal) {
      show.signal(c.signal);
    } else {
      EXPECT_TRUE(PressCloseButton(show.pid())) << c.program;
    }
    // An exit status, not death by a signal (1000 + 128 + signal).
    EXPECT_EQ(show.end(20), c.status) << c.program << " signal " << c.signal;
    std::string text = show.output();
    EXPECT_TRUE(text.size() >= 2 && text.compare(text.size() - 2, 2, ".\n") == 0)
        << c.program << " signal " << c.signal << ":\n"
        << text;
  }
}

TEST(Live, ALostDisplayEndsAShowWithItsStatusNotASignal) {
  // An X server of its own, so that it can be taken away.
  VirtualDesktop desktop(800, 600);
  ASSERT_FALSE(desktop.name().empty());
  BackgroundShow show("./wavlor2", {}, {{"WAVLOR_SILENT", "1"}, {"DISPLAY", desktop.name()}});
  sleep(4);
  desktop.stop();
  EXPECT_EQ(show.end(20), kExitNoDisplay) << show.output();
}
