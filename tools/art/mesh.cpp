// Builders of the shows' triangle meshes: boxes, grid cubes, radial surfaces, tubes and rings.
#include "mesh.h"

#include <allegro.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>

namespace {

// Position in the mesh's coordinate units from a length and two angles, rounded by Allegro.
int Scaled(int length, fixed factor) {
  // An int times a fixed stays fixed, so no fixmul is needed: 50 times one half (32768) is
  // 1638400, which is 25. Lengths beyond 32767 could overflow.
  return fixtoi(factor * length);
}

int AddVertex(Mesh &mesh, MeshVertex vertex) {
  mesh.vertices.push_back(vertex);
  return static_cast<int>(mesh.vertices.size()) - 1;
}

// Adds the triangle with its winding chosen so that its normal points away from `inside`.
void AddOrientedFace(Mesh &mesh, int a, int b, int c, MeshVertex inside) {
  // These references stay valid because the function adds to the faces and not to the vertices.
  const MeshVertex &va = mesh.vertices[a], &vb = mesh.vertices[b], &vc = mesh.vertices[c];
  int64_t ux = vb.x - va.x, uy = vb.y - va.y, uz = vb.z - va.z;
  int64_t wx = vc.x - va.x, wy = vc.y - va.y, wz = vc.z - va.z;
  int64_t nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
  // Three times the way from `inside` to the triangle's centre; leaving out the division keeps it
  // in whole numbers, and the sign is all that matters.
  int64_t ox = va.x + vb.x + vc.x - 3 * inside.x, oy = va.y + vb.y + vc.y - 3 * inside.y,
          oz = va.z + vb.z + vc.z - 3 * inside.z;
  // A negative product means the normal points inwards, and swapping two corners turns it round.
  // For (0,0,0), (1,0,0), (0,1,0) seen from an inside point (0,0,1) the normal is (0,0,1) and the
  // product -3, so b and c are swapped. A product of 0 keeps the given order.
  if (nx * ox + ny * oy + nz * oz < 0) std::swap(b, c);
  mesh.faces.push_back({a, b, c});
}

// The corners must follow one another around the square, in either direction, since it is cut
// along a-c and each half is oriented by itself.
void AddOrientedQuad(Mesh &mesh, int a, int b, int c, int d, MeshVertex inside) {
  AddOrientedFace(mesh, a, b, c, inside);
  AddOrientedFace(mesh, a, c, d, inside);
}

}  // namespace

