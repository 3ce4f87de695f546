// Flat faces as the meshes of a frame draw them: many small translucent triangles (a city, an
// eye's mesh) or a few large ones (the glass cubes), through the 8-bit span filler.
#include <array>
#include <vector>

#include "bench.h"
#include "z3d.h"

namespace {

using Corners = std::array<int, 6>;

BITMAP *faceFrame;
COLOR_MAP glassMap;
std::vector<Corners> smallFaces, largeFaces;

// The fixed seed gives the same triangles on every run. The shift drops the generator's low bits,
// which repeat soonest. Each corner lies within spread of the face's centre on both axes, so with
// centre (160,100) and spread 130 y runs from -30 to 230, past the frame's edges.
std::vector<Corners> ScatterFaces(int count, int spread, bool aroundCentre) {
  unsigned seed = 12345;
  auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 8) % unsigned(range));
  };
  std::vector<Corners> faces(count);
  for (Corners &face : faces) {
    int cx = aroundCentre ? 160 : next(320), cy = aroundCentre ? 100 : next(200);
    for (int i = 0; i < 6; i += 2) {
      face[i] = cx + next(2 * spread + 1) - spread;
      face[i + 1] = cy + next(2 * spread + 1) - spread;
    }
  }
  return faces;
}

void DrawFaces(benchmark::State &state, const std::vector<Corners> &faces) {
  // Both globals must be set before the loop, since the fill call passes neither map nor mode.
  // Solid mode is put back afterwards for later cases, but color_map stays on glassMap.
  color_map = &glassMap;
  drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (const Corners &p : faces) {
      Z3DFillTriangle(faceFrame, p[0], p[1], p[2], p[3], p[4], p[5], frame & 255);
    }
    benchmark::DoNotOptimize(faceFrame->line[0][0]);
    benchmark::ClobberMemory();
  }
  drawing_mode(DRAW_MODE_SOLID, nullptr, 0, 0);
}

}  // namespace

void SmallGlassFaces(benchmark::State &state) {
  DrawFaces(state, smallFaces);
}

void LargeGlassFaces(benchmark::State &state) {
  DrawFaces(state, largeFaces);
}

void PrepareFaceKernels() {
  faceFrame = create_bitmap_ex(8, 320, 200);
  blit(inputs.layerA, faceFrame, 0, 0, 0, 0, 320, 200);
  for (int a = 0; a < 256; ++a) {
    // One part a to three parts b: a=200, b=40 gives 80. The largest sum, 1020, still yields 255,
    // so the byte never overflows.
    for (int b = 0; b < 256; ++b) glassMap.data[a][b] = uint8_t((a + 3 * b) / 4);
  }
  smallFaces = ScatterFaces(200, 10, false);
  largeFaces = ScatterFaces(24, 130, true);
}
