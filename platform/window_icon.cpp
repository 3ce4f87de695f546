// The shows' icon for their windows: the web page's, an orange disc, drawn at a few sizes.
#include "window_icon.h"

#include <algorithm>
#include <cmath>

namespace {

// The page's icon (web/index.html) is a disc of radius 7 centred in a 16x16 square, #ff9a3c.
constexpr unsigned long kDiscColour = 0xff9a3c;
constexpr double kDiscRadius = 7.0 / 16;

// The share of a pixel the disc covers, from 4x4 samples inside it: a smooth edge.
double Coverage(int x, int y, int size) {
  int inside = 0;
  for (int sy = 0; sy < 4; ++sy) {
    for (int sx = 0; sx < 4; ++sx) {
      double dx = (x + (sx + 0.5) / 4) / size - 0.5;
      double dy = (y + (sy + 0.5) / 4) / size - 0.5;
      if (dx * dx + dy * dy <= kDiscRadius * kDiscRadius) ++inside;
    }
  }
  return inside / 16.0;
}

}  // namespace

std::vector<unsigned long> WindowIconCardinals() {
  std::vector<unsigned long> cardinals;
  for (int size : {16, 32, 48}) {
    cardinals.push_back(size);
    cardinals.push_back(size);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        auto alpha = static_cast<unsigned long>(std::lround(Coverage(x, y, size) * 255));
        cardinals.push_back(alpha << 24 | kDiscColour);
      }
    }
  }
  return cardinals;
}
