// Shared pieces of the effects benchmark: the test pictures and the lists of timed cases.
#pragma once

#include <benchmark/benchmark.h>

#include <allegro.h>

#include <vector>

// What a case is compared against in the summary.
enum class CaseKind {
  frameCopy8,       // the baseline: a plain copy of an 8-bit frame
  frameCopy16,      // a second reference: a plain copy of a 16-bit frame
  frameKernel,      // a per-frame effect with a time budget
  frameUnbudgeted,  // a per-frame effect that trades speed for generality
  startup,          // one program's start-up table builders together
};

struct BenchCase {
  const char *name;
  void (*run)(benchmark::State &state);
  CaseKind kind;
  double budgetMs = 0;  // a frame kernel's own target, where it differs from the common one
};

// Deterministic test pictures and palettes, made once before any case runs and shared by
// the frame kernels and the start-up builders.
struct BenchInputs {
  BITMAP *layerA;         // 8-bit 320x200, smooth diagonal bands
  BITMAP *layerB;         // 8-bit 320x200, another pattern
  BITMAP *texture;        // 8-bit 256x256 tunnel and background texture
  BITMAP *plasmaSource;   // 8-bit 450x330 rows for DrawPlasma
  BITMAP *height320;      // 8-bit 320x200 relief
  BITMAP *height640;      // 8-bit 640x480 relief
  BITMAP *picture640;     // 8-bit 640x480 picture whose palette gives the large relief
  BITMAP *deformSource;   // 8-bit 704x320 picture to be bent
  BITMAP *deformOffsets;  // 8-bit 704x320 displacements 0..255
  PALETTE palettes[6];    // smooth ramps, each shifted differently
};

extern BenchInputs inputs;

void PrepareInputs();

// Builds the tables and frames the per-frame cases read and write; after PrepareInputs.
void PrepareFrameKernels();

// The flat-face cases and their frame and triangles; after PrepareInputs.
void PrepareFaceKernels();
void SmallGlassFaces(benchmark::State &state);
void LargeGlassFaces(benchmark::State &state);

// The cases, in the order they run and are summarised.
const std::vector<BenchCase> &FrameCases();
const std::vector<BenchCase> &StartupCases();
