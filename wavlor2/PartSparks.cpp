// TODO: PartSparks, being written.
#include "scenes.h"

void PartSparks() {}
