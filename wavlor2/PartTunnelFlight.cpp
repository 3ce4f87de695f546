// TODO: PartTunnelFlight, being written.
#include "scenes.h"

void PartTunnelFlight() {}
