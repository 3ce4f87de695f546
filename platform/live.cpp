// The live backend: Allegro's system, graphics, timer, keyboard and sound drivers.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "live_sound.h"
#include "live_stop.h"
#include "pixel_layout.h"
#include "platform.h"
#include "scaled_display.h"
#include "settings.h"
#include "sound_messages.h"
#include "x_desktop.h"

namespace {

// Settings that steer only headless runs, named once if a live run is given them.
void MentionHeadlessOnlySettings() {
  std::string named;
  for (const char *name : {"WAVLOR_KEYS", "WAVLOR_FPS", "WAVLOR_REPORT", "WAVLOR_RECORD"}) {
    if (const char *value = std::getenv(name); value && *value) {
      named += named.empty() ? name : std::string(", ") + name;
    }
  }
  if (!named.empty()) {
    std::fprintf(stderr, "%s: %s ignored: only headless runs (WAVLOR_HEADLESS=1) use them\n",
                 ProgramName(), named.c_str());
  }
}

// Set by the keyboard handler at each press of Alt+Enter or F11, taken by the drawing thread at
// its next frame, wait or rest: window and full screen change places between two pictures.
std::atomic<bool> fullScreenToggleAsked{false};

void WatchFullScreenKeys(int scancode) {
  int code = scancode & 0x7f;
  if (code != KEY_F11 && code != KEY_ENTER && code != KEY_ENTER_PAD) return;
  // A key held down repeats its press: only the first counts.
  static bool down[KEY_MAX];
  bool pressed = (scancode & 0x80) == 0;
  bool firstPress = pressed && !down[code];
  down[code] = pressed;
  if (firstPress && (code == KEY_F11 || key[KEY_ALT] || key[KEY_ALTGR])) {
    fullScreenToggleAsked = true;
  }
}
END_OF_FUNCTION(WatchFullScreenKeys)

// A busy X server now and then refuses the first connection.
constexpr int kStartAttempts = 5;

using Clock = std::chrono::steady_clock;

class Live;
Live &TheLive();
// One retrace tick: a seventieth of a second.
using Ticks = std::chrono::duration<int64_t, std::ratio<1, 70>>;

class Live : public Platform {
 public:
  void start() override {
    clockStart = Clock::now();
    MentionHeadlessOnlySettings();
    // Without a display Allegro comes back with no system driver, and the
    // next call (install_timer) would crash.
    std::string reason;
    for (int attempt = 1; attempt <= kStartAttempts; ++attempt) {
      install_allegro(SYSTEM_AUTODETECT, &errno, atexit);
      if (system_driver && system_driver->id != SYSTEM_NONE) {
        UseX11PixelLayout();
        NameWindows(ProgramName());
        presentEvery = PresentationPeriod();
        InstallStopHandlers();
        UseLiveSound();
        // Before allegro_exit closes the mode: the display's own screen back.
        std::atexit([] { TheLive().endScaledDisplay(); });
        return;
      }
      if (*allegro_error) reason = allegro_error;
      allegro_exit();
      if (attempt < kStartAttempts) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (reason.empty()) reason = "Allegro found no system driver";
    FailStartUp(kExitNoDisplay,
                "no display available (%s; set DISPLAY, or WAVLOR_HEADLESS=1 to run without one)",
                reason.c_str());
  }

  void startTimerAndKeyboard() override {
    install_timer();
    install_keyboard();
    LOCK_FUNCTION(WatchFullScreenKeys);
    LOCK_VARIABLE(fullScreenToggleAsked);
    keyboard_lowlevel_callback = WatchFullScreenKeys;
  }

  int startSound() override {
    // WAVLOR_SILENT: no sound device; the module still plays on the clock,
    // unheard, so the scenes keep their timing. The null driver has no voices.
    if (SettingOn("WAVLOR_SILENT")) {
      reserve_voices(0, 0);
      return install_sound(DIGI_NONE, MIDI_NONE, nullptr);
    }
    reserve_voices(20, -1);
    KeepSoundLibraryMessages();
    int result = install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr);
    if (result >= 0) {
      set_volume(128, 0);
    } else {
      // Without a device Allegro's last driver complains of its voices: the device is named.
      std::string reason = !SoundDeviceAnswers() ? "no sound device answered"
                           : *allegro_error      ? allegro_error
                                                 : "no sound driver answered";
      reason += KeptSoundLibraryMessage();
      // After the banner, when both streams go to one place.
      std::fflush(stdout);
      std::fprintf(stderr,
                   "%s: %s; to play without sound: WAVLOR_SILENT=1, or ./run-shows, which does "
                   "so by itself\n",
                   ProgramName(), reason.c_str());
    }
    return result;
  }

