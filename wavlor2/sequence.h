// wavlor2's sequence: the work bitmaps, the start-up tables and the order of the scenes.
#pragma once

#include <allegro.h>

extern BITMAP *buffer8;
extern COLOR_MAP tableShadow;

void InitDemo();
void Demo();
