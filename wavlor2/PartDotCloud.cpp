// TODO: PartDotCloud, being written.
#include "scenes.h"

void PartDotCloud() {}
