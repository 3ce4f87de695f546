// The ten placeholder objects: five mesh files of wavlor and five datafile meshes of wavlor2.
//
// Sizes keep every object well inside the near limit of the closest placement its scenes use
// (the cube passes at depth 150, the room at 100, the others no nearer than 100 or 200).
#include "meshes.h"

#include "pictures.h"

namespace {

// A ground slab with blocks of random height on a grid, some cells left open as streets.
// Heights grow towards negative y, which is up on the screen.
Mesh MakeBlocks(uint32_t seed, int cells, int cellSize, int maxHeight) {
  Mesh mesh;
  int extent = cells * cellSize / 2;
  AddBox(mesh, {-extent, 0, -extent}, {extent, 6, extent});
  Rng rng(seed);
  for (int i = 0; i < cells; i++) {
    for (int j = 0; j < cells; j++) {
      if (rng.Below(4) == 0) continue;
      int x = -extent + i * cellSize + 3, z = -extent + j * cellSize + 3;
      int height = maxHeight / 4 + rng.Below(maxHeight * 3 / 4);
      AddBox(mesh, {x, -height, z}, {x + cellSize - 6, 0, z + cellSize - 6});
    }
  }
  return mesh;
}

}  // namespace

Mesh WorldMesh() {
  return MakeBlocks(0x5eed01, 4, 30, 40);
}

Mesh CubeMesh() {
  return MakeGridCube(50, 3);
}

Mesh PatateMesh() {
  return MakeRadialSurface(10, 16, [](int lat, int lon) {
    return 66 + Sine(3 * lon + 20, 9) * Sine(2 * lat, 10) / 10 + Cosine(5 * lon + 2 * lat, 6);
  });
}

Mesh BizarMesh() {
  return MakeRadialSurface(8, 24, [](int lat, int lon) {
    int spike = Sine(6 * lon, 24) * Sine(lat, 10) / 10;
    return 48 + (spike > 0 ? spike : spike / 3);
  });
}

Mesh Bizar2Mesh() {
  return MakeTorus(52, 20, 8, 64, [](int around) { return 18 + Sine(3 * around, 8); });
}

Mesh TroisMesh() {
  return MakeRadialSurface(
      8, 18, [](int lat, int lon) { return 58 + Cosine(3 * lon, 24) * Sine(lat, 10) / 10; });
}

Mesh CityMesh() {
  return MakeBlocks(0x5eed02, 5, 24, 40);
}

Mesh SalleMesh() {
  Mesh mesh;
  AddBox(mesh, {-55, 30, -55}, {55, 36, 55});    // floor
  AddBox(mesh, {-55, -40, 49}, {55, 30, 55});    // back wall
  AddBox(mesh, {-55, -40, -55}, {-49, 30, 49});  // left wall
  AddBox(mesh, {49, -40, -55}, {55, 30, 49});    // right wall
  for (int x : {-30, 22}) {
    for (int z : {-30, 22}) AddBox(mesh, {x, -40, z}, {x + 8, 30, z + 8});  // pillars
  }
  AddBox(mesh, {-14, 14, -10}, {14, 30, 10});  // table
  return mesh;
}

Mesh BrastelMesh() {
  return MakeTorus(58, 24, 8, 0, [](int around) { return 14 + (Sine(8 * around, 6) > 3 ? 6 : 0); });
}

Mesh AutreMesh() {
  return MakeRadialSurface(9, 20, [](int lat, int lon) {
    return 56 + Sine(5 * lon + 2 * lat, 18) * Sine(lat, 10) / 10;
  });
}
