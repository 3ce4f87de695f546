// Chooses the backend and forwards the runtime's platform calls to it (live and in the page, with
// the passing platform in front while scenes are passed); a headless run's recording hangs off
// the headless backend and is started here.

#include "backend.h"
#include "passing_platform.h"
#include "recorder.h"
#include "runtime.h"

bool PlatformIsHeadless() {
  static const bool headless = SettingOn("WAVLOR_HEADLESS");
  return headless;
}

Platform &CurrentPlatform() {
  // Headless, the scenes before a start position pass on its own virtual clock already.
  if (PlatformIsHeadless()) return HeadlessPlatform();
#ifdef __EMSCRIPTEN__
  Platform &backend = WebPlatform();
#else
  Platform &backend = LivePlatform();
#endif
  return PassingScenes() ? PassingPlatform(backend) : backend;
}

void StartAllegro() {
  ReadStartPosition();
  CurrentPlatform().start();
  if (PlatformIsHeadless()) StartRecorderFromEnvironment(StartPosition());
}
void StartTimerAndKeyboard() {
  CurrentPlatform().startTimerAndKeyboard();
}
int StartSound() {
  return CurrentPlatform().startSound();
}
void SetGfxMode(int card, int width, int height) {
  CurrentPlatform().setGfxMode(card, width, height);
  if (card == GFX_TEXT && PlatformIsHeadless()) RecordShowEnded();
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
  return SkipKeyHeld(scancode) || CurrentPlatform().keyDown(scancode);
}
void ReportScene(const char *name) {
  CurrentPlatform().reportScene(name);
}
void InstallInt(void (*handler)(), int milliseconds) {
  CurrentPlatform().installInt(handler, milliseconds);
}
