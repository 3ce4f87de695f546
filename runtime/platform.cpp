// Chooses the backend and forwards the runtime's platform calls to it.
#include "platform.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime.h"

// A build without the live backend (WebAssembly) runs headless whatever the setting.
bool PlatformIsHeadless() {
  // Evaluated on the first call only, so later changes to the environment have no effect and the
  // backend cannot switch in the middle of a run.
  static const bool headless = [] {
    const char *setting = std::getenv("WAVLOR_HEADLESS");
    // Unset, empty and exactly "0" leave the live backend on; any other text, even "00" or "no",
    // selects headless.
    return !WAVLOR_LIVE_BACKEND || (setting && *setting && std::strcmp(setting, "0") != 0);
  }();
  return headless;
}

Platform &CurrentPlatform() {
#if WAVLOR_LIVE_BACKEND
  // LivePlatform is named only under this condition, so a build without the live backend links
  // without it.
  return PlatformIsHeadless() ? HeadlessPlatform() : LivePlatform();
#else
  return HeadlessPlatform();
#endif
}

// Leaves through std::exit, so atexit handlers run but the callers' local objects are not
// destroyed.
void FailStartUp(int status, const char *format, ...) {
  std::printf("%s: ", ProgramName());
  va_list arguments;
  va_start(arguments, format);
  std::vprintf(format, arguments);
  va_end(arguments);
  std::printf("\n");
  std::fflush(stdout);
  std::exit(status);
}

void StartAllegro() {
  // Comes before the backend starts, so an unusable start setting ends the process before a
  // display is asked for.
  ReadStartPosition();
  CurrentPlatform().start();
}
void StartTimerAndKeyboard() {
  CurrentPlatform().startTimerAndKeyboard();
}
int StartSound() {
  return CurrentPlatform().startSound();
}
void SetGfxMode(int card, int width, int height) {
  CurrentPlatform().setGfxMode(card, width, height);
}
void SetPalette(const PALETTE palette) {
  CurrentPlatform().setPalette(palette);
}
int RetraceCount() {
  return CurrentPlatform().retraceCount();
}
void WaitRetrace() {
  CurrentPlatform().waitRetrace();
}
void Rest(unsigned milliseconds) {
  CurrentPlatform().rest(milliseconds);
}
bool KeyDown(int scancode) {
  // A key held by the start setting reads as down without the backend being asked.
  return SkipKeyHeld(scancode) || CurrentPlatform().keyDown(scancode);
}
void ReportScene(const char *name) {
  CurrentPlatform().reportScene(name);
}
void InstallInt(void (*handler)(), int milliseconds) {
  CurrentPlatform().installInt(handler, milliseconds);
}
