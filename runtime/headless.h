// Controls of the headless backend, for tests and for recording a show.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The virtual clock counts 7000 units a second: a 70 Hz retrace tick is 100
// units and a millisecond 7, so both advance it exactly.
constexpr int64_t kClockRate = 7000;
constexpr int64_t kTickUnits = kClockRate / 70;

// Replaces the key script (see key_script.h); false and a reason when malformed.
bool SetKeyScript(const std::string &script, std::string *error);
// How many frames per second the virtual machine draws; each presented frame
// moves the clock on by 1/rate seconds. 70 by default.
bool SetHeadlessFrameRate(int framesPerSecond);
// Called once per retrace tick with the tick's number, while `screen` and the
// palette show what that tick shows.
void SetFrameSink(std::function<void(int tick)> sink);
int64_t HeadlessTime();
// Hash of the screen's pixels (and, at 8 bits, of the palette shown).
uint64_t HashScreen();
