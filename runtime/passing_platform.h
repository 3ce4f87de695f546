// The platform while the scenes before a start position are passed, live and in the page: the
// scenes run as they always do, but on a virtual clock, drawing into a screen nobody sees.
#pragma once

#include "platform.h"

// In front of `backend` while scenes are passed: time, the screen, the mode and the palette are
// its own; the keys, the timers and the sound are the backend's.
Platform &PassingPlatform(Platform &backend);
// The pass is over: the last mode a passed scene asked for is set on the backend, once, with the
// screen drawn so far and the palette, and the backend's retrace counter goes on from the
// virtual one.
void EndPassingPlatform();
