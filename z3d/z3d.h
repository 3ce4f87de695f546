// The 3D object engine: triangle meshes from ASC text, transformed, ordered and drawn with
// Allegro, and point clouds drawn as glow.
#pragma once

#include <allegro.h>

#include <cstdint>

// ---- The two programs' flavours of the engine ---------------------------------

// wavlor reads plain files with the "Named object:" header, shades up to 127 and
// fills flat faces with Allegro's triangle; wavlor2 reads through packfiles (so
// "wavlor2.dat#ASCcity" reads a datafile object) with "Named Object:", shades up
// to 255 and fills flat faces with _triangle. Chosen once, at start-up.
enum class Z3DVariant { wavlor, wavlor2 };
void Z3DSelectVariant(Z3DVariant variant);

// ---- Objects --------------------------------------------------------------------

struct Z3DFace {
  int32_t va, vb, vc;  // vertex indices
  int32_t color;       // fill colour of render mode 2
  BITMAP *texture;     // texture of render modes 5 to 10, not owned
  uint8_t visible;     // 1 = drawn
  fixed depth;         // sum of the camera-space z of the three vertices
};

struct Z3DObject {
  int32_t vertexCount;
  int32_t faceCount;
  V3D *vertices;   // object space
  V3D *rotated;    // camera space
  V3D *projected;  // screen space, with texture coordinates and light values
  Z3DFace *faces;
  fixed x, y, z;
  fixed xrot, yrot, zrot;
  int32_t rendering;  // render mode 0 to 10
  int32_t sorting;    // 1 = faces sorted back to front at every transformation
  int32_t shading;    // 1 = depth shading at every transformation
  fixed scale;
  fixed zNear;  // faces with a vertex nearer than this are not drawn
  int32_t shadeDivisor;
};

void Z3DInitObject(Z3DObject *object);
void Z3DDeleteObject(Z3DObject *object);
void Z3DSetObjectRendering(Z3DObject *object, int rendering, int sorting, int shading);
void Z3DSetObjectMap(Z3DObject *object, BITMAP *texture);
void Z3DPlaceObject(Z3DObject *object, fixed x, fixed y, fixed z, fixed xrot, fixed yrot,
                    fixed zrot);

// Fills an empty object with the first triangle mesh of an ASC file: 1 when
// filled, 0 when the file cannot be opened. A malformed file ends the process
// with a message (status 1, or 2 when the file ends too early).
int Z3DLoadObjectASC(const char *filename, Z3DObject *object);

void Z3DRotateObject(Z3DObject *object);
void Z3DProjectObject(Z3DObject *object);
void Z3DEnvMapObject(Z3DObject *object);
void Z3DBackFaceObject(Z3DObject *object);
void Z3DDrawObject(BITMAP *bitmap, Z3DObject *object);
// Rotate, project and draw.
void Z3DRenderObject(BITMAP *bitmap, Z3DObject *object);
// Orders faces by decreasing depth, for the face sort.
int qsort_FaceCompare(const void *first, const void *second);

// Allegro's triangle, the same pixels: on 8-bit memory bitmaps in solid or translucent mode its
// spans are filled here, a line pointer a span; otherwise Allegro draws it.
void Z3DFillTriangle(BITMAP *bitmap, int x1, int y1, int x2, int y2, int x3, int y3, int color);

// One-colour triangle through hline, so it honours the drawing mode; the bottom row is not drawn.
void _triangle(BITMAP *bitmap, int x1, int y1, int x2, int y2, int x3, int y3, int color);

// ---- Point clouds -----------------------------------------------------------------

struct CloudPoint {
  fixed x, y, z;
  int32_t label;  // only its first byte is carried by the rotation
};

struct PointCloud {
  CloudPoint *points;     // object space
  CloudPoint *rotated;    // camera space
  CloudPoint *projected;  // screen x, y
  int32_t count;
  int32_t reserved;
  fixed x, y, z;
  fixed xrot, yrot, zrot;
  fixed scale;
};

void InitPointCloud(PointCloud *cloud, int count);
void FreePointCloud(PointCloud *cloud);
void RotatePointCloud(PointCloud *cloud);
void ProjectPointCloud(PointCloud *cloud);
// Adds four glowing spots for every point in front of the viewer into an 8-bit
// 320x200 bitmap; addTable.data[amount][pixel] is the saturated sum.
void DrawPointCloudGlow(BITMAP *bitmap, PointCloud *cloud, const COLOR_MAP &addTable);
// Its plain form, the same pixels.
void DrawPointCloudGlowByPixel(BITMAP *bitmap, PointCloud *cloud, const COLOR_MAP &addTable);
