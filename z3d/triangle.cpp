// The engine's one-colour triangle filler: one hline per scan line, bottom row left out.
#include <utility>

#include "span_writer.h"
#include "z3d.h"

namespace {

struct Point {
  int x, y;
};

fixed Slope(Point from, Point to) {
  return fixdiv(itofix(to.x - from.x), itofix(to.y - from.y));
}

}  // namespace

void _triangle(BITMAP *bitmap, int x1, int y1, int x2, int y2, int x3, int y3, int color) {
  // On an 8-bit memory bitmap each row goes straight into it, as Allegro's line would draw it
  // (its ends swapped as the line swaps them), without a call through the bitmap's table.
  SpanWriter writer;
  bool direct = SpanWriterFor(bitmap, color, &writer);
  auto fillRow = [&](int left, int y, int right) {
    if (!direct) {
      hline(bitmap, left, y, right, color);
      return;
    }
    if (left > right) std::swap(left, right);
    writer(left, y, right);
  };
  Point p1{x1, y1}, p2{x2, y2}, p3{x3, y3};
  if (p3.y < p2.y) std::swap(p2, p3);
  if (p2.y < p1.y) std::swap(p1, p2);
  if (p3.y < p2.y) std::swap(p2, p3);
  // A zero height gives a saturated slope that no scan line uses.
  fixed s12 = Slope(p1, p2), s13 = Slope(p1, p3), s23 = Slope(p2, p3);
  // The ends move by one unit of the fraction so that a short-edge end exactly
  // on a half pixel rounds down and a long-edge end rounds up.
  fixed e12 = itofix(p1.x), e13 = itofix(p1.x);
  for (int y = p1.y; y < p2.y; ++y) {
    fillRow(fixtoi(e12 - 1), y, fixtoi(e13 + 1));
    e12 += s12;
    e13 += s13;
  }
  fixed e23 = itofix(p2.x);
  for (int y = p2.y; y < p3.y; ++y) {
    fillRow(fixtoi(e23 - 1), y, fixtoi(e13 + 1));
    e23 += s23;
    e13 += s13;
  }
}
