// TODO: PartFinale, being written.
#include "scenes.h"

void PartFinale() {}
