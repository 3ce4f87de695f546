// Allegro's triangle on 8-bit memory bitmaps with its spans filled in place: the same pixels.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "span_writer.h"
#include "z3d.h"

namespace {

// Edges walk in 14.18 fixed point, as Allegro's 2D polygon rasteriser keeps them.
constexpr int kShift = 18;

// Two's complement arithmetic: faces far outside the screen go on giving the
// library's results instead of overflowing.
int Add(int a, int b) {
  return int(uint32_t(a) + uint32_t(b));
}
int Sub(int a, int b) {
  return int(uint32_t(a) - uint32_t(b));
}

struct Edge {
  int top, bottom, x, dx, w;
  Edge *prev, *next;
};

void FillEdge(Edge *edge, const int *i1, const int *i2) {
  if (i2[1] < i1[1]) std::swap(i1, i2);
  edge->top = i1[1];
  edge->bottom = i2[1];
  edge->x = Add(i1[0] << kShift, 1 << (kShift - 1));
  int run = Sub(i2[0], i1[0]) << kShift;
  edge->dx = i2[1] != i1[1] ? run / Sub(i2[1], i1[1]) : run << 1;
  edge->w = std::max(Sub(edge->dx < 0 ? Sub(0, edge->dx) : edge->dx, 1), 0);
  edge->prev = nullptr;
  edge->next = nullptr;
  if (edge->dx < 0) edge->x = Add(edge->x, edge->dx / 2);
}

// Sorted by top, or by x; an edge goes before the first that is not below it.
Edge *AddEdge(Edge *list, Edge *edge, bool byX) {
  Edge *pos = list, *prev = nullptr;
  while (pos && (byX ? pos->x < edge->x : pos->top < edge->top)) {
    prev = pos;
    pos = pos->next;
  }
  edge->next = pos;
  edge->prev = prev;
  if (pos) pos->prev = edge;
  if (!prev) return edge;
  prev->next = edge;
  return list;
}

Edge *RemoveEdge(Edge *list, Edge *edge) {
  if (edge->next) edge->next->prev = edge->prev;
  if (!edge->prev) return edge->next;
  edge->prev->next = edge->next;
  return list;
}

// The spans of one row come left to right without overlap and mostly touch
// end to start: they are joined before they are written. Each pixel is still
// written once, so translucent faces blend exactly as span by span.
class RowSpans {
 public:
  RowSpans(const SpanWriter &writer, int y) : writer_(writer), y_(y) {}
  void Add(int x1, int x2) {
    if (start_ <= end_ && x1 == end_ + 1) {
      end_ = x2;
      return;
    }
    Flush();
    start_ = x1;
    end_ = x2;
  }
  void Flush() {
    if (start_ <= end_) writer_(start_, y_, end_);
  }

