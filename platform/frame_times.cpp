// Wall-clock and CPU time of each frame of a headless run, written for the show benchmark.
#include "frame_times.h"

#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "settings.h"

namespace {

FILE *times = nullptr;

long long Nanoseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Monotonic time is shared with the process that started this one, so it can tell how long
// the start-up took; CPU time is what this process used, whatever else runs on the machine.
void WriteTimes(const char *prefix, int tick) {
  std::fprintf(times, "%s%lld %lld %d\n", prefix, Nanoseconds(CLOCK_MONOTONIC),
               Nanoseconds(CLOCK_PROCESS_CPUTIME_ID), tick);
}

void WriteEnd() {
  if (!times) return;
  WriteTimes("end ", retrace_count);
  std::fclose(times);
  times = nullptr;
}

}  // namespace

void StartFrameTimes() {
  const char *path = std::getenv("WAVLOR_TIMES");
  if (!path || !*path) return;
  times = std::fopen(path, "w");
  if (!times) FailStartUp(kExitBadEnvironment, "cannot write WAVLOR_TIMES file %s", path);
  // A frame's line costs little more than the clock readings: the file is written in large blocks.
  static char block[1 << 16];
  std::setvbuf(times, block, _IOFBF, sizeof block);
  std::atexit(WriteEnd);
}

void NoteFrameTime(int tick) {
  if (times) WriteTimes("", tick);
}

void NoteRetraceTime(int tick) {
  if (times) WriteTimes("retrace ", tick);
}

void NoteSceneTime(const char *name, int tick) {
  if (!times) return;
  std::fprintf(times, "scene %s ", name);
  WriteTimes("", tick);
}
