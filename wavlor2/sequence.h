// wavlor2's sequence: the work bitmaps, the start-up tables and the order of the scenes.
#pragma once

#include <allegro.h>

#include "effects.h"

extern BITMAP *buffer8;
extern COLOR_MAP tableShadow;
extern ColorLookup shadeLookup39;
extern BumpMap finaleBump;

void InitDemo();
void Demo();
