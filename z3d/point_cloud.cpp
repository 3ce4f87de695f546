// Point clouds: placement, rotation and projection like objects, drawn as additive glow spots.
#include <cassert>
#include <cstdint>
#include <cstdlib>

#include "z3d.h"

namespace {

struct Spot {
  int dx, dy, core, ring;
};

// Each point glows as a main spot and three smaller ones around it.
constexpr Spot kSpots[] = {{0, 0, 130, 65}, {10, 10, 120, 60}, {0, -10, 120, 60}, {0, 20, 120, 60}};

struct Offset {
  int dx, dy;
};

constexpr Offset kCore[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
constexpr Offset kRing[] = {{0, -1}, {1, -1}, {-1, 0}, {-1, 1}, {2, 0}, {2, 1}, {0, 2}, {1, 2}};

void AddAt(BITMAP *bitmap, int x, int y, int amount, const COLOR_MAP &addTable) {
  unsigned char &pixel = bitmap->line[y][x];
  pixel = addTable.data[amount][pixel];
}

}  // namespace

void InitPointCloud(PointCloud *cloud, int count) {
  size_t size = size_t(count > 0 ? count : 0) + 1;
  cloud->points = static_cast<CloudPoint *>(std::calloc(size, sizeof(CloudPoint)));
  cloud->rotated = static_cast<CloudPoint *>(std::calloc(size, sizeof(CloudPoint)));
  cloud->projected = static_cast<CloudPoint *>(std::calloc(size, sizeof(CloudPoint)));
  cloud->count = count > 0 ? count : 0;
  cloud->reserved = 0;
  cloud->x = cloud->y = cloud->z = 0;
  cloud->xrot = cloud->yrot = cloud->zrot = 0;
  cloud->scale = itofix(1);
}

void FreePointCloud(PointCloud *cloud) {
  std::free(cloud->points);
  std::free(cloud->rotated);
  std::free(cloud->projected);
  cloud->points = cloud->rotated = cloud->projected = nullptr;
  cloud->count = 0;
  cloud->reserved = 0;
}

void RotatePointCloud(PointCloud *cloud) {
  MATRIX matrix;
  get_transformation_matrix(&matrix, cloud->scale, cloud->xrot, cloud->yrot, cloud->zrot, cloud->x,
                            cloud->y, cloud->z);
  for (int i = 0; i < cloud->count; ++i) {
    const CloudPoint &in = cloud->points[i];
    CloudPoint &out = cloud->rotated[i];
    apply_matrix(&matrix, in.x, in.y, in.z, &out.x, &out.y, &out.z);
    out.label = in.label & 0xff;
  }
}

// Points that are not drawn (at or behind the viewer's glow limit) are not
// projected either: Allegro's projection overflows as z nears 0.
bool InFrontOfViewer(const CloudPoint &point) {
  return fixtoi(point.z) > 5;
}

void ProjectPointCloud(PointCloud *cloud) {
  for (int i = 0; i < cloud->count; ++i) {
    const CloudPoint &in = cloud->rotated[i];
    CloudPoint &out = cloud->projected[i];
    if (InFrontOfViewer(in)) {
      persp_project(in.x, in.y, in.z, &out.x, &out.y);
    } else {
      out.x = out.y = 0;
    }
  }
}

void DrawPointCloudGlowByPixel(BITMAP *bitmap, PointCloud *cloud, const COLOR_MAP &addTable) {
  assert(bitmap_color_depth(bitmap) == 8 && bitmap->w >= 320 && bitmap->h >= 200);
  for (int i = 0; i < cloud->count; ++i) {
    if (!InFrontOfViewer(cloud->rotated[i])) continue;
    int px = fixtoi(cloud->projected[i].x), py = fixtoi(cloud->projected[i].y);
    for (const Spot &spot : kSpots) {
      int x = px + spot.dx, y = py + spot.dy;
      // Only spots that lie wholly inside the 320x200 picture are drawn.
      if (x < 1 || x > 317 || y < 1 || y > 197) continue;
      for (const Offset &o : kCore) AddAt(bitmap, x + o.dx, y + o.dy, spot.core, addTable);
      for (const Offset &o : kRing) AddAt(bitmap, x + o.dx, y + o.dy, spot.ring, addTable);
    }
  }
}

void DrawPointCloudGlow(BITMAP *bitmap, PointCloud *cloud, const COLOR_MAP &addTable) {
  assert(bitmap_color_depth(bitmap) == 8 && bitmap->w >= 320 && bitmap->h >= 200);
  // A byte store may alias anything in memory, so whatever lives there (the bitmap's line
  // pointers, the table's rows, the cloud's arrays) would be fetched again after every pixel;
  // the spot's four rows and two table rows are taken into locals before it is drawn.
  const CloudPoint *rotated = cloud->rotated, *projected = cloud->projected;
  const int count = cloud->count;
  for (int i = 0; i < count; ++i) {
    if (!InFrontOfViewer(rotated[i])) continue;
    int px = fixtoi(projected[i].x), py = fixtoi(projected[i].y);
#pragma GCC unroll 4
    for (const Spot &spot : kSpots) {
      int x = px + spot.dx, y = py + spot.dy;
      if (x < 1 || x > 317 || y < 1 || y > 197) continue;
      uint8_t *rows[4];  // rows y - 1 to y + 2, at column x
#pragma GCC unroll 4
      for (int k = 0; k < 4; ++k) rows[k] = bitmap->line[y - 1 + k] + x;
      const uint8_t *core = addTable.data[spot.core], *ring = addTable.data[spot.ring];
#pragma GCC unroll 4
      for (const Offset &o : kCore) {
        uint8_t &pixel = rows[o.dy + 1][o.dx];
        pixel = core[pixel];
      }
#pragma GCC unroll 8
      for (const Offset &o : kRing) {
        uint8_t &pixel = rows[o.dy + 1][o.dx];
        pixel = ring[pixel];
      }
    }
  }
}
