// The two backends behind the runtime's platform calls.
#pragma once

#include <allegro.h>

class Platform {
 public:
  virtual ~Platform() = default;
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
  virtual void reportScene(const char *) {}
};

Platform &LivePlatform();
// The live display's bitmap: `screen`, or the window an enlarged screen is shown in.
BITMAP *LiveDisplay();
Platform &HeadlessPlatform();
// The backend in use: chosen by the environment when first asked.
Platform &CurrentPlatform();
bool PlatformIsHeadless();

// Reads WAVLOR_START; ends the process with a one-line message when it is unusable.
void ReadStartPosition();
// Whether the start setting holds a key down while scenes are passed.
bool SkipKeyHeld(int scancode);

// Ends the process after a one-line message on standard output.
[[noreturn]] void FailStartUp(int status, const char *format, ...);

// Live runs: Ctrl+C and SIGTERM (status 130 and 143) and the window's close button (status 0)
// are taken at the next frame, wait or rest; a lost display ends the run with status 3.
void InstallStopHandlers();
void LeaveIfStopRequested();
