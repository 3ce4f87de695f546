// Triangle meshes for the shows' objects, their builders and their 3D Studio ASCII text.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct MeshVertex {
  int x, y, z;
};

struct MeshFace {
  int a, b, c;
};

// Every face is wound so that (b - a) x (c - a) points out of the solid: the engine's
// back-face test then hides the faces turned away from the camera.
struct Mesh {
  std::vector<MeshVertex> vertices;
  std::vector<MeshFace> faces;
};

// Adds a closed box between two opposite corners, with its own eight vertices.
void AddBox(Mesh &mesh, MeshVertex low, MeshVertex high);

// Cube of side 2 * half centred on the origin, each side cut into steps x steps squares.
Mesh MakeGridCube(int half, int steps);

// Closed surface around the origin. `radius` gets the latitude (0 at the top pole to 128 at
// the bottom pole) and the longitude (0..255), both in Allegro angle units.
Mesh MakeRadialSurface(int rings, int segments, const std::function<int(int, int)> &radius);

// A point or direction in mesh units, before rounding to whole units.
struct MeshPoint {
  double x, y, z;
};

// Closed tube along a closed curve (t runs 0..1 once round it), `sides` faces round and
// `segments` along; `radius` gives its thickness along the curve, and its cross-section turns
// `twist` full turns over the whole length. `axis` is a direction the curve never runs along;
// it orients the cross-sections.
Mesh MakeTube(int segments, int sides, double twist, MeshPoint axis,
              const std::function<MeshPoint(double)> &curve,
              const std::function<double(double)> &radius);

// Ring in the x-z plane; `tube` gets the angle around the ring and returns the tube radius.
// `twist` turns the tube's cross-section by that many angle units per full turn of the ring.
Mesh MakeTorus(int ringRadius, int segments, int sides, int twist,
               const std::function<int(int)> &tube);

// 3D Studio ASCII export text. `header` is "Named object:" or "Named Object:", as the reading
// program spells it. An export opens with the ambient light line, then lists the scene's
// objects: cameras and lights as the modeller wrote them, meshes with their vertex and face
// lists, each face followed by its material and smoothing group.
std::string AscHeaderText();
std::string AscCamera(const std::string &header, const std::string &name, MeshVertex position,
                      MeshVertex target);
std::string AscLight(const std::string &header, const std::string &name, MeshVertex position);
std::string FormatAscMesh(const Mesh &mesh, const std::string &header, const std::string &name,
                          const std::string &material);
// A whole export holding one mesh.
std::string FormatAsc(const Mesh &mesh, const std::string &header, const std::string &name);
