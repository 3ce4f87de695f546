// TODO: PartBumpBlobs, being written.
#include "scenes.h"

void PartBumpBlobs() {}
