// Wall-clock and CPU time of each frame of a headless run, written for the show benchmark.
#include "frame_times.h"

#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "output_file.h"
#include "settings.h"

namespace {

FILE *times = nullptr;
std::string timesPath;

long long Nanoseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Monotonic time is shared with the process that started this one, so it can tell how long
// the start-up took; CPU time is what this process used, whatever else runs on the machine.
bool WriteTimesTo(FILE *file, const char *prefix, int tick) {
  return std::fprintf(file, "%s%lld %lld %d\n", prefix, Nanoseconds(CLOCK_MONOTONIC),
                      Nanoseconds(CLOCK_PROCESS_CPUTIME_ID), tick) >= 0 &&
         !std::ferror(file);
}

// Times that lose lines would mislead the benchmark: a failed write ends the run.
void WriteTimes(const char *prefix, int tick) {
  if (WriteTimesTo(times, prefix, tick)) return;
  int error = errno;
  times = nullptr;  // the exit that follows must not write to it again
  FailStartUp(kExitBadEnvironment, "cannot write WAVLOR_TIMES file %s: %s",
              Printable(timesPath).c_str(), std::strerror(error));
}

void WriteEnd() {
  if (!times) return;
  FILE *file = times;
  times = nullptr;
  bool failed = !WriteTimesTo(file, "end ", retrace_count);
  failed = std::fclose(file) != 0 || failed;
  if (failed) {
    FailAtExit(kExitBadEnvironment, "cannot write WAVLOR_TIMES file %s: %s",
               Printable(timesPath).c_str(), std::strerror(errno));
  }
}

}  // namespace

void StartFrameTimes() {
  const char *path = std::getenv("WAVLOR_TIMES");
  if (!path || !*path) return;
  timesPath = path;
  std::string refusal;
  times = OpenOutputFile(path, &refusal);
  if (!refusal.empty()) {
    FailStartUp(kExitBadEnvironment, "WAVLOR_TIMES file %s %s", Printable(path).c_str(),
                refusal.c_str());
  }
  if (!times)
    FailStartUp(kExitBadEnvironment, "cannot write WAVLOR_TIMES file %s: %s",
                Printable(path).c_str(), std::strerror(errno));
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
