// TODO: PartPanels, being written.
#include "scenes.h"

void PartPanels() {}
void DrawWaveGrid(BITMAP *, fixed, fixed, fixed, fixed) {}
void DrawLightning(BITMAP *, int, int, int, int) {}