  void setGfxMode(int card, int width, int height) override {
    if (card != GFX_TEXT) return display_.setMode(card, width, height);
    display_.end();
    set_gfx_mode(GFX_TEXT, width, height, 0, 0);
  }

  void setPalette(const RGB *palette) override { set_palette(palette); }

  // Allegro's retrace counter under X11 keeps 70 Hz on average but moves in
  // steps of two, 35 times a second, so waiting for it caps the show at 35
  // frames a second and makes its vsync take two ticks. The runtime counts
  // its own even 70 Hz ticks from the monotonic clock instead.
  int retraceCount() override {
    return int(std::chrono::duration_cast<Ticks>(Clock::now() - clockStart).count());
  }

  void continueClockFrom(int tick) override {
    clockStart = Clock::now() - std::chrono::ceil<Clock::duration>(Ticks(tick));
  }

  void waitRetrace() override {
    LeaveIfStopRequested();
    show();
    std::this_thread::sleep_until(clockStart + Ticks(retraceCount() + 1));
  }

  void rest(unsigned milliseconds) override {
    LeaveIfStopRequested();
    // A scene waiting in rests has its last drawing and palette shown all the same.
    if (Clock::now() - shownAt >= Ticks(1)) show();
    ::rest(milliseconds);
  }

  bool keyDown(int scancode) override { return key[scancode] != 0; }

  void installInt(void (*handler)(), int milliseconds) override {
    install_int(handler, milliseconds);
  }

  // The picture presented last is what the screen holds as the next one is begun. wavlor's
  // scenes never wait and would draw a thousand pictures a second and more, which no display
  // shows: the drawing thread rests until one presentation period has passed since the last
  // picture. The scenes time everything by the retrace counter, so only the pictures nobody
  // would see are left out.
  void frameDrawn() override {
    LeaveIfStopRequested();
    std::this_thread::sleep_until(shownAt + presentEvery);
    show();
  }

  void placePicture(int x, int y, int width, int height, int sourceWidth,
                    int sourceHeight) override {
    display_.placePicture({x, y, width, height}, {sourceWidth, sourceHeight});
  }

  BITMAP *display() const { return display_.display(); }
  void endScaledDisplay() {
    // A failure that closed Allegro itself (a missing datafile) has no bitmap left to destroy:
    // Allegro destroys none once closed, and the process is ending.
    if (system_driver) display_.end();
  }

 private:
  // The picture drawn onto the display, after a change between window and full screen asked
  // for since the last one.
  void show() {
    if (fullScreenToggleAsked.exchange(false)) display_.toggleFullScreen();
    display_.present();
    shownAt = Clock::now();
  }

  // The display's refresh, or the retrace tick when that is shorter: the scenes' pictures change
  // with the tick and no more often. 60 Hz when the X server does not say.
  static Clock::duration PresentationPeriod() {
    double rate = DisplayRefreshRate();
    if (rate < 20 || rate > 1000) rate = 60;
    auto refresh =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / rate));
    return std::max(refresh, std::chrono::duration_cast<Clock::duration>(Ticks(1)));
  }

  Clock::time_point clockStart;
  Clock::time_point shownAt;
  Clock::duration presentEvery{};
  ScaledDisplay display_;
};

Live &TheLive() {
  static Live live;
  return live;
}

}  // namespace

Platform &LivePlatform() {
  return TheLive();
}

BITMAP *LiveDisplay() {
  return TheLive().display();
}
