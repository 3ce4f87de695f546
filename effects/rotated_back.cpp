// wavlor's scenery: the turning, breathing textured background and the aim arrow.
#include <cstdlib>

#include "variant.h"

void drawRotatedBack(BITMAP *dest, BITMAP *texture, fixed angle) {
  // The square's half diagonal swings between 270 and 570 pixels; even at its
  // smallest the square covers the whole 320x200 screen.
  int radius = (150 * fixsin(angle) + 420 * 65536) >> 16;
  static const int kTexelCorners[4][2] = {{0, 0}, {255, 0}, {255, 255}, {0, 255}};
  V3D corners[4];
  for (int k = 0; k < 4; ++k) {
    fixed at = angle + k * itofix(64);
    corners[k].x = itofix(160) + radius * fixcos(at);
    corners[k].y = itofix(100) + radius * fixsin(at);
    corners[k].z = 0;
    corners[k].u = itofix(kTexelCorners[k][0]);
    corners[k].v = itofix(kTexelCorners[k][1]);
    corners[k].c = 0;
  }
  quad3d(dest, POLYTYPE_ATEX, texture, &corners[0], &corners[1], &corners[2], &corners[3]);
}

void InitAim(Z3DObject *object) {
  static const int kVertices[7][2] = {{0, -100},  {-20, -120}, {20, -120}, {-10, -120},
                                      {10, -120}, {-10, -140}, {10, -140}};
  // The head, its tip towards the origin, then the square shaft behind it.
  static const int kFaces[3][3] = {{0, 1, 2}, {5, 4, 3}, {6, 4, 5}};
  Z3DDeleteObject(object);
  object->vertices = static_cast<V3D *>(std::calloc(7, sizeof(V3D)));
  object->rotated = static_cast<V3D *>(std::calloc(7, sizeof(V3D)));
  object->projected = static_cast<V3D *>(std::calloc(7, sizeof(V3D)));
  object->faces = static_cast<Z3DFace *>(std::calloc(3, sizeof(Z3DFace)));
  for (int i = 0; i < 7; ++i) {
    object->vertices[i].x = itofix(kVertices[i][0]);
    object->vertices[i].y = itofix(kVertices[i][1]);
  }
  for (int i = 0; i < 3; ++i) {
    object->faces[i].va = kFaces[i][0];
    object->faces[i].vb = kFaces[i][1];
    object->faces[i].vc = kFaces[i][2];
  }
  object->vertexCount = 7;
  object->faceCount = 3;
}
