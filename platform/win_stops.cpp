// A live run stopped by the system, on Windows: Ctrl+C, Ctrl+Break or closing the console it was
// started from end the show at its next frame (status 130, as Ctrl+C on Linux; 143 for the
// others, as a SIGTERM).
#include <windows.h>

#include "live_stop.h"

namespace {

BOOL WINAPI OnConsoleStop(DWORD event) {
  RequestStop(event == CTRL_C_EVENT ? 130 : 143);
  // Closing the console ends the process once this returns: give the show time to leave.
  if (event == CTRL_CLOSE_EVENT) Sleep(2000);
  return TRUE;
}

}  // namespace

void WatchSystemStops() {
  SetConsoleCtrlHandler(OnConsoleStop, TRUE);
}
