// The live backend: Allegro's system, graphics, timer, keyboard and sound drivers.
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform.h"
#include "runtime.h"

namespace {

const char *ModeName(int card) {
  return card == GFX_AUTODETECT_FULLSCREEN ? "full-screen" : "windowed";
}

using Clock = std::chrono::steady_clock;
// One retrace tick: a seventieth of a second.
using Ticks = std::chrono::duration<int64_t, std::ratio<1, 70>>;

class Live : public Platform {
 public:
  void start() override {
    clockStart = Clock::now();
    install_allegro(SYSTEM_AUTODETECT, &errno, atexit);
    // Without a display Allegro comes back with no system driver, and the
    // next call (install_timer) would crash.
    if (!system_driver || system_driver->id == SYSTEM_NONE) {
      FailStartUp(kExitNoDisplay,
                  "no display available (set DISPLAY, or WAVLOR_HEADLESS=1 to run without one)");
    }
  }

  void startTimerAndKeyboard() override {
    install_timer();
    install_keyboard();
  }

  int startSound() override {
    reserve_voices(20, -1);
    int result = install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr);
    if (result >= 0) set_volume(128, 0);
    return result;
  }

  void setGfxMode(int card, int width, int height) override {
    if (card == GFX_TEXT) {
      set_gfx_mode(GFX_TEXT, width, height, 0, 0);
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
    std::this_thread::sleep_until(clockStart + Ticks(retraceCount() + 1));
  }

  void rest(unsigned milliseconds) override { ::rest(milliseconds); }

  bool keyDown(int scancode) override { return key[scancode] != 0; }

  void installInt(void (*handler)(), int milliseconds) override {
    install_int(handler, milliseconds);
  }

  void frameDrawn() override {}

 private:
  Clock::time_point clockStart;
};

}  // namespace

Platform &LivePlatform() {
  static Live live;
  return live;
}
