// The live backend: Allegro's system, graphics, timer, keyboard and sound drivers.
#include <dlfcn.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "live_sound.h"
#include "live_stop.h"
#include "platform.h"
#include "scaled_window.h"
#include "settings.h"

namespace {

const char *ModeName(int card) {
  return card == GFX_AUTODETECT_FULLSCREEN ? "full-screen" : "windowed";
}

// libasound prints every failed probe of a card ("ALSA lib ... cannot find
// card '0'") even when its default device works. Its messages are kept here
// and shown, as one line, only when the sound really cannot start.
using AlsaErrorHandler = void (*)(const char *file, int line, const char *function, int err,
                                  const char *format, ...);
std::string lastAlsaMessage;

void KeepAlsaMessage(const char *, int, const char *, int, const char *format, ...) {
  char text[256];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  lastAlsaMessage = text;
}

void QuietenAlsa() {
  // Allegro loads libasound with its ALSA driver; opened here first, the handler
  // set now is the one that driver's calls use.
  void *alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!alsa) return;
  using SetHandler = int (*)(AlsaErrorHandler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
    set(KeepAlsaMessage);
  }
}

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
        InstallStopHandlers();
        UseLiveSound();
        // Before allegro_exit closes the mode: the display's own screen back.
        std::atexit([] { TheLive().endScaledWindow(); });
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
  }

  int startSound() override {
    // WAVLOR_SILENT: no sound device; the module still plays on the clock,
    // unheard, so the scenes keep their timing. The null driver has no voices.
    if (SettingOn("WAVLOR_SILENT")) {
      reserve_voices(0, 0);
      return install_sound(DIGI_NONE, MIDI_NONE, nullptr);
    }
    reserve_voices(20, -1);
    QuietenAlsa();
    int result = install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr);
    if (result >= 0) {
      set_volume(128, 0);
    } else {
      std::string reason = *allegro_error ? allegro_error : "no sound driver answered";
      if (!lastAlsaMessage.empty()) reason += " (ALSA: " + lastAlsaMessage + ")";
      std::fprintf(stderr, "%s: %s; WAVLOR_SILENT=1 plays without sound\n", ProgramName(),
                   reason.c_str());
    }
    return result;
  }

  void setGfxMode(int card, int width, int height) override {
    window.end();
    if (card == GFX_TEXT) {
      set_gfx_mode(GFX_TEXT, width, height, 0, 0);
      return;
    }
    // A window may be shown enlarged; the monitor's mode is never changed for it.
    if (int factor = card == GFX_AUTODETECT_WINDOWED ? ScaledWindow::FactorFromEnvironment() : 1;
        factor > 1 && set_gfx_mode(card, width * factor, height * factor, 0, 0) == 0) {
      window.begin(factor);
      return;
    }
    if (set_gfx_mode(card, width, height, 0, 0) == 0) return;
    if (card == GFX_AUTODETECT_FULLSCREEN &&
        set_gfx_mode(GFX_AUTODETECT_WINDOWED, width, height, 0, 0) == 0) {
      return;
    }
    std::string reason = allegro_error;
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    FailStartUp(kExitNoDisplay, "cannot set a %s %dx%d graphics mode at %d bits: %s",
                ModeName(card), width, height, get_color_depth(), reason.c_str());
  }

  void setPalette(const RGB *palette) override { set_palette(palette); }

  // Allegro's retrace counter under X11 keeps 70 Hz on average but moves in
  // steps of two, 35 times a second, so waiting for it caps the show at 35
  // frames a second and makes its vsync take two ticks. The runtime counts
  // its own even 70 Hz ticks from the monotonic clock instead.
  int retraceCount() override {
    return int(std::chrono::duration_cast<Ticks>(Clock::now() - clockStart).count());
  }

  void waitRetrace() override {
    LeaveIfStopRequested();
    window.present();
    std::this_thread::sleep_until(clockStart + Ticks(retraceCount() + 1));
  }

  void rest(unsigned milliseconds) override {
    LeaveIfStopRequested();
    ::rest(milliseconds);
  }

  bool keyDown(int scancode) override { return key[scancode] != 0; }

  void installInt(void (*handler)(), int milliseconds) override {
    install_int(handler, milliseconds);
  }

  // The picture presented last is what the screen holds as the next one is begun.
  void frameDrawn() override {
    LeaveIfStopRequested();
    window.present();
  }

  BITMAP *display() const { return window.display(); }
  void endScaledWindow() { window.end(); }

 private:
  Clock::time_point clockStart;
  ScaledWindow window;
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
