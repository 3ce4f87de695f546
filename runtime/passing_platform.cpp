// Passing the scenes before a start position unseen and at once: a virtual 70 Hz clock in the
// headless run's units, moved on by the frames, retrace waits and rests as that one is, and a
// memory-bitmap screen. A passed scene's mode changes are only remembered, so the window opens
// once, in the mode of the scene that plays the start position.
#include "passing_platform.h"

#include <cstdint>

#include "headless.h"
#include "memory_screen.h"

namespace {

class Passing : public Platform {
 public:
  explicit Passing(Platform &backend) : backend_(backend) {}

  void start() override { backend_.start(); }
  void startTimerAndKeyboard() override { backend_.startTimerAndKeyboard(); }
  int startSound() override { return backend_.startSound(); }

  void setGfxMode(int card, int width, int height) override {
    mode_ = {card, width, height, get_color_depth()};
    modeAsked_ = true;
    screen_.setMode(card, width, height);
  }

  void setPalette(const RGB *palette) override {
    screen_.setPalette(palette);
    paletteSet_ = true;
  }

  int retraceCount() override { return int(now_ / kTickUnits); }
  void waitRetrace() override { now_ = (now_ / kTickUnits + 1) * kTickUnits; }
  void rest(unsigned milliseconds) override { now_ += int64_t(milliseconds) * kClockRate / 1000; }
  bool keyDown(int scancode) override { return backend_.keyDown(scancode); }
  void installInt(void (*handler)(), int milliseconds) override {
    backend_.installInt(handler, milliseconds);
  }
  // Each frame drawn takes one tick, as on a headless run's machine.
  void frameDrawn() override { now_ += kTickUnits; }
  void reportScene(const char *name) override { backend_.reportScene(name); }
  void continueClockFrom(int tick) override { now_ = int64_t(tick) * kTickUnits; }

  void end() {
    if (modeAsked_) {
      BITMAP *drawn = screen_.bitmap();
      int depth = get_color_depth();
      set_color_depth(mode_.depth);
      backend_.setGfxMode(mode_.card, mode_.width, mode_.height);
      set_color_depth(depth);
      if (drawn && screen) blit(drawn, screen, 0, 0, 0, 0, drawn->w, drawn->h);
      if (paletteSet_) backend_.setPalette(screen_.palette());
      screen_.release();
    }
    backend_.continueClockFrom(retraceCount());
  }

 private:
  struct Mode {
    int card, width, height, depth;
  };

  Platform &backend_;
  int64_t now_ = 0;
  MemoryScreen screen_;
  Mode mode_ = {};
  bool modeAsked_ = false;
  bool paletteSet_ = false;
};

Passing *passing = nullptr;

}  // namespace

Platform &PassingPlatform(Platform &backend) {
  if (!passing) passing = new Passing(backend);
  return *passing;
}

void EndPassingPlatform() {
  if (passing) passing->end();
}
