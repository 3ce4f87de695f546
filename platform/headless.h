// Controls of the headless backend, for tests and for recording a show.
#pragma once

#include <allegro.h>

#include <cstdint>
#include <functional>
#include <string>

// The virtual clock counts 420000 units a second: a 70 Hz retrace tick is 6000
// units, a millisecond 420, a frame of video at 60 or 60000/1001 frames a second
// 7000 or 7007, so each of them advances it exactly.
constexpr int64_t kClockRate = 420000;
constexpr int64_t kTickUnits = kClockRate / 70;
// The fastest virtual machine a setting may ask for.
constexpr int kMaxFramesPerSecond = 7000;

// Replaces the key script (see key_script.h); false and a reason when malformed.
bool SetKeyScript(const std::string &script, std::string *error);
// How many frames the virtual machine draws in `seconds` seconds (1 to
// kMaxFramesPerSecond a second); each presented frame moves the clock on by
// their quotient. 70 a second by default.
bool SetHeadlessFrameRate(int frames, int seconds = 1);
// Called once per retrace tick with the tick's number, while `screen` and the
// palette show what that tick shows.
void SetFrameSink(std::function<void(int tick)> sink);
// Called once for each frame of a video at `frames` per `seconds` whose time the
// clock reaches (frame n at n * seconds / frames), in order, while `screen` and
// the palette show what is on the screen at that time. A null sink stops it.
void SetVideoSink(int frames, int seconds, std::function<void(int64_t frame)> sink);
// The palette shown (at 8 bits, what colours the screen).
const RGB *ShownPalette();
int64_t HeadlessTime();
// Hash of the screen's pixels (and, at 8 bits, of the palette shown).
uint64_t HashScreen();
