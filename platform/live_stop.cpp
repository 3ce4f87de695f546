// Ending a live run cleanly: Ctrl+C, SIGTERM and the window's close button end the show at its
// next frame with the text mode back and the sound stopped; a lost display ends it at once.
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "jgmod.h"
#include "live_stop.h"
#include "platform.h"
#include "settings.h"

namespace {

// Set from signal handlers and Allegro's window thread: 0 until a stop is asked for.
volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t stopStatus = 0;

void OnStopSignal(int signal) {
  stopStatus = 128 + signal;
  stopRequested = 1;
}

void OnCloseButton() {
  stopStatus = 0;
  stopRequested = 1;
}
END_OF_FUNCTION(OnCloseButton)

// Xlib calls this when the X server goes away and ends the process when it
// returns; Allegro's threads would crash first. One line, then out at once.
int OnDisplayLost(void *) {
  char line[64];
  int length = std::snprintf(line, sizeof line, "\n%s: the display was lost\n", ProgramName());
  if (write(STDOUT_FILENO, line, size_t(length)) < 0) _exit(kExitNoDisplay);
  _exit(kExitNoDisplay);
}

}  // namespace

void InstallStopHandlers() {
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  LOCK_FUNCTION(OnCloseButton);
  set_close_button_callback(OnCloseButton);
  // Found at run time: Allegro brings Xlib with its X11 driver.
  using IoErrorHandler = int (*)(void *);
  using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
  if (auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(RTLD_DEFAULT, "XSetIOErrorHandler"))) {
    set(OnDisplayLost);
  }
}

void LeaveIfStopRequested() {
  if (!stopRequested) return;
  stop_mod();
  // Through the backend: an enlarged window hands its screen back first.
  LivePlatform().setGfxMode(GFX_TEXT, 0, 0);
  std::fflush(stdout);
  std::exit(stopStatus);
}
