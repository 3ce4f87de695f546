// TODO: the spark pool, being written.
#include "scenes.h"

void SpawnSparks(int, int, int, int, int) {}
void DrawSparks(BITMAP *, BITMAP *) {}