void AddBox(Mesh &mesh, MeshVertex low, MeshVertex high) {
  int corner[8];
  for (int i = 0; i < 8; i++) {
    // Corner 5 is binary 101: high x, low y, high z. The table of sides below depends on this
    // numbering.
    corner[i] =
        AddVertex(mesh, {i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z});
  }
  // The halves are rounded towards zero, so a box should measure at least 2 units along each axis
  // for this point to lie strictly inside it.
  MeshVertex centre{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2};
  // Each side as four corner numbers in order around it (bit 0 = x, bit 1 = y, bit 2 = z).
  static const int sides[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                  {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  for (const auto &side : sides) {
    AddOrientedQuad(mesh, corner[side[0]], corner[side[1]], corner[side[2]], corner[side[3]],
                    centre);
  }
}

Mesh MakeGridCube(int half, int steps) {
  Mesh mesh;
  std::map<std::tuple<int, int, int>, int> known;  // corners shared by neighbouring squares
  auto vertexAt = [&](int x, int y, int z) {
    // The 0 is a placeholder until the new vertex has its index; a known position keeps the index
    // it got first. Squares on different sides share vertices along the cube's edges too.
    auto [it, added] = known.try_emplace({x, y, z}, 0);
    if (added) it->second = AddVertex(mesh, {x, y, z});
    return it->second;
  };
  for (int axis = 0; axis < 3; axis++) {
    for (int sign = -1; sign <= 1; sign += 2) {
      for (int i = 0; i < steps; i++) {
        for (int j = 0; j < steps; j++) {
          int index[4];
          for (int k = 0; k < 4; k++) {
            // k goes round the square: (i, j), (i+1, j), (i+1, j+1), (i, j+1). With half 50 and 3
            // steps the grid lines fall at -50, -17, 16 and 50; all sides round alike, so their
            // edges meet exactly.
            int u = -half + 2 * half * (i + (k == 1 || k == 2)) / steps;
            int v = -half + 2 * half * (j + (k >= 2)) / steps;
            int p[3];
            p[axis] = sign * half;
            p[(axis + 1) % 3] = u;
            p[(axis + 2) % 3] = v;
            index[k] = vertexAt(p[0], p[1], p[2]);
          }
          AddOrientedQuad(mesh, index[0], index[1], index[2], index[3], {0, 0, 0});
        }
      }
    }
  }
  return mesh;
}

Mesh MakeRadialSurface(int rings, int segments, const std::function<int(int, int)> &radius) {
  Mesh mesh;
  auto point = [&](int latitude, int longitude) {
    int r = radius(latitude, longitude);
    fixed lat = itofix(latitude), lon = itofix(longitude);
    // y is negated so that latitude 0, the top pole, lies at negative y, which is up on the
    // screen.
    return MeshVertex{Scaled(r, fixmul(fixsin(lat), fixcos(lon))), -Scaled(r, fixcos(lat)),
                      Scaled(r, fixmul(fixsin(lat), fixsin(lon)))};
  };
  // ringVertex counts on this order: the top pole is vertex 0, then come the rings of `segments`
  // vertices each, then the bottom pole. Each pole is one vertex, its radius asked at longitude 0.
  int top = AddVertex(mesh, point(0, 0));
  for (int ring = 1; ring < rings; ring++) {
    for (int s = 0; s < segments; s++)
      AddVertex(mesh, point(128 * ring / rings, 256 * s / segments));
  }
  int bottom = AddVertex(mesh, point(128, 0));
  // s % segments closes the seam: with 16 segments, ringVertex(2, 16) is vertex 17, the same as
  // ringVertex(2, 0).
  auto ringVertex = [&](int ring, int s) { return 1 + (ring - 1) * segments + s % segments; };
  for (int s = 0; s < segments; s++) {
    // Faces are oriented away from the origin, so the radius must stay positive for the surface to
    // enclose it. With two rings the strip loop below does nothing and the two caps meet.
    AddOrientedFace(mesh, top, ringVertex(1, s), ringVertex(1, s + 1), {0, 0, 0});
    for (int ring = 1; ring + 1 < rings; ring++) {
      AddOrientedQuad(mesh, ringVertex(ring, s), ringVertex(ring, s + 1),
                      ringVertex(ring + 1, s + 1), ringVertex(ring + 1, s), {0, 0, 0});
    }
    AddOrientedFace(mesh, bottom, ringVertex(rings - 1, s), ringVertex(rings - 1, s + 1),
                    {0, 0, 0});
  }
  return mesh;
}

Mesh MakeTube(int segments, int sides, double twist, MeshPoint axis,
              const std::function<MeshPoint(double)> &curve,
              const std::function<double(double)> &radius) {
  auto sub = [](MeshPoint a, MeshPoint b) { return MeshPoint{a.x - b.x, a.y - b.y, a.z - b.z}; };
  auto cross = [](MeshPoint a, MeshPoint b) {
    return MeshPoint{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  };
  auto unit = [](MeshPoint a) {
    double length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return MeshPoint{a.x / length, a.y / length, a.z / length};
  };
  auto rounded = [](MeshPoint p) {
    return MeshVertex{int(std::lround(p.x)), int(std::lround(p.y)), int(std::lround(p.z))};
  };
  Mesh mesh;
  std::vector<MeshVertex> centres;
  for (int s = 0; s < segments; s++) {
    double t = double(s) / segments, step = 0.25 / segments;
    MeshPoint centre = curve(t);
    // The tangent comes from points a quarter segment either side. For the first segment t - step
    // is below 0, so `curve` must continue periodically there.
    MeshPoint tangent = unit(sub(curve(t + step), curve(t - step)));
    // A frame across the curve: `normal` away from the axis, `binormal` completing it.
    MeshPoint normal = unit(cross(axis, tangent)), binormal = cross(tangent, normal);
    double r = radius(t);
    for (int k = 0; k < sides; k++) {
      double turn = 2 * M_PI * (double(k) / sides + twist * t);
      double c = r * std::cos(turn), d = r * std::sin(turn);
      AddVertex(mesh, rounded({centre.x + c * normal.x + d * binormal.x,
                               centre.y + c * normal.y + d * binormal.y,
                               centre.z + c * normal.z + d * binormal.z}));
    }
    centres.push_back(rounded(curve(t + 0.5 / segments)));
  }
  // The modulos join the last cross-section to the first and the last side to the first: with 20
  // segments of 8 sides, at(20, 8) is vertex 0.
  auto at = [&](int s, int k) { return (s % segments) * sides + k % sides; };
  for (int s = 0; s < segments; s++) {
    // The curve between two cross-sections lies inside every square of the strip.
    for (int k = 0; k < sides; k++) {
      AddOrientedQuad(mesh, at(s, k), at(s + 1, k), at(s + 1, k + 1), at(s, k + 1), centres[s]);
    }
  }
  return mesh;
}

Mesh MakeTorus(int ringRadius, int segments, int sides, int twist,
               const std::function<int(int)> &tube) {
  auto circle = [=](double t) {
    return MeshPoint{ringRadius * std::cos(2 * M_PI * t), 0, ringRadius * std::sin(2 * M_PI * t)};
  };
  // Angle units become turns, so a twist of 64 is 0.25. The y axis is perpendicular to the ring's
  // plane, so no tangent runs along it. t stays below 1, so `tube` gets 0..255, rounded down:
  // segment 1 of 20 gets 12.
  return MakeTube(segments, sides, twist / 256.0, {0, 1, 0}, circle,
                  [&](double t) { return tube(int(256 * t)); });
}
