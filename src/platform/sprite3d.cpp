// 3D sprites: a sprite drawn as a textured quad (zoomed, turned about its centre or placed
// on four free corners), blended by opacity inside the 3D pass.
#include <algorithm>
#include <cmath>

#include "platform/render.h"
#include "platform/render_raster.h"
#include "platform/render_spans.h"

namespace brontavel {
namespace {

// The map taking three screen points to three texture points; false when they are in line.
bool solveAffine(const RasterPoint p[3], const RasterPoint t[3], AffineMap& map) {
  const double x1 = p[1].x - p[0].x, y1 = p[1].y - p[0].y;
  const double x2 = p[2].x - p[0].x, y2 = p[2].y - p[0].y;
  const double det = x1 * y2 - x2 * y1;
  if (!(std::fabs(det) > 1e-9)) return false;
  const double u1 = t[1].x - t[0].x, u2 = t[2].x - t[0].x;
  const double v1 = t[1].y - t[0].y, v2 = t[2].y - t[0].y;
  map.a = (u1 * y2 - u2 * y1) / det;
  map.b = (u2 * x1 - u1 * x2) / det;
  map.d = (v1 * y2 - v2 * y1) / det;
  map.e = (v2 * x1 - v1 * x2) / det;
  map.c = t[0].x - map.a * p[0].x - map.b * p[0].y;
  map.f = t[0].y - map.d * p[0].x - map.e * p[0].y;
  return std::isfinite(map.a + map.b + map.c + map.d + map.e + map.f);
}

// 16.16 fixed point, held to 2^30 texels so that a position plus a step per pixel of the
// widest span stays far from the int64 limits whatever the map.
int64_t toFixed(double value) {
  const double scaled = std::clamp(value, -1073741824.0, 1073741824.0) * 65536.0;
  if (std::isnan(scaled)) return std::llround(scaled);
  // Rounded half away from zero as llround does, without its call: at most 2^46, scaled
  // converts to a whole number and leaves its fraction exactly.
  int64_t whole = static_cast<int64_t>(scaled);
  const double fraction = scaled - static_cast<double>(whole);
  if (fraction >= 0.5) ++whole;
  else if (fraction <= -0.5) --whole;
  return whole;
}

// Sine and cosine of a turn in degrees, exact at quarter turns so that they turn pixels
// onto pixels.
void turn(double degrees, double& sine, double& cosine) {
  double reduced = std::fmod(degrees, 360.0);
  if (reduced < 0) reduced += 360.0;
  if (reduced == 0) { sine = 0; cosine = 1; return; }
  if (reduced == 90) { sine = 1; cosine = 0; return; }
  if (reduced == 180) { sine = 0; cosine = -1; return; }
  if (reduced == 270) { sine = -1; cosine = 0; return; }
  const double radians = reduced * (M_PI / 180.0);
  sine = std::sin(radians);
  cosine = std::cos(radians);
}

enum class Uniformity { Mixed, OneColour, AllKeyed };

// A sprite of one colour blends as a solid fill with the same bytes as the filtered path
// (every tap is that colour), and costs one look at each texel to find out.
Uniformity uniformity(const Surface& pixels, uint32_t key) {
  const uint32_t first = pixels.pixels[0];
  for (uint32_t texel : pixels.pixels)
    if (texel != first) return Uniformity::Mixed;
  return first == key ? Uniformity::AllKeyed : Uniformity::OneColour;
}

}  // namespace

bool Renderer::createSprite3D(int number, int sprite) {
  if (number < 0 || number > kLastObjectNumber || !isSprite(sprite)) return false;
  auto made = std::make_unique<Sprite3D>();
  made->sprite = sprite;
  sprites3D_[number] = std::move(made);
  return true;
}

void Renderer::freeSprite3D(int number) {
  if (isSprite3D(number)) sprites3D_[number].reset();
}

bool Renderer::isSprite3D(int number) const {
  return number >= 0 && number <= kLastObjectNumber && sprites3D_[number];
}

void Renderer::zoomSprite3D(int number, int width, int height) {
  if (!isSprite3D(number)) return;
  Sprite3D& s = *sprites3D_[number];
  s.zoomWidth = std::max(width, 0);
  s.zoomHeight = std::max(height, 0);
  s.zoomed = true;
  s.freeCorners = false;
}

void Renderer::rotateSprite3D(int number, float degrees, bool add) {
  if (!isSprite3D(number) || !std::isfinite(degrees)) return;
  Sprite3D& s = *sprites3D_[number];
  s.angle = add ? s.angle + degrees : degrees;
  s.freeCorners = false;
}

void Renderer::placeSprite3DCorners(int number, const ScreenPoint corners[4]) {
  if (!isSprite3D(number) || corners == nullptr) return;
  Sprite3D& s = *sprites3D_[number];
  std::copy(corners, corners + 4, s.corners);
  s.freeCorners = true;
}

bool Renderer::showSprite3D(int number, int x, int y, int opacity) {
  if (!passOpen_ || !isSprite3D(number)) return false;
  const Sprite3D& s = *sprites3D_[number];
  const Sprite* sprite = findSprite(s.sprite);
  Surface* target = passSurface();
  if (sprite == nullptr || target == nullptr) return false;
  opacity = std::clamp(opacity, 0, 255);
  if (opacity == 0 || skipsDrawOn(target)) return true;
  const double w = sprite->pixels.width, h = sprite->pixels.height;
  const RasterPoint texture[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  RasterPoint quad[4];
  if (s.freeCorners) {
    for (int i = 0; i < 4; ++i)
      quad[i] = {static_cast<double>(x) + s.corners[i].x, static_cast<double>(y) + s.corners[i].y};
  } else {
    const double zw = s.zoomed ? s.zoomWidth : w, zh = s.zoomed ? s.zoomHeight : h;
    if (zw <= 0 || zh <= 0) return true;
    double sine, cosine;
    turn(s.angle, sine, cosine);
    const double cx = x + zw / 2, cy = y + zh / 2;
    const double offsets[4][2] = {{-zw / 2, -zh / 2}, {zw / 2, -zh / 2}, {zw / 2, zh / 2}, {-zw / 2, zh / 2}};
    for (int i = 0; i < 4; ++i)
      quad[i] = {cx + offsets[i][0] * cosine - offsets[i][1] * sine,
                 cy + offsets[i][0] * sine + offsets[i][1] * cosine};
  }
  drawQuad(*sprite, quad, texture, s.freeCorners, opacity);
  return true;
}

void Renderer::drawQuad(const Sprite& sprite, const RasterPoint quad[4],
                        const RasterPoint texture[4], bool twoTriangles, int opacity) {
  Surface& target = *passSurface();
  const Rect clip = viewport();
  // Looking for one colour pays only when the quad covers more pixels than the texture has
  // (the fade overlay); small quads such as stars skip the look.
  double left = quad[0].x, right = quad[0].x, top = quad[0].y, bottom = quad[0].y;
  for (int i = 1; i < 4; ++i) {
    left = std::min(left, quad[i].x);
    right = std::max(right, quad[i].x);
    top = std::min(top, quad[i].y);
    bottom = std::max(bottom, quad[i].y);
  }
  const double coveredWidth = std::min<double>(right, clip.x + clip.width) - std::max<double>(left, clip.x);
  const double coveredHeight = std::min<double>(bottom, clip.y + clip.height) - std::max<double>(top, clip.y);
  const double covered = std::max(coveredWidth, 0.0) * std::max(coveredHeight, 0.0);
  const double texels = static_cast<double>(sprite.pixels.width) * sprite.pixels.height;
  const Uniformity kind = covered > 4 * texels ? uniformity(sprite.pixels, sprite.key) : Uniformity::Mixed;
  if (kind == Uniformity::AllKeyed) return;
  const TextureView view{sprite.pixels.pixels.data(), sprite.pixels.width, sprite.pixels.height,
                         sprite.key};

  // Each chunk of rows draws the polygons in their order, with the scratch rows of its thread.
  auto drawPolygon = [&](const RasterPoint* points, int count, const AffineMap& map, Rect part,
                         SpanRows& rows) {
    // Bilinear taps sit half a texel up and left of the sampled point.
    const double shift = bilinear_ ? 0.5 : 0.0;
    if (bilinear_ && kind == Uniformity::Mixed && map.b == 0 && map.d == 0) {
      drawUnturned(view, points, count, part, map, shift, opacity, target, rows);
      return;
    }
    ForEachPolygonSpan(points, count, part, [&](int y, int x0, int x1) {
      uint32_t* out = target.row(y) + x0;
      const int n = x1 - x0;
      if (kind == Uniformity::OneColour) {
        BlendSolidSpan(out, sprite.pixels.pixels[0], n, static_cast<uint32_t>(opacity), simd_);
        return;
      }
      const double px = x0 + 0.5, py = y + 0.5;
      const int64_t u = toFixed(map.a * px + map.b * py + map.c - shift);
      const int64_t v = toFixed(map.d * px + map.e * py + map.f - shift);
      const int64_t du = toFixed(map.a), dv = toFixed(map.d);
      if (bilinear_) {
        BlendBilinearSpan(out, view, u, v, du, dv, n, static_cast<uint32_t>(opacity), rows.samples.data(), simd_);
        return;
      }
      SampleNearestClamped(view, u, v, du, dv, n, rows.samples.data());
      BlendPremultipliedSpan(out, rows.samples.data(), n, static_cast<uint32_t>(opacity), simd_);
    });
  };

  struct Polygon {
    RasterPoint points[4];
    int count;
    AffineMap map;
  };
  Polygon polygons[2];
  int polygonCount = 0;
  if (!twoTriangles) {
    const RasterPoint corners[3] = {quad[0], quad[1], quad[3]};
    const RasterPoint texels[3] = {texture[0], texture[1], texture[3]};
    Polygon& p = polygons[polygonCount];
    if (solveAffine(corners, texels, p.map)) {
      std::copy(quad, quad + 4, p.points);
      p.count = 4;
      ++polygonCount;
    }
  } else {
    const int triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (const auto& triangle : triangles) {
      const RasterPoint corners[3] = {quad[triangle[0]], quad[triangle[1]], quad[triangle[2]]};
      const RasterPoint texels[3] = {texture[triangle[0]], texture[triangle[1]], texture[triangle[2]]};
      Polygon& p = polygons[polygonCount];
      if (solveAffine(corners, texels, p.map)) {
        std::copy(corners, corners + 3, p.points);
        p.count = 3;
        ++polygonCount;
      }
    }
  }
  if (polygonCount == 0 || std::isnan(top) || std::isnan(bottom)) return;
  // The bands share out the rows the quad covers, not the whole viewport.
  const int firstRow = static_cast<int>(std::max<double>(std::floor(top), clip.y));
  const int endRow = static_cast<int>(std::min<double>(std::ceil(bottom) + 1, static_cast<double>(clip.y) + clip.height));
  inBands(firstRow, endRow, static_cast<int64_t>(covered), [&](int thread, int begin, int end) {
    SpanRows& rows = spanRows_[static_cast<size_t>(thread)];
    rows.samples.resize(static_cast<size_t>(target.width));
    for (int i = 0; i < polygonCount; ++i)
      drawPolygon(polygons[i].points, polygons[i].count, polygons[i].map, RowsOf(clip, begin, end), rows);
  });
}

void Renderer::drawUnturned(const TextureView& view, const RasterPoint* points, int count,
                            Rect clip, const AffineMap& map, double shift, int opacity,
                            Surface& target, SpanRows& rows) {
  // Every row shares the column taps, and consecutive rows share texture rows, so each
  // texture row is filtered across once and kept while rows still need it.
  int columnsStart = 0, columnsCount = -1;
  int cachedRow[2] = {-1, -1};
  auto filteredRow = [&](int row, int keep) -> const uint16_t* {
    for (int k = 0; k < 2; ++k)
      if (cachedRow[k] == row) return rows.filteredRows[k].data();
    const int k = cachedRow[0] == keep ? 1 : 0;
    FilterTextureRow(view, row, rows.columnTaps.data(), columnsCount, rows.filteredRows[k].data(), simd_);
    cachedRow[k] = row;
    return rows.filteredRows[k].data();
  };
  ForEachPolygonRun(points, count, clip, [&](int begin, int end, int x0, int x1) {
    const int n = x1 - x0;
    if (x0 != columnsStart || n != columnsCount) {
      // The positions of the general path, term for term, so the texels come out the same.
      const double px = x0 + 0.5, py = begin + 0.5;
      const int64_t u = toFixed(map.a * px + map.b * py + map.c - shift), du = toFixed(map.a);
      if (u != rows.tapsStart || du != rows.tapsStep || view.width != rows.tapsTextureWidth ||
          static_cast<size_t>(n) != rows.columnTaps.size()) {
        rows.columnTaps.resize(static_cast<size_t>(n));
        ComputeColumnTaps(view.width, u, du, n, rows.columnTaps.data());
        rows.tapsStart = u;
        rows.tapsStep = du;
        rows.tapsTextureWidth = view.width;
        // Every column on a whole texel: a row whose taps sit on whole texels too is a copy
        // of premultiplied texels, which the two filter passes would only reproduce bit for
        // bit.
        rows.tapsOnTexels = std::all_of(rows.columnTaps.begin(), rows.columnTaps.end(),
                                        [](const ColumnTap& tap) { return tap.fx == 0; });
        const ColumnTap* taps = rows.columnTaps.data();
        rows.tapsRun = rows.tapsOnTexels && taps[n - 1].x0 - taps[0].x0 == n - 1;
      }
      for (auto& row : rows.filteredRows) row.resize(4 * static_cast<size_t>(n));
      columnsStart = x0;
      columnsCount = n;
      cachedRow[0] = cachedRow[1] = -1;
    }
    const ColumnTap* taps = rows.columnTaps.data();
    // Copies the compiler keeps in registers: the pixels written could otherwise be any of
    // these integers, to be read again after every store.
    const int textureWidth = view.width, targetWidth = target.width;
    const uint32_t key = view.key, alpha = static_cast<uint32_t>(opacity);
    const uint32_t* const texels = view.pixels;
    uint32_t* const pixels = target.pixels.data();
    const bool onTexels = rows.tapsOnTexels;
    auto drawRow = [&](int y, int y0, int y1, uint32_t fy) __attribute__((always_inline)) {
      uint32_t* out = pixels + static_cast<size_t>(y) * targetWidth + x0;
      if (onTexels && fy == 0) {
        const uint32_t* row = texels + static_cast<size_t>(y0) * textureWidth;
        // A few pixels, as of a sprite one column wide, cost less than the calls of the spans.
        if (n < 4) {
          for (int i = 0; i < n; ++i)
            out[i] = BlendPremultipliedPixel(out[i], PremultipliedTexel(row[taps[i].x0], key), alpha);
          return;
        }
        uint32_t* samples = rows.samples.data();
        if (rows.tapsRun) {
          PremultiplyKeyedSpan(samples, row + taps[0].x0, n, key, simd_);
        } else {
          for (int i = 0; i < n; ++i) samples[i] = PremultipliedTexel(row[taps[i].x0], key);
        }
        BlendPremultipliedSpan(out, samples, n, alpha, simd_);
        return;
      }
      if (rows.tapsRun) {
        // Between two texel rows on whole columns: the texels mix without filtering across.
        const uint32_t* column = texels + taps[0].x0;
        BlendTexelRows(out, column + static_cast<size_t>(y0) * textureWidth,
                       column + static_cast<size_t>(y1) * textureWidth, fy, n, key, alpha, simd_);
        return;
      }
      const uint16_t* top = filteredRow(y0, y1);
      const uint16_t* bottom = filteredRow(y1, y0);
      BlendFilteredRows(out, top, bottom, fy, n, alpha, simd_);
    };
    auto rowPosition = [&](int y) {
      return toFixed(map.d * (x0 + 0.5) + map.e * (y + 0.5) + map.f - shift);
    };
    // Unzoomed rows placed on a whole pixel: each sum of the position is exact (a half pixel,
    // a whole number well inside the fixed-point range and a half or no texel), so every row
    // lies a whole texel below the one above it.
    constexpr double kExactRange = 536870912.0;  // 2^29
    if (map.d == 0 && map.e == 1 && map.f == std::floor(map.f) && std::fabs(map.f) < kExactRange &&
        (shift == 0 || shift == 0.5) && end <= kExactRange) {
      const int64_t first = rowPosition(begin);
      for (int y = begin; y < end; ++y) {
        int y0, y1;
        uint32_t fy;
        RowTaps(view.height, first + int64_t{y - begin} * 65536, y0, y1, fy);
        drawRow(y, y0, y1, fy);
      }
      return;
    }
    // Otherwise the row taps of a batch of rows first: each is a chain of dependent steps,
    // and chains with nothing between them run side by side.
    constexpr int kBatch = 64;
    int y0s[kBatch], y1s[kBatch];
    uint32_t fys[kBatch];
    for (int first = begin; first < end; first += kBatch) {
      const int last = std::min(end, first + kBatch);
      for (int y = first; y < last; ++y)
        RowTaps(view.height, rowPosition(y), y0s[y - first], y1s[y - first], fys[y - first]);
      for (int y = first; y < last; ++y) drawRow(y, y0s[y - first], y1s[y - first], fys[y - first]);
    }
  });
}

}  // namespace brontavel
