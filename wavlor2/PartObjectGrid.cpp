// TODO: PartObjectGrid, being written.
#include "scenes.h"

void PartObjectGrid() {}
