// TODO: PartLights, being written.
#include "scenes.h"

void PartLights() {}
void CalcLightPos(int[4], int, int) {}
