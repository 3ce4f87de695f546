// wavlor's sequence: the start-up tables and the order of the scenes.
#pragma once

#include <allegro.h>

#include "z3d.h"

// The graphics card every mode switch asks for: a window, or full screen when
// the program was given any argument.
extern int mode;
extern PALETTE head;
extern COLOR_MAP tableEye;
extern Z3DObject cube, patate, aim, city, bizar, bizar2;

void InitDemo();
void Demo();
