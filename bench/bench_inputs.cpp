// Deterministic pictures and palettes for the effects benchmark, made in code.
#include <cmath>

#include "bench.h"

BenchInputs inputs;

namespace {

BITMAP *CreateFilled(int width, int height, int (*pixel)(int x, int y)) {
  BITMAP *bmp = create_bitmap_ex(8, width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) bmp->line[y][x] = static_cast<unsigned char>(pixel(x, y));
  }
  return bmp;
}

int DiagonalBands(int x, int y) {
  return (x + 2 * y + ((x * y) >> 7)) & 255;
}

int Checks(int x, int y) {
  return (((x >> 3) ^ (y >> 3)) * 37 + x) & 255;
}

// Rolling hills: every slope from flat to steep turns up, as in a real relief.
int Hills(int x, int y) {
  double h = 128 + 60 * std::sin(x / 13.0) * std::cos(y / 17.0) + 40 * std::sin((x + y) / 29.0);
  return static_cast<int>(h) & 255;
}

// Covers the whole displacement range 0..255 in smooth runs.
int Waves(int x, int y) {
  return static_cast<int>(127.5 + 127.5 * std::sin(x / 23.0 + y / 31.0));
}

// A ramp per palette, offset so that no two palettes are alike.
void FillRamp(PALETTE palette, int shift) {
  for (int i = 0; i < 256; ++i) {
    palette[i].r = static_cast<unsigned char>(i >> 2);
    palette[i].g = static_cast<unsigned char>(((i + shift) & 255) >> 2);
    palette[i].b = static_cast<unsigned char>((255 - ((i + 2 * shift) & 255)) >> 2);
    palette[i].filler = 0;
  }
}

}  // namespace

void PrepareInputs() {
  inputs.layerA = CreateFilled(320, 200, DiagonalBands);
  inputs.layerB = CreateFilled(320, 200, Checks);
  inputs.texture = CreateFilled(256, 256, Checks);
  inputs.plasmaSource = CreateFilled(450, 330, DiagonalBands);
  inputs.height320 = CreateFilled(320, 200, Hills);
  inputs.height640 = CreateFilled(640, 480, Hills);
  inputs.picture640 = CreateFilled(640, 480, DiagonalBands);
  inputs.deformSource = CreateFilled(704, 320, Checks);
  inputs.deformOffsets = CreateFilled(704, 320, Waves);
  for (int i = 0; i < 6; ++i) FillRamp(inputs.palettes[i], 40 * i);
}
