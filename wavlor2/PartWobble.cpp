// TODO: PartWobble, being written.
#include "scenes.h"

void PartWobble() {}
