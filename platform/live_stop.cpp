// Ending a live run cleanly: Ctrl+C, SIGTERM and the window's close button end the show at its
// next frame with the text mode back and the sound stopped; a lost display ends it at once.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "jgmod.h"
#include "live_stop.h"
#include "platform.h"
#include "settings.h"

namespace {

// Set from signal handlers and Allegro's window thread: 0 until a stop is asked for.
volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t stopStatus = 0;

void OnCloseButton() {
  stopStatus = 0;
  stopRequested = 1;
}
END_OF_FUNCTION(OnCloseButton)

}  // namespace

void RequestStop(int status) {
  stopStatus = status;
  stopRequested = 1;
}

void InstallStopHandlers() {
  WatchSystemStops();
  LOCK_FUNCTION(OnCloseButton);
  set_close_button_callback(OnCloseButton);
}

void LeaveIfStopRequested() {
  if (!stopRequested) return;
  stop_mod();
  // Through the backend: an enlarged window hands its screen back first.
  LivePlatform().setGfxMode(GFX_TEXT, 0, 0);
  // The loading dots are the last thing printed and end no line: end it, so the shell's
  // prompt comes back on a line of its own.
  std::putchar('\n');
  std::fflush(stdout);
  std::exit(stopStatus);
}
