// The engine's per-program settings, chosen once by Z3DSelectVariant.
#pragma once

#include "z3d.h"

struct Z3DSettings {
  const char *header;      // the ASC object header, exactly as it must begin a line
  bool packfiles;          // meshes read through Allegro's packfiles instead of plain files
  int shadeTop;            // the depth-shade value of a face at depth 0
  bool flatWithOwnFiller;  // render mode 2 through _triangle instead of Allegro's triangle
};

const Z3DSettings &Z3DCurrentSettings();
