// The ten meshes: five mesh files of wavlor and five datafile meshes of wavlor2.
//
// Direction: objects that read at a glance in flat, depth-shaded translucency at 100 to 400
// units: a city of streets and towers, a cube cut into panels, a lumpy potato, a star burst
// and a twisted ring; whole-number coordinates of tens of units, so the loader's integers keep
// their shape. Sizes keep every object well inside the near limit of the closest placement its
// scenes use (the cube passes at depth 150, the room at 100, the others no nearer than 100 or 200).
#include "meshes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "drawing.h"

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

// A round downtown on a square ground: a 5x5 grid of blocks with streets between, towers
// tallest in the middle and lower to the edge, a few with a setback crown. Every corner stays
// within 93 units of the origin, so the whole city draws at its nearest placement.
Mesh WorldMesh() {
  Mesh mesh;
  const int half = 65, cell = 26, footprint = 18, reach = 93;
  AddBox(mesh, {-half, 0, -half}, {half, 6, half});
  Rng rng(0xc17e5u);
  for (int i = 0; i < 5; i++) {
    for (int j = 0; j < 5; j++) {
      int x = -half + i * cell + (cell - footprint) / 2,
          z = -half + j * cell + (cell - footprint) / 2;
      int farX = std::max(std::abs(x), std::abs(x + footprint)),
          farZ = std::max(std::abs(z), std::abs(z + footprint));
      int room = static_cast<int>(std::sqrt(double(reach * reach - farX * farX - farZ * farZ)));
      int ring = std::max(std::abs(i - 2), std::abs(j - 2));
      if (ring == 2 && rng.Below(5) == 0) continue;  // a square, left open
      int height = std::min(room, (ring == 0 ? 80 : ring == 1 ? 48 : 22) + rng.Below(14));
      AddBox(mesh, {x, -height, z}, {x + footprint, 0, z + footprint});
      if (ring < 2 && height > 40) {
        int crown = std::min(room - height, 10 + rng.Below(12));
        if (crown > 4)
          AddBox(mesh, {x + 4, -height - crown, z + 4},
                 {x + footprint - 4, -height, z + footprint - 4});
      }
    }
  }
  return mesh;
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

std::vector<WavlorMeshFile> WavlorMeshFiles() {
  const std::string header = "Named object:";
  auto file = [&](const char *name, const Mesh &mesh, const char *material) {
    return AscHeaderText() + FormatAscMesh(mesh, header, name, material);
  };
  // The city comes as the modeller saved the scene: the camera and the sun before the mesh.
  std::string world = AscHeaderText() +
                      AscCamera(header, "Camera01", {0, -160, -260}, {0, -20, 0}) +
                      AscLight(header, "Sun", {-400, -600, -300}) +
                      FormatAscMesh(WorldMesh(), header, "Downtown", "CONCRETE");
  return {{"world.asc", world},
          {"cube.asc", file("Cube", CubeMesh(), "PANELS")},
          {"patate.asc", file("Patate", PatateMesh(), "SKIN")},
          {"bizar.asc", file("Burst", BizarMesh(), "GLASS")},
          {"bizar2.asc", file("Ring", Bizar2Mesh(), "GLASS")}};
}
