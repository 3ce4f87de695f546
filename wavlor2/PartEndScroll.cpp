// TODO: PartEndScroll, being written.
#include "scenes.h"

void PartEndScroll() {}
