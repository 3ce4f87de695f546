// The ten meshes: five mesh files of wavlor and five datafile meshes of wavlor2.
//
// Direction: objects that read at a glance at the sizes their scenes draw them, in whole-number
// units of tens, so the loader's integers keep their shape, and within reach of the nearest
// placement their scenes use (a face that comes in front of depth 5 is dropped).
// - wavlor, in flat, depth-shaded translucency at 100 to 400 units: a downtown of streets and
//   towers, a cube cut into panels, a lumpy potato, a star burst and a twisted ring.
// - wavlor2: a trefoil knot (mirrored in environment maps, and a silhouette that still reads at
//   400 units); a harbour district on a cross of avenues and a room with a window, a door, a
//   table and benches, both seen in 80x50 panels at 100 to 300 units, so their parts are large;
//   a beaded bracelet and a five-pointed pillow star, textured at 200 units, with faces about a
//   tenth of their size, small enough for the vertex ripple to bend them smoothly. The room is
//   drawn in light, as the edges of its walls, so that its translucent faces do not pile up.
#include "meshes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "drawing.h"

namespace {

// The tallest a block of `footprint` squared at (x, z) may rise, so that every corner stays
// within `reach` units of the origin.
int Headroom(int reach, int x, int z, int footprint) {
  int farX = std::max(std::abs(x), std::abs(x + footprint)),
      farZ = std::max(std::abs(z), std::abs(z + footprint));
  return static_cast<int>(std::sqrt(double(reach * reach - farX * farX - farZ * farZ)));
}

// A block of `footprint` squared at (x, z) rising `height` units, with a crown set back 4 units
// on each side when it has room for one taller than 4.
void AddTower(Mesh &mesh, int x, int z, int footprint, int height, int crown) {
  AddBox(mesh, {x, -height, z}, {x + footprint, 0, z + footprint});
  if (crown > 4) {
    AddBox(mesh, {x + 4, -height - crown, z + 4}, {x + footprint - 4, -height, z + footprint - 4});
  }
}

}  // namespace

