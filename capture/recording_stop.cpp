// A recording stopped by Ctrl+C or SIGTERM: the signal is noted here and acted on by the
// recorder at its next frame, or while it waits for ffmpeg.
#include "recording_stop.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int signal) {
  stopSignal = signal;
}

}  // namespace

void InstallRecordingStopHandlers() {
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a frame blocked on ffmpeg's pipe gives up and the stop is taken.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int RecordingStopSignal() {
  return stopSignal;
}
