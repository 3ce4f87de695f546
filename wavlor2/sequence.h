// wavlor2's sequence: the work bitmaps, the start-up tables and the order of the scenes.
#pragma once

#include <allegro.h>

#include <vector>

#include "runtime.h"

#include "effects.h"

extern BITMAP *buffer8;
extern COLOR_MAP tableShadow;
extern ColorLookup shadeLookup39;
extern BumpMap finaleBump;

// The objects of "wavlor2.dat" the code reads, with their kinds and sizes.
const std::vector<ObjectRequirement> &Wavlor2DatafileLayout();

void InitDemo();
void Demo();