 private:
  const SpanWriter &writer_;
  int y_;
  int start_ = 1, end_ = 0;
};

// Rows first to last, where two edges a and b (a the leftmost) cross the row
// and neither starts nor ends on it. The scan's spans of such a row, the edges'
// own pixels and the inside between them, join into one from a's first pixel
// (the row's start at the least) to the furthest of a's last pixel, the pixel
// before b and b's last pixel. Returns the last row done.
int PlainRows(Edge **activeEdges, int first, int last, const SpanWriter &writer) {
  if (first > last) return last;
  Edge *a = *activeEdges, *b = a->next;
  for (int c = first;; ++c) {
    int start = std::max(0, a->x >> kShift);
    int end =
        std::max({Add(a->x, a->w) >> kShift, (b->x >> kShift) - 1, Add(b->x, b->w) >> kShift});
    if (start <= end) writer(start, c, end);
    a->x = Add(a->x, a->dx);
    b->x = Add(b->x, b->dx);
    // Only the last row can be the one before an edge's end, where the edge
    // takes back half a step as the scan's own stepping does.
    if (c == last) {
      for (Edge *edge : {a, b}) {
        if (edge->bottom == c + 1 && edge->dx < 0) edge->x = Sub(edge->x, edge->dx / 2);
      }
    }
    if (b->x < a->x) std::swap(a, b);
    if (c == last) break;
  }
  a->prev = nullptr;
  a->next = b;
  b->prev = a;
  b->next = nullptr;
  *activeEdges = a;
  return last;
}

// Allegro's 2D polygon scan for three corners, edge by edge and span by span,
// with each span handed to the writer rather than to the bitmap's line routine.
void ScanTriangle(const int *points, int bottomLimit, const SpanWriter &writer) {
  Edge edges[3];
  Edge *edge = edges, *activeEdges = nullptr, *inactiveEdges = nullptr;
  int top = INT32_MAX, bottom = INT32_MIN;
  const int *i1 = points, *i2 = points + 4;
  for (int c = 0; c < 3; ++c) {
    FillEdge(edge, i1, i2);
    if (edge->bottom >= edge->top) {
      top = std::min(top, edge->top);
      bottom = std::max(bottom, edge->bottom);
      inactiveEdges = AddEdge(inactiveEdges, edge, false);
      ++edge;
    }
    i2 = i1;
    i1 += 2;
  }
  bottom = std::min(bottom, bottomLimit - 1);

  for (int c = top; c <= bottom; ++c) {
    int hid = 0, b1 = 0, up = 0, draw = 0;
    RowSpans span(writer, c);
    edge = inactiveEdges;
    while (edge && edge->top == c) {
      Edge *next = edge->next;
      inactiveEdges = RemoveEdge(inactiveEdges, edge);
      activeEdges = AddEdge(activeEdges, edge, true);
      edge = next;
    }

    // The edges' own pixels and the inside between them, each pixel of the row at most once.
    for (edge = activeEdges; edge; edge = edge->next) {
      int e = edge->w;
      if (edge->bottom != c) {
        up = 1 - up;
      } else {
        e = edge->w >> 1;
      }
      if (edge->top == c) e = edge->w >> 1;
      int edgeEnd = Add(edge->x, e) >> kShift;
      if (draw < 1 && up >= 1) {
        b1 = edgeEnd;
      } else if (draw >= 1) {
        int e1 = edge->x >> kShift;
        hid = std::max(hid, b1 + 1);
        if (hid <= e1 - 1) span.Add(hid, e1 - 1);
        b1 = edgeEnd;
      }
      hid = std::max(hid, edge->x >> kShift);
      if (hid <= edgeEnd) {
        span.Add(hid, edgeEnd);
        hid = 1 + edgeEnd;
      }
      draw = up;
    }
    span.Flush();

    // Step the edges on, drop the finished ones and keep the rest sorted by x.
    edge = activeEdges;
    while (edge) {
      Edge *next = edge->next;
      if (c >= edge->bottom) {
        activeEdges = RemoveEdge(activeEdges, edge);
      } else {
        edge->x = Add(edge->x, edge->dx);
        if (edge->top == c && edge->dx > 0) edge->x = Sub(edge->x, edge->dx / 2);
        if (edge->bottom == c + 1 && edge->dx < 0) edge->x = Sub(edge->x, edge->dx / 2);
        while (edge->prev && edge->x < edge->prev->x) {
          if (edge->next) edge->next->prev = edge->prev;
          edge->prev->next = edge->next;
          edge->next = edge->prev;
          edge->prev = edge->prev->prev;
          edge->next->prev = edge;
          if (edge->prev) {
            edge->prev->next = edge;
          } else {
            activeEdges = edge;
          }
        }
      }
      edge = next;
    }

    // Then the rows where the same two edges go on, none starting or ending.
    Edge *a = activeEdges;
    if (a && a->next && !a->next->next) {
      int last = std::min({a->bottom, a->next->bottom, bottom + 1}) - 1;
      if (inactiveEdges) last = std::min(last, inactiveEdges->top - 1);
      c = PlainRows(&activeEdges, c + 1, last, writer);
    }
  }
}

}  // namespace

void Z3DFillTriangle(BITMAP *bitmap, int x1, int y1, int x2, int y2, int x3, int y3, int color) {
  SpanWriter span;
  if (!SpanWriterFor(bitmap, color, &span)) {
    triangle(bitmap, x1, y1, x2, y2, x3, y3, color);
    return;
  }
  const int points[6] = {x1, y1, x2, y2, x3, y3};
  ScanTriangle(points, bitmap->cb, span);
}
