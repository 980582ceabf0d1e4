// Scan conversion shared by 3D sprites and textured triangles: the pixels of a convex
// polygon are those whose centres lie inside it, with the left and top edges inside and the
// right and bottom edges outside, so two polygons sharing an edge never both draw a pixel.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/render.h"
#include "platform/render_spans.h"
#include "platform/render_workers.h"

namespace brontavel {

struct RasterPoint {
  double x = 0;
  double y = 0;
};

// u = a x + b y + c and v = d x + e y + f, in texels, x and y in screen pixels.
struct AffineMap {
  double a, b, c, d, e, f;
};

struct Renderer::SpanRows {
  std::vector<uint32_t> samples;             // one row of samples
  // The column taps of an unturned 3D sprite and what they were worked out from: sprites
  // drawn at the same place and zoom (the rows of a split logo, a band redrawn every frame)
  // reuse them.
  std::vector<ColumnTap> columnTaps;
  int64_t tapsStart = 0, tapsStep = 0;
  int tapsTextureWidth = -1;
  bool tapsOnTexels = false;  // every tap on a whole texel
  bool tapsRun = false;       // and those texels one after another, none clamped at an edge
  std::vector<uint16_t> filteredRows[2];     // texture rows filtered across, for the same
};

// A thread takes part in an operation for every this many of its pixels: a smaller share
// costs more to hand out than to draw.
inline constexpr int64_t kBandPixels = 16384;

template <typename Band>
void Renderer::inBands(int first, int last, int64_t pixels, Band band) {
  const int64_t bands = pixels / kBandPixels;
  if (workers_ == nullptr || bands < 2) {
    if (first < last) band(0, first, last);
    return;
  }
  workers_->run(first, last, static_cast<int>(std::min<int64_t>(bands, kMaxRenderThreads)), band);
}

// The rows begin .. end - 1 of a rectangle.
inline Rect RowsOf(Rect area, int begin, int end) { return {area.x, begin, area.width, end - begin}; }

// Calls run(begin, end, x0, x1) for the rows begin .. end - 1 of the convex polygon inside
// clip that cover the same pixels x0 .. x1 - 1, in order from the top. count is at most 8.
template <typename RunFunction>
void ForEachPolygonRun(const RasterPoint* points, int count, Rect clip, RunFunction run) {
  if (count < 3 || count > 8) return;
  double top = points[0].y, bottom = points[0].y;
  for (int i = 1; i < count; ++i) {
    top = std::min(top, points[i].y);
    bottom = std::max(bottom, points[i].y);
  }
  if (!std::isfinite(top) || !std::isfinite(bottom)) return;
  const double firstRow = std::max<double>(std::ceil(top - 0.5), clip.y);
  const double endRow = std::min<double>(std::ceil(bottom - 0.5), static_cast<double>(clip.y) + clip.height);
  if (!(firstRow < endRow)) return;  // also keeps far-away rows from the int conversion
  // The edges that are not level, each from its upper end, once for all rows.
  struct Edge {
    double x, y, dx, dy, endY;
  };
  Edge edges[8];
  int edgeCount = 0;
  for (int i = 0; i < count; ++i) {
    // Endpoints in a fixed order, so an edge shared by two polygons gives the same x.
    RasterPoint a = points[i], b = points[(i + 1) % count];
    if (a.y == b.y) continue;
    if (a.y > b.y) std::swap(a, b);
    edges[edgeCount++] = {a.x, a.y, b.x - a.x, b.y - a.y, b.y};
  }
  // Upright edges over the same rows, as of an unturned quad, give every row one span.
  bool upright = edgeCount > 0;
  double uprightLeft = INFINITY, uprightRight = -INFINITY;
  for (int i = 0; i < edgeCount && upright; ++i) {
    const Edge& e = edges[i];
    upright = e.dx == 0 && e.y == edges[0].y && e.endY == edges[0].endY;
    uprightLeft = std::min(uprightLeft, e.x);
    uprightRight = std::max(uprightRight, e.x);
  }
  if (upright) {
    if (!(uprightLeft < uprightRight)) return;
    const double x0 = std::max<double>(std::ceil(uprightLeft - 0.5), clip.x);
    const double x1 = std::min<double>(std::ceil(uprightRight - 0.5), static_cast<double>(clip.x) + clip.width);
    if (!(x0 < x1)) return;
    run(static_cast<int>(firstRow), static_cast<int>(endRow), static_cast<int>(x0), static_cast<int>(x1));
    return;
  }
  for (int y = static_cast<int>(firstRow); y < endRow; ++y) {
    const double centre = y + 0.5;
    double left = INFINITY, right = -INFINITY;
    for (int i = 0; i < edgeCount; ++i) {
      const Edge& e = edges[i];
      if (centre < e.y || centre >= e.endY) continue;
      // An upright edge needs no division: its x plus a zero is its x.
      const double x = e.dx == 0 ? e.x : e.x + (centre - e.y) * e.dx / e.dy;
      left = std::min(left, x);
      right = std::max(right, x);
    }
    if (!(left < right)) continue;
    const double x0 = std::max<double>(std::ceil(left - 0.5), clip.x);
    const double x1 = std::min<double>(std::ceil(right - 0.5), static_cast<double>(clip.x) + clip.width);
    if (x0 < x1) run(y, y + 1, static_cast<int>(x0), static_cast<int>(x1));
  }
}

// Calls span(y, x0, x1) for every row of the convex polygon inside clip, covering
// pixels x0 .. x1 - 1. count is at most 8.
template <typename SpanFunction>
void ForEachPolygonSpan(const RasterPoint* points, int count, Rect clip, SpanFunction span) {
  ForEachPolygonRun(points, count, clip, [&](int begin, int end, int x0, int x1) {
    for (int y = begin; y < end; ++y) span(y, x0, x1);
  });
}

}  // namespace brontavel
