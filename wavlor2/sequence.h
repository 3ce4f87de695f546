// wavlor2's sequence: the work bitmaps, the start-up tables, the datafile bindings and the
// objects the scenes share.
#pragma once

#include <allegro.h>

#include <vector>

#include "effects.h"
#include "runtime.h"
#include "z3d.h"

// ---- Work bitmaps and the first scenes' tables (InitDemo) ----------------------------

extern BITMAP *buffer8;  // 8-bit 320x200 colour layer beside the 16-bit buffer
extern COLOR_MAP tableShadow;
extern ColorLookup shadeLookup39;
extern BumpMap finaleBump;

// The lights scene's objects.
extern BITMAP *litPicture;         // 8-bit 320x200, palette 39
extern BITMAP *lightSprites[3];    // 16-bit 58x58, lights 1 to 3
extern RLE_SPRITE *lightsOverlay;  // 16-bit, full screen
extern RLE_SPRITE *shadowMask;     // 8-bit
// The sparks scene's objects (the light sprites above too).
extern BITMAP *sparksBackground;  // 16-bit 320x200
extern BITMAP *titleSprites[4];   // 16-bit, one per screen quarter

// ---- Tables and objects of the later scenes (InitSceneTables, InitSceneObjects) -----------

extern ColorLookup shadeLookup42, shadeLookup38, shadeLookup43, shadeLookup41, shadeLookup37;
extern ColorLookup addLookup41;
extern WideTunnelTable lookupDeep2, lookupFlat;
extern BITMAP *glowBitmap;  // 8-bit 640x400 radial glow
extern COLOR_MAP tableAdd1, tableAdd2, tableAdd4, tableAdd8;
extern PALETTE picturePalette;
extern BumpMap pictureBump;
extern Z3DObject trois, cityObject, salleObject, brastelObject, autreObject;

// The objects of "wavlor2.dat" the code reads, with their kinds and sizes.
const std::vector<ObjectRequirement> &Wavlor2DatafileLayout();

// The last music position the scenes wait for: the finale's end. The closing scroller after it
// is timed by frames.
constexpr int kShowLastPosition = 0x2300;

void InitDemo();
void InitSceneTables();
void InitSceneObjects();
void Demo();