// A round downtown: a 4x4 grid of slender towers with wide streets between, tallest in the
// middle and lower to the edge, a few with a setback crown. Its faces are drawn translucently,
// each layer adding light: towers standing apart and no ground slab under them keep the layers
// few, so the towers read one by one against the picture in the streets instead of merging
// into a bright slab. Every corner stays within 93 units of the origin, so the whole city draws
// at its nearest placement.
Mesh WorldMesh() {
  Mesh mesh;
  const int half = 64, cell = 32, footprint = 12, reach = 93;
  Rng rng(0xc17e5u);
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < 4; j++) {
      int x = -half + i * cell + (cell - footprint) / 2,
          z = -half + j * cell + (cell - footprint) / 2;
      int room = Headroom(reach, x, z, footprint);
      bool inner = (i == 1 || i == 2) && (j == 1 || j == 2);
      if (!inner && rng.Below(6) == 0) continue;  // a square, left open
      int height = std::min(room, (inner ? 70 : 26) + rng.Below(inner ? 16 : 20));
      int crown = 0;
      if (inner && height > 40) crown = std::min(room - height, 8 + rng.Below(10));
      AddTower(mesh, x, z, footprint, height, crown);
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

// Trefoil knot: a tube round the curve that winds three times about its centre; the strands
// pass 40 units apart, the tube is 30 thick.
Mesh TroisMesh() {
  auto trefoil = [](double t) {
    double a = 2 * M_PI * t;
    return MeshPoint{38 * (std::sin(a) + 2 * std::sin(2 * a)),
                     38 * (std::cos(a) - 2 * std::cos(2 * a)), -38 * std::sin(3 * a)};
  };
  return MakeTube(40, 5, 0, {0, 0, 1}, trefoil, [](double) { return 15.0; });
}

// A harbour district: a ground slab with blocks on a 6x6 grid, two avenues crossing where a row
// and a column are left open, towers rising round their crossing and falling off towards the
// quays, some with a setback crown. Heights grow towards negative y, which is up on the screen.
Mesh CityMesh() {
  Mesh mesh;
  const int half = 64, cell = 21, footprint = 15, reach = 93;
  AddBox(mesh, {-half, 0, -half}, {half, 6, half});
  Rng rng(0xc17202u);
  for (int i = 0; i < 6; i++) {
    for (int j = 0; j < 6; j++) {
      if (i == 2 || j == 3) continue;  // the avenues
      int x = -half + 2 + i * cell, z = -half + 2 + j * cell;
      int room = Headroom(reach, x, z, footprint);
      // Towers crowd round the crossing of the avenues; warehouses line the edges.
      double d = std::hypot(x + footprint / 2.0 + 12, z + footprint / 2.0 - 6);
      int height = std::min(room, 12 + int(58 * Smoothstep(75, 12, d)) + rng.Below(10));
      int crown = std::min(room - height, 6 + rng.Below(10));
      AddTower(mesh, x, z, footprint, height, height > 44 ? crown : 0);
    }
  }
  return mesh;
}

namespace {

// A bar of `thickness` squared from `a` to `b`, which differ along one axis only.
void AddBar(Mesh &mesh, MeshVertex a, MeshVertex b, int thickness) {
  int t = thickness / 2;
  AddBox(mesh, {std::min(a.x, b.x) - t, std::min(a.y, b.y) - t, std::min(a.z, b.z) - t},
         {std::max(a.x, b.x) + t, std::max(a.y, b.y) + t, std::max(a.z, b.z) + t});
}

}  // namespace

// A room drawn in light: the edges of its floor, walls and openings as thin bars, with a table
// and two benches. Its panel adds an eighth of each face's shade per layer, so a room of solid
// walls piles up layers into a white silhouette; bars seldom cover each other, and where they
// meet at the corners the light gathers into brighter joints.
Mesh SalleMesh() {
  Mesh mesh;
  const int top = -36, floor = 30, side = 56, bar = 4;
  // The floor's rim and two lines across it.
  for (int z : {-side, side}) AddBar(mesh, {-side, floor, z}, {side, floor, z}, bar);
  for (int x : {-side, side}) AddBar(mesh, {x, floor, -side}, {x, floor, side}, bar);
  AddBar(mesh, {0, floor, -side}, {0, floor, side}, bar);
  AddBar(mesh, {-side, floor, 0}, {side, floor, 0}, bar);
  // Corner posts and the walls' top edges; the front stays open.
  for (int x : {-side, side}) {
    for (int z : {-side, side}) AddBar(mesh, {x, top, z}, {x, floor, z}, bar);
    AddBar(mesh, {x, top, -side}, {x, top, side}, bar);
  }
  AddBar(mesh, {-side, top, side}, {side, top, side}, bar);
  // A window in the back wall and one in the right wall, a door in the left wall.
  auto frame = [&](MeshVertex a, MeshVertex b, MeshVertex c, MeshVertex d) {
    AddBar(mesh, a, b, bar);
    AddBar(mesh, b, c, bar);
    AddBar(mesh, c, d, bar);
    AddBar(mesh, d, a, bar);
  };
  frame({-20, -20, side}, {20, -20, side}, {20, 8, side}, {-20, 8, side});
  frame({side, -18, -24}, {side, -18, 10}, {side, 6, 10}, {side, 6, -24});
  AddBar(mesh, {-side, -8, -10}, {-side, -8, 14}, bar);
  AddBar(mesh, {-side, -8, -10}, {-side, floor, -10}, bar);
  AddBar(mesh, {-side, -8, 14}, {-side, floor, 14}, bar);
  // Table and benches.
  AddBox(mesh, {-18, 10, -12}, {18, 14, 12});
  AddBox(mesh, {-3, 14, -3}, {3, floor, 3});
  AddBox(mesh, {-16, 20, -30}, {16, 24, -22});
  AddBox(mesh, {-16, 20, 22}, {16, 24, 30});
  return mesh;
}

// A bracelet of eight beads: a ring whose tube swells and narrows eight times round.
Mesh BrastelMesh() {
  return MakeTorus(78, 32, 6, 0, [](int around) { return 22 + Cosine(8 * around, 7); });
}

// A pillow star: five rounded points, flattened to two thirds of its width.
Mesh AutreMesh() {
  Mesh mesh = MakeRadialSurface(
      10, 20, [](int lat, int lon) { return 78 + Cosine(5 * lon, 30) * Sine(lat, 10) / 10; });
  for (MeshVertex &v : mesh.vertices) v.y = v.y * 2 / 3;
  return mesh;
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

std::vector<Wavlor2Mesh> Wavlor2Meshes() {
  const std::string header = "Named Object:";
  auto object = [&](const Mesh &mesh, const char *name, const char *material) {
    return FormatAscMesh(mesh, header, name, material);
  };
  // The district and the room come as saved with the scene's camera and lights before them.
  std::string city =
      AscHeaderText() + AscCamera(header, "Camera01", {-180, -140, -220}, {0, -20, 0}) +
      AscLight(header, "Moon", {300, -500, 200}) + object(CityMesh(), "Harbour", "CONCRETE");
  std::string salle = AscHeaderText() + AscLight(header, "Lamp", {0, -30, 0}) +
                      object(SalleMesh(), "Room", "PLASTER");
  return {{"ASCtrois", AscHeaderText() + object(TroisMesh(), "Trefoil", "CHROME")},
          {"ASCcity", city},
          {"ASCsalle", salle},
          {"ASCbrastel", AscHeaderText() + object(BrastelMesh(), "Bracelet", "GOLD")},
          {"ASCautre", AscHeaderText() + object(AutreMesh(), "Star", "GLASS")}};
}
