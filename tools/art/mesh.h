// Builders of the shows' triangle meshes: boxes, grid cubes, radial surfaces, tubes and rings.
#pragma once

#include <functional>

#include "asc_writer.h"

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
