// Camera-space transformation with depth test and shading, projection, environment mapping,
// back-face test and the face sort.
#include <cstdint>
#include <cstring>
#include <vector>

#include "variant.h"

namespace {

// Allegro's apply_matrix, with the sum of each row taken with 32-bit
// wrap-around as the plain int sum gives it in range: a mesh exported at the
// edge of the coordinate range (+-32767) must not overflow the sum.
void ApplyMatrixWrapping(const MATRIX &m, const V3D &in, V3D &out) {
  fixed *rows[3] = {&out.x, &out.y, &out.z};
  for (int n = 0; n < 3; ++n) {
    int64_t sum = int64_t(fixmul(in.x, m.v[n][0])) + fixmul(in.y, m.v[n][1]) +
                  fixmul(in.z, m.v[n][2]) + m.t[n];
    *rows[n] = fixed(uint32_t(uint64_t(sum)));
  }
}

fixed DepthSum(const V3D *rotated, const Z3DFace &face) {
  // A plain 32-bit sum: it wraps rather than saturates.
  uint32_t sum =
      uint32_t(rotated[face.va].z) + uint32_t(rotated[face.vb].z) + uint32_t(rotated[face.vc].z);
  return fixed(sum);
}

// Whether face a goes strictly before face b.
bool DrawnBefore(const Z3DFace &a, const Z3DFace &b) {
  return qsort_FaceCompare(&a, &b) < 0;
}

// glibc's qsort is a merge sort, so faces of equal depth keep their order; a
// stable sort with the same comparison gives that order under any C library.
// Short runs are sorted by insertion, then merged pairwise; a merge is skipped
// when its halves are already in order, which is the usual case, since each
// frame starts from the previous frame's order.
void SortFacesByDepth(Z3DFace *faces, int count) {
  constexpr int kRun = 16;
  for (int start = 0; start < count; start += kRun) {
    int end = start + kRun < count ? start + kRun : count;
    for (int i = start + 1; i < end; ++i) {
      Z3DFace face = faces[i];
      int j = i;
      for (; j > start && DrawnBefore(face, faces[j - 1]); --j) faces[j] = faces[j - 1];
      faces[j] = face;
    }
  }
  // Grows only when a larger mesh is first sorted: nothing per frame allocates.
  static std::vector<Z3DFace> scratch;
  if (scratch.size() < size_t(count)) scratch.resize(size_t(count));
  for (int width = kRun; width < count; width *= 2) {
    for (int low = 0; low + width < count; low += 2 * width) {
      int middle = low + width;
      int high = middle + width < count ? middle + width : count;
      if (!DrawnBefore(faces[middle], faces[middle - 1])) continue;
      Z3DFace *left = scratch.data();
      std::memcpy(left, faces + low, sizeof(Z3DFace) * size_t(width));
      int l = 0, r = middle, out = low;
      while (l < width && r < high) {
        faces[out++] = DrawnBefore(faces[r], left[l]) ? faces[r++] : left[l++];
      }
      while (l < width) faces[out++] = left[l++];
    }
  }
}

}  // namespace

int qsort_FaceCompare(const void *first, const void *second) {
  fixed a = static_cast<const Z3DFace *>(first)->depth;
  fixed b = static_cast<const Z3DFace *>(second)->depth;
  return (b > a) - (b < a);
}

void Z3DRotateObject(Z3DObject *object) {
  MATRIX matrix;
  get_transformation_matrix(&matrix, object->scale, object->xrot, object->yrot, object->zrot,
                            object->x, object->y, object->z);
  for (int i = 0; i < object->vertexCount; ++i) {
    ApplyMatrixWrapping(matrix, object->vertices[i], object->rotated[i]);
  }
  const V3D *rotated = object->rotated;
  for (int i = 0; i < object->faceCount; ++i) {
    Z3DFace &face = object->faces[i];
    face.depth = DepthSum(rotated, face);
    // A face reaching in front of the near limit is dropped whole, not clipped.
    face.visible = rotated[face.va].z >= object->zNear && rotated[face.vb].z >= object->zNear &&
                   rotated[face.vc].z >= object->zNear;
  }
  if (object->shading == 1) {
    int top = Z3DCurrentSettings().shadeTop;
    for (int i = 0; i < object->faceCount; ++i) {
      Z3DFace &face = object->faces[i];
      int wholeDepth = int16_t(uint32_t(face.depth) >> 16);
      int shade = top - wholeDepth / object->shadeDivisor;
      face.color = shade;
      object->projected[face.vc].c = shade;
      object->projected[face.vb].c = shade;
      object->projected[face.va].c = shade;
    }
  }
  if (object->sorting == 1 && object->faceCount > 1) {
    SortFacesByDepth(object->faces, object->faceCount);
  }
}

void Z3DProjectObject(Z3DObject *object) {
  for (int i = 0; i < object->vertexCount; ++i) {
    const V3D &in = object->rotated[i];
    V3D &out = object->projected[i];
    // A vertex nearer than the limit belongs only to faces that are not drawn;
    // Allegro's projection overflows for it as z nears 0 or goes behind.
    if (in.z >= object->zNear) {
      persp_project(in.x, in.y, in.z, &out.x, &out.y);
    } else {
      out.x = out.y = 0;
    }
    out.z = in.z;
  }
}

namespace {

// a - b as the 32-bit wrap-around the texture coordinates have always used.
fixed WrappedDifference(fixed a, fixed b) {
  return fixed(uint32_t(a) - uint32_t(b));
}

}  // namespace

void Z3DEnvMapObject(Z3DObject *object) {
  for (int i = 0; i < object->vertexCount; ++i) {
    const V3D &in = object->rotated[i];
    object->projected[i].u = WrappedDifference(in.x, in.z);
    object->projected[i].v = WrappedDifference(in.y, in.z);
  }
}

void Z3DBackFaceObject(Z3DObject *object) {
  const V3D *rotated = object->rotated;
  for (int i = 0; i < object->faceCount; ++i) {
    Z3DFace &face = object->faces[i];
    fixed normal = polygon_z_normal(&rotated[face.va], &rotated[face.vb], &rotated[face.vc]);
    if (fixtoi(normal) > 0) face.visible = 0;
  }
}
