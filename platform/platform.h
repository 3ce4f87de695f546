// The one interface every backend implements: the display, the palette on screen, time, keys
// and sound. The runtime chooses a backend as the program starts and forwards its calls to it.
#pragma once

#include <allegro.h>

class Platform {
 public:
  virtual ~Platform() = default;
  // install_allegro and the backend's own settings; ends the run with a one-line message
  // when the backend cannot run here.
  virtual void start() = 0;
  virtual void startTimerAndKeyboard() = 0;
  virtual int startSound() = 0;
  virtual void setGfxMode(int card, int width, int height) = 0;
  virtual void setPalette(const RGB *palette) = 0;
  virtual int retraceCount() = 0;
  virtual void waitRetrace() = 0;
  virtual void rest(unsigned milliseconds) = 0;
  virtual bool keyDown(int scancode) = 0;
  virtual void installInt(void (*handler)(), int milliseconds) = 0;
  // A frame has been drawn and is about to be shown.
  virtual void frameDrawn() = 0;
  // Where the program puts its picture (sourceWidth x sourceHeight) on the screen, before it
  // shows it: a display that enlarges the screen fits that picture.
  virtual void placePicture(int /*x*/, int /*y*/, int /*width*/, int /*height*/,
                            int /*sourceWidth*/, int /*sourceHeight*/) {}
  virtual void reportScene(const char *) {}
  // After the scenes before a start position were passed on a virtual clock: the retrace
  // counter goes on from `tick`.
  virtual void continueClockFrom(int tick) = 0;
};

// Allegro's drivers: a window or full screen, the sound card, the real-time clock.
Platform &LivePlatform();
// The live display's bitmap: the window, or the whole desktop, the screen is shown enlarged in.
BITMAP *LiveDisplay();
// No display or sound device: a memory-bitmap screen on a virtual clock (headless.h).
Platform &HeadlessPlatform();
// A page in a browser (a build for the web): a memory-bitmap screen shown on a canvas, the
// clock and the music from the page's audio output.
Platform &WebPlatform();
