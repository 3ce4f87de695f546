// The headless report's screen hash.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint64_t kScreenHashStart = 0x243f6a8885a308d3ull;

// Mixes `size` bytes into `hash`: eight bytes at a time in four independent lanes, so a
// 640x480 screen costs a few microseconds. The same bytes always give the same value.
uint64_t MixScreenBytes(uint64_t hash, const unsigned char *bytes, size_t size);
