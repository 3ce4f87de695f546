// The web backend: the screen a memory bitmap shown on the page's canvas, keys from the page,
// the clock and the music from the page's audio output (web_host.js, web_sound.cpp). The
// scenes' loops run unchanged: the show gives the browser its turn (ASYNCIFY) at each frame,
// retrace wait and rest.
#include <emscripten.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "interval_timers.h"
#include "jgmod.h"
#include "memory_screen.h"
#include "pixel_layout.h"
#include "platform.h"
#include "web_sound.h"

// clang-format off
EM_JS(void, WebSetMode, (int width, int height), { WebHost.setMode(width, height); });
EM_JS(void, WebTextMode, (), { WebHost.textMode(); });
EM_JS(void, WebPresent, (const uint8_t *rgba, int width, int height, int position), {
  WebHost.present(rgba, width, height, position);
});
EM_ASYNC_JS(void, WebNextFrame, (), { await WebHost.nextFrame(); });
EM_ASYNC_JS(void, WebSleep, (int milliseconds), { await WebHost.sleep(milliseconds); });
EM_JS(int, WebKeyDown, (int scancode), { return WebHost.keys[scancode]; });
EM_JS(void, WebScene, (const char *name, int position), {
  WebHost.scene(UTF8ToString(name), position);
});
EM_JS(void, WebHandedOver, (int sound, double milliseconds), {
  WebHost.handedOver(sound, milliseconds);
});
// clang-format on

namespace {

// A rest shows the screen too (a palette set and then rested on), at most this often.
constexpr double kPresentIntervalMs = 1000.0 / 60;

// The time spent handing the picture or the sound to the browser, apart from the show's own
// drawing, for the page's figures.
class HandOverTime {
 public:
  explicit HandOverTime(bool sound) : sound_(sound) {}
  ~HandOverTime() { WebHandedOver(sound_, emscripten_get_now() - start_); }

 private:
  bool sound_;
  double start_ = emscripten_get_now();
};

void TopUpSound() {
  HandOverTime time(true);
  WebSoundTopUp();
}

// 8-bit colour components to the canvas's bytes: red, green, blue, opaque.
uint32_t Rgba(int r, int g, int b) {
  return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | 0xff000000u;
}

class Web : public Platform {
 public:
  void start() override {
    install_allegro(SYSTEM_NONE, &errno, atexit);
    UseX11PixelLayout();
    UseWebSound();
  }

  void startTimerAndKeyboard() override {}
  int startSound() override { return 0; }

  void setGfxMode(int card, int width, int height) override {
    display.setMode(card, width, height);
    if (card == GFX_TEXT) {
      WebTextMode();
    } else {
      WebSetMode(width, height);
    }
  }

  void setPalette(const RGB *palette) override { display.setPalette(palette); }

  int retraceCount() override { return WebRetraceCount(); }
  void continueClockFrom(int tick) override { WebContinueClockFrom(tick); }

  void waitRetrace() override {
    present();
    int start = WebRetraceCount();
    while (WebRetraceCount() <= start) pause(1);
  }

  void rest(unsigned milliseconds) override {
    if (emscripten_get_now() - presentedAt >= kPresentIntervalMs) present();
    pause(milliseconds);
  }

  bool keyDown(int scancode) override {
    return scancode >= 0 && scancode < 128 && WebKeyDown(scancode) != 0;
  }

  void installInt(void (*handler)(), int milliseconds) override {
    timers.add(handler, milliseconds, int64_t(emscripten_get_now()));
  }

  // The picture presented last is what the screen holds as the next one is begun; the
  // browser shows it and the show goes on at its next frame.
  void frameDrawn() override {
    present();
    TopUpSound();
    WebNextFrame();
    afterPause();
  }

  void reportScene(const char *name) override { WebScene(name, MusicPosition()); }

 private:
  void pause(unsigned milliseconds) {
    TopUpSound();
    WebSleep(int(milliseconds));
    afterPause();
  }

  void afterPause() {
    TopUpSound();
    timers.runDue(int64_t(emscripten_get_now()));
  }

  // The screen through the palette into the canvas's bytes.
  void present() {
    HandOverTime time(false);
    presentedAt = emscripten_get_now();
    BITMAP *shown = display.bitmap();
    if (!shown) return;
    pixels.resize(size_t(shown->w) * shown->h);
    uint32_t *out = pixels.data();
    if (bitmap_color_depth(shown) == 8) {
      uint32_t colours[PAL_SIZE];
      const RGB *palette = display.palette();
      for (int i = 0; i < PAL_SIZE; ++i) {
        colours[i] = Rgba(_rgb_scale_6[palette[i].r], _rgb_scale_6[palette[i].g],
                          _rgb_scale_6[palette[i].b]);
      }
      for (int y = 0; y < shown->h; ++y) {
        const uint8_t *line = shown->line[y];
        for (int x = 0; x < shown->w; ++x) *out++ = colours[line[x]];
      }
    } else {
      if (hicolour.empty()) {
        hicolour.resize(1 << 16);
        for (int c = 0; c < 1 << 16; ++c) {
          hicolour[c] =
              Rgba(_rgb_scale_5[c >> 11], _rgb_scale_6[(c >> 5) & 63], _rgb_scale_5[c & 31]);
        }
      }
      for (int y = 0; y < shown->h; ++y) {
        const uint16_t *line = reinterpret_cast<const uint16_t *>(shown->line[y]);
        for (int x = 0; x < shown->w; ++x) *out++ = hicolour[line[x]];
      }
    }
    WebPresent(reinterpret_cast<const uint8_t *>(pixels.data()), shown->w, shown->h,
               MusicPosition());
  }

  MemoryScreen display;
  IntervalTimers timers;
  std::vector<uint32_t> pixels;
  std::vector<uint32_t> hicolour;  // every 5-6-5 pixel's canvas bytes
  double presentedAt = 0.0;
};

}  // namespace

Platform &WebPlatform() {
  static Web web;
  return web;
}
