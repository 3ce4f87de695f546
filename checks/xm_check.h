// Structural check of an XM module file, before it is handed to the decoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// True when the bytes start like an XM module and hold every pattern,
// instrument and sample their headers announce (a truncated file fails).
bool XmFileComplete(const uint8_t *bytes, size_t size);

// Empty when the bytes are a complete XM module (XmFileComplete) whose header speed (1..31 ticks a
// row) and tempo (32..255 BPM) the format allows and, for a show whose scenes wait for the music up
// to `showLastPosition` (order * 256 + row; negative for none), whose order list plays every order
// up to that position and a row past it. Otherwise what is wrong, in one line. An order naming a
// pattern the module does not have is skipped by the player, so its positions never come.
std::string XmModuleProblem(const uint8_t *bytes, size_t size, int showLastPosition);
