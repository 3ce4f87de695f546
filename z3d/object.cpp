// Z3D object records: defaults, release, rendering settings, texture binding and placement.
#include <cstdlib>

#include "variant.h"

namespace {

// The headers differ only in the capital O, and the parser is given them to match exactly.
const Z3DSettings kWavlor = {"Named object:", false, 127, false};
const Z3DSettings kWavlor2 = {"Named Object:", true, 255, true};
const Z3DSettings *current = &kWavlor;

}  // namespace

// Later loads, shading and flat drawing follow the new choice; objects already loaded are not
// touched.
void Z3DSelectVariant(Z3DVariant variant) {
  current = variant == Z3DVariant::wavlor ? &kWavlor : &kWavlor2;
}

const Z3DSettings &Z3DCurrentSettings() {
  return *current;
}

// Overwrites the array pointers without freeing them, so a filled object goes through
// Z3DDeleteObject first. Position and angles are not set here; Z3DPlaceObject sets them.
void Z3DInitObject(Z3DObject *object) {
  object->vertexCount = 0;
  object->faceCount = 0;
  // All four arrays start absent, so that deleting a never-filled record is
  // harmless even when it did not start zeroed.
  object->vertices = object->rotated = object->projected = nullptr;
  object->faces = nullptr;
  object->rendering = 2;
  object->sorting = 0;
  object->shading = 0;
  object->scale = itofix(1);
  object->zNear = itofix(5);
  // Divides the whole part of a face's summed depth: 320 / 16 takes 20 off shadeTop. It must not
  // be 0.
  object->shadeDivisor = 16;
}

void Z3DDeleteObject(Z3DObject *object) {
  std::free(object->vertices);
  std::free(object->rotated);
  std::free(object->projected);
  std::free(object->faces);
  // Null pointers and zero counts make a second delete harmless. Textures are not owned and stay.
  object->vertices = object->rotated = object->projected = nullptr;
  object->faces = nullptr;
  object->vertexCount = 0;
  object->faceCount = 0;
}

void Z3DSetObjectRendering(Z3DObject *object, int rendering, int sorting, int shading) {
  object->rendering = rendering;
  object->sorting = sorting;
  object->shading = shading;
}

// Reaches only faces already loaded, so call it after loading.
void Z3DSetObjectMap(Z3DObject *object, BITMAP *texture) {
  for (int i = 0; i < object->faceCount; ++i) object->faces[i].texture = texture;
}

// Only stores the values; the next Z3DRotateObject applies them to the untouched object-space
// vertices, so rotation errors do not build up.
void Z3DPlaceObject(Z3DObject *object, fixed x, fixed y, fixed z, fixed xrot, fixed yrot,
                    fixed zrot) {
  object->x = x;
  object->y = y;
  object->z = z;
  object->xrot = xrot;
  object->yrot = yrot;
  object->zrot = zrot;
}
