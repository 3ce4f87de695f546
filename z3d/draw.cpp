// Drawing a transformed object: dots, flat, Gouraud and textured faces in their array order.
#include "variant.h"

namespace {

// Allegro polygon type of each render mode drawn through triangle3d; -1 for the others.
int PolygonType(int rendering) {
  // Z3DDrawObject handles modes 0 and 2 before asking, so -1 leaves modes such as 1 and 4 undrawn.
  switch (rendering) {
    case 3:
      return POLYTYPE_GCOL;
    case 5:
      return POLYTYPE_ATEX;
    case 6:
    case 9:
      return POLYTYPE_ATEX_MASK;
    case 7:
    case 10:
      return POLYTYPE_ATEX_LIT;
    case 8:
      return POLYTYPE_PTEX;
    default:
      return -1;
  }
}

// The whole-pixel part of a 16.16 coordinate, rounded toward minus infinity.
int WholePixels(fixed value) {
  // 2.75 gives 2 and -0.25 gives -1, where fixtoi would round to the nearest: 3 and 0.
  return value >> 16;
}

// Works from the vertices alone, so the faces' order and visible flags play no part.
void DrawDots(BITMAP *bitmap, const Z3DObject *object) {
  for (int i = 0; i < object->vertexCount; ++i) {
    int x = WholePixels(object->projected[i].x), y = WholePixels(object->projected[i].y);
    // The colour follows the screen row: a dot at row 100 gets 220 in all four pixels.
    int color = y + 120;
    putpixel(bitmap, x, y, color);
    putpixel(bitmap, x + 1, y, color);
    putpixel(bitmap, x, y + 1, color);
    putpixel(bitmap, x + 1, y + 1, color);
  }
}

void DrawFlatFaces(BITMAP *bitmap, const Z3DObject *object) {
  bool ownFiller = Z3DCurrentSettings().flatWithOwnFiller;
  const V3D *p = object->projected;
  for (int i = 0; i < object->faceCount; ++i) {
    const Z3DFace &face = object->faces[i];
    // Cleared by Z3DRotateObject's near test or by Z3DBackFaceObject.
    if (!face.visible) continue;
    int x1 = WholePixels(p[face.va].x), y1 = WholePixels(p[face.va].y);
    int x2 = WholePixels(p[face.vb].x), y2 = WholePixels(p[face.vb].y);
    int x3 = WholePixels(p[face.vc].x), y3 = WholePixels(p[face.vc].y);
    // The fillers cover different pixels: _triangle leaves out the bottom row, Z3DFillTriangle
    // matches Allegro's triangle.
    if (ownFiller) {
      _triangle(bitmap, x1, y1, x2, y2, x3, y3, face.color);
    } else {
      Z3DFillTriangle(bitmap, x1, y1, x2, y2, x3, y3, face.color);
    }
  }
}

}  // namespace

// Needs projected coordinates from Z3DProjectObject. There is no depth buffer here: later faces
// cover earlier ones, so overlaps come out right only as far as the face order does.
void Z3DDrawObject(BITMAP *bitmap, Z3DObject *object) {
  if (object->rendering == 0) {
    DrawDots(bitmap, object);
    return;
  }
  if (object->rendering == 2) {
    DrawFlatFaces(bitmap, object);
    return;
  }
  int type = PolygonType(object->rendering);
  if (type < 0) return;
  V3D *p = object->projected;
  for (int i = 0; i < object->faceCount; ++i) {
    const Z3DFace &face = object->faces[i];
    if (face.visible) triangle3d(bitmap, type, face.texture, &p[face.va], &p[face.vb], &p[face.vc]);
  }
}

// The order matters: projection reads the rotated vertices. Z3DEnvMapObject and Z3DBackFaceObject
// belong between rotation and drawing, so a caller needing them makes the three calls itself.
void Z3DRenderObject(BITMAP *bitmap, Z3DObject *object) {
  Z3DRotateObject(object);
  Z3DProjectObject(object);
  Z3DDrawObject(bitmap, object);
}
