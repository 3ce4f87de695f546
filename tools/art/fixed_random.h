// Fixed-seed random numbers for the art, so every run draws the same on every machine.
#pragma once

// Its users draw and synthesise with Allegro's fixed-point maths as well.
#include <allegro.h>

#include <cstdint>

struct Rng {
  uint32_t state;
  explicit Rng(uint32_t seed) : state(seed) {}
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  int Below(int limit) { return static_cast<int>(Next() % static_cast<uint32_t>(limit)); }
};
