// Frame times of a headless run: WAVLOR_TIMES names a file that receives, in order, a line
// "MONOTONIC_NS CPU_NS TICK" as each frame is drawn, "retrace MONOTONIC_NS CPU_NS TICK" as the
// program waits for a retrace, "scene NAME MONOTONIC_NS CPU_NS TICK" as
// each scene begins and "end MONOTONIC_NS CPU_NS TICK" as the process ends. CPU time counts from
// the process's start; TICK is the retrace counter.
#pragma once

// Opens the file named by WAVLOR_TIMES, if any; ends the run with status 4 when it cannot.
void StartFrameTimes();
void NoteFrameTime(int tick);
void NoteRetraceTime(int tick);
void NoteSceneTime(const char *name, int tick);
