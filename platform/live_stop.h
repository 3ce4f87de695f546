// Ending a live run cleanly: Ctrl+C, SIGTERM and the window's close button.
#pragma once

// Ctrl+C and SIGTERM (status 130 and 143) and the window's close button (status 0)
// are taken at the next frame, wait or rest; a lost display ends the run with status 3.
void InstallStopHandlers();
// At a frame, wait or rest: a stop asked for ends the run here, with the music stopped and
// the display back in text mode.
void LeaveIfStopRequested();

// The system's own ways of stopping a run, in a file for each system (Ctrl+C and SIGTERM, a lost
// display): they call RequestStop, which is safe in a signal handler.
void WatchSystemStops();
void RequestStop(int status);
