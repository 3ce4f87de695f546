// The shows' icon for their windows: the web page's, an orange disc, drawn at a few sizes.
#pragma once

#include <vector>

// The icon as a window's _NET_WM_ICON property holds it: for each size, its width and height,
// then its pixels row by row as 0xAARRGGBB.
std::vector<unsigned long> WindowIconCardinals();
