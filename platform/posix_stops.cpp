// A live run stopped by the system, on Linux: Ctrl+C and SIGTERM end the show at its next frame
// (status 130 and 143); a lost X display ends it at once.
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "live_stop.h"
#include "settings.h"

namespace {

void OnStopSignal(int signal) {
  RequestStop(128 + signal);
}

// Xlib calls this when the X server goes away and ends the process when it
// returns; Allegro's threads would crash first. One line, then out at once.
int OnDisplayLost(void *) {
  char line[64];
  int length = std::snprintf(line, sizeof line, "\n%s: the display was lost\n", ProgramName());
  if (write(STDOUT_FILENO, line, size_t(length)) < 0) _exit(kExitNoDisplay);
  _exit(kExitNoDisplay);
}

}  // namespace

void WatchSystemStops() {
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // Found at run time: Allegro brings Xlib with its X11 driver.
  using IoErrorHandler = int (*)(void *);
  using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
  if (auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(RTLD_DEFAULT, "XSetIOErrorHandler"))) {
    set(OnDisplayLost);
  }
}
