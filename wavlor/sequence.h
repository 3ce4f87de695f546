// wavlor's sequence: the start-up tables and the order of the scenes.
#pragma once

#include <allegro.h>

#include <vector>

#include "runtime.h"

#include "effects.h"
#include "z3d.h"

// The graphics card every mode switch asks for: a window, or full screen when
// the program was given any argument.
extern int mode;
extern PALETTE head;
// Translucency, glow and lighting maps (entries [source][under]).
extern COLOR_MAP tableGlenz1, tableGlenz2, tableGlenz3, tableBalls, light1, light2, tableEye;
extern TunnelTable lookupDeep, lookupDeep2, lookupFlat, lookupFlat2;
extern Z3DObject cube, patate, aim, city, bizar, bizar2;

// The objects of "wavlor.dat" the code reads, with their kinds and sizes.
const std::vector<ObjectRequirement> &WavlorDatafileLayout();

// The last music position the show plays: its last scene's end.
constexpr int kShowLastPosition = 0x2000;

void InitDemo();
// Demo's 3D objects: initialised and loaded at its start, released at its end.
void InitObjects();
void FreeObjects();
void Demo();
