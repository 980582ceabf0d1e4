// The 3D pass: its target, viewport and state, and the textured-triangle rasteriser
// (clipping to the near and far planes, culling, perspective-correct texture coordinates
// that wrap, depth test, linear fog to black).
#include <algorithm>
#include <cmath>

#include "platform/render.h"
#include "platform/render_raster.h"
#include "platform/render_spans.h"

namespace brontavel {
namespace {

// A corner on its way through the pipeline: clip-space position, texture coordinates and
// the view-space depth that the fog reads.
struct ClipVertex {
  float x, y, z, w;
  float u, v;
  float viewZ;
};

ClipVertex mix(const ClipVertex& a, const ClipVertex& b, float t) {
  auto lerp = [t](float p, float q) { return p + (q - p) * t; };
  return {lerp(a.x, b.x), lerp(a.y, b.y), lerp(a.z, b.z), lerp(a.w, b.w),
          lerp(a.u, b.u), lerp(a.v, b.v), lerp(a.viewZ, b.viewZ)};
}

// Keeps the part of the polygon where distance() >= 0.
template <typename Distance>
int clipPolygon(const ClipVertex* in, int count, ClipVertex* out, Distance distance) {
  int written = 0;
  for (int i = 0; i < count; ++i) {
    const ClipVertex& a = in[i];
    const ClipVertex& b = in[(i + 1) % count];
    const float da = distance(a), db = distance(b);
    if (da >= 0) out[written++] = a;
    if ((da >= 0) != (db >= 0)) out[written++] = mix(a, b, da / (da - db));
  }
  return written;
}

// Screen-space corner with the values that vary linearly across the screen.
struct ScreenVertex {
  double x, y;
  double depth, inverseW, uOverW, vOverW, viewZOverW;
};

// d(value)/dx, d(value)/dy and value at the screen origin, for one attribute.
struct Gradient {
  double dx = 0, dy = 0, origin = 0;
  double at(double x, double y) const { return origin + dx * x + dy * y; }
};

Gradient gradientOf(const ScreenVertex& p0, const ScreenVertex& p1, const ScreenVertex& p2,
                    double v0, double v1, double v2) {
  const double x1 = p1.x - p0.x, y1 = p1.y - p0.y, x2 = p2.x - p0.x, y2 = p2.y - p0.y;
  const double det = x1 * y2 - x2 * y1;
  Gradient g;
  g.dx = ((v1 - v0) * y2 - (v2 - v0) * y1) / det;
  g.dy = ((v2 - v0) * x1 - (v1 - v0) * x2) / det;
  g.origin = v0 - g.dx * p0.x - g.dy * p0.y;
  return g;
}

// One triangle made ready for its spans: the clipped polygon on screen and the gradients
// of the values that vary linearly across it.
struct TriangleSetup {
  RasterPoint outline[8];
  int count = 0;
  Gradient depth, inverseW, uOverW, vOverW, viewZOverW;

  // The values at the centre of pixel (x, y), then a step per pixel along the row.
  FragmentSetup spanStart(int x, int y) const {
    const double px = x + 0.5, py = y + 0.5;
    return {static_cast<float>(depth.at(px, py)),      static_cast<float>(depth.dx),
            static_cast<float>(inverseW.at(px, py)),   static_cast<float>(inverseW.dx),
            static_cast<float>(uOverW.at(px, py)),     static_cast<float>(uOverW.dx),
            static_cast<float>(vOverW.at(px, py)),     static_cast<float>(vOverW.dx),
            static_cast<float>(viewZOverW.at(px, py)), static_cast<float>(viewZOverW.dx)};
  }
};

// Transforms the corners, transforms their texture coordinates, clips the triangle to the
// near and far planes and culls it; false when nothing of it is left to draw.
bool setUpTriangle(const TexturedVertex* corners, const Matrix4& worldView,
                   const Matrix4& projection, const TextureTransform& tt, Rect clip,
                   int cullMode, TriangleSetup& out) {
  ClipVertex polygon[8], clipped[8];
  for (int i = 0; i < 3; ++i) {
    const TexturedVertex& in = corners[i];
    const Vector4 eye = TransformPoint(worldView, in.x, in.y, in.z);
    const Vector4 c = TransformPoint(projection, eye.x, eye.y, eye.z);
    polygon[i] = {c.x, c.y, c.z, c.w, tt.a * in.u + tt.b * in.v + tt.offsetU,
                  tt.c * in.u + tt.d * in.v + tt.offsetV, eye.z};
  }
  int count = clipPolygon(polygon, 3, clipped, [](const ClipVertex& p) { return p.z; });
  count = clipPolygon(clipped, count, polygon, [](const ClipVertex& p) { return p.w - p.z; });
  count = clipPolygon(polygon, count, clipped, [](const ClipVertex& p) { return p.w - 1e-6f; });
  if (count < 3) return false;

  ScreenVertex screen[8];
  double area = 0;
  for (int i = 0; i < count; ++i) {
    const ClipVertex& p = clipped[i];
    const double inverseW = 1.0 / p.w;
    screen[i] = {clip.x + (1.0 + p.x * inverseW) * clip.width / 2.0,
                 clip.y + (1.0 - p.y * inverseW) * clip.height / 2.0,
                 p.z * inverseW, inverseW, p.u * inverseW, p.v * inverseW, p.viewZ * inverseW};
    out.outline[i] = {screen[i].x, screen[i].y};
  }
  out.count = count;
  for (int i = 0; i < count; ++i) {
    const ScreenVertex& a = screen[i];
    const ScreenVertex& b = screen[(i + 1) % count];
    area += a.x * b.y - b.x * a.y;
  }
  // y runs down the screen, so a positive area is a clockwise turn.
  if (!(area != 0) || !std::isfinite(area)) return false;
  if (cullMode == kCullClockwise && area > 0) return false;
  if (cullMode == kCullCounterClockwise && area < 0) return false;

  // The clipped polygon is flat, so one set of gradients serves all of it; they are taken
  // from its widest corner triangle.
  int best = 1;
  double bestArea = 0;
  for (int i = 1; i + 1 < count; ++i) {
    const double a = std::fabs((screen[i].x - screen[0].x) * (screen[i + 1].y - screen[0].y) -
                               (screen[i + 1].x - screen[0].x) * (screen[i].y - screen[0].y));
    if (a > bestArea) { bestArea = a; best = i; }
  }
  if (!(bestArea > 1e-12)) return false;
  const ScreenVertex &p0 = screen[0], &p1 = screen[best], &p2 = screen[best + 1];
  out.depth = gradientOf(p0, p1, p2, p0.depth, p1.depth, p2.depth);
  out.inverseW = gradientOf(p0, p1, p2, p0.inverseW, p1.inverseW, p2.inverseW);
  out.uOverW = gradientOf(p0, p1, p2, p0.uOverW, p1.uOverW, p2.uOverW);
  out.vOverW = gradientOf(p0, p1, p2, p0.vOverW, p1.vOverW, p2.vOverW);
  out.viewZOverW = gradientOf(p0, p1, p2, p0.viewZOverW, p1.viewZOverW, p2.viewZOverW);
  return true;
}

// Grows area to hold a rectangle; an area of width 0 holds nothing yet.
void UniteArea(Rect& area, Rect added) {
  if (area.width == 0) {
    area = added;
    return;
  }
  const int x0 = std::min(area.x, added.x), y0 = std::min(area.y, added.y);
  const int x1 = std::max(area.x + area.width, added.x + added.width);
  const int y1 = std::max(area.y + area.height, added.y + added.height);
  area = {x0, y0, x1 - x0, y1 - y0};
}

void UniteRow(Rect& area, int x, int y, int width) { UniteArea(area, {x, y, width, 1}); }

}  // namespace

uint32_t FogFactor(float viewZ, float start, float end) {
  float f = end == start ? (viewZ <= start ? 1.0f : 0.0f) : (end - viewZ) / (end - start);
  if (!(f > 0.0f)) f = 0.0f;  // also a NaN of a broken fog range
  if (f > 1.0f) f = 1.0f;
  return static_cast<uint32_t>(std::lround(f * 255.0f));
}

bool Renderer::begin3D(int target) {
  if (targetSurface(target) == nullptr) return false;
  if (passOpen_) outerPassTargets_.push_back(passTarget_);
  passOpen_ = true;
  passTarget_ = target;
  return true;
}

void Renderer::end3D() {
  if (outerPassTargets_.empty()) {
    passOpen_ = false;
    return;
  }
  passTarget_ = outerPassTargets_.back();
  outerPassTargets_.pop_back();
}

bool Renderer::setPassTarget(int target) {
  if (!passOpen_ || targetSurface(target) == nullptr) return false;
  passTarget_ = target;
  return true;
}

Surface* Renderer::passSurface() { return targetSurface(passTarget_); }

void Renderer::setViewport(Rect viewport) {
  viewport_ = viewport;
  viewportSet_ = true;
}

void Renderer::resetViewport() { viewportSet_ = false; }

Rect Renderer::viewport() const {
  const Surface* target = &backBuffer_;
  if (passTarget_ != kBackBuffer) {
    const Sprite* sprite = findSprite(passTarget_);
    if (sprite == nullptr) return {};
    target = &sprite->pixels;
  }
  if (!viewportSet_) return {0, 0, target->width, target->height};
  const int64_t x0 = std::max<int64_t>(viewport_.x, 0), y0 = std::max<int64_t>(viewport_.y, 0);
  const int64_t x1 = std::min<int64_t>(static_cast<int64_t>(viewport_.x) + viewport_.width, target->width);
  const int64_t y1 = std::min<int64_t>(static_cast<int64_t>(viewport_.y) + viewport_.height, target->height);
  if (x0 >= x1 || y0 >= y1) return {};
  return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
          static_cast<int>(y1 - y0)};
}

void Renderer::clearViewport(uint32_t colour) {
  Surface* target = passSurface();
  if (target == nullptr || skipsDrawOn(target)) return;
  const Rect area = viewport();
  inBands(area.y, area.y + area.height, static_cast<int64_t>(area.width) * area.height,
          [&](int, int begin, int end) {
            for (int y = begin; y < end; ++y) FillSpan(target->row(y) + area.x, area.width, colour & 0xFFFFFF);
          });
  clearDepth();
}

void Renderer::clearDepth() {
  if (passTarget_ != kBackBuffer || !hasDepthBuffer() || depthDirty_.width == 0) return;
  // Only the rectangle that triangles have written since the last clear can hold anything
  // but 1.0, so only that part of the viewport is filled.
  const Rect area = viewport();
  const int x0 = std::max(area.x, depthDirty_.x), y0 = std::max(area.y, depthDirty_.y);
  const int x1 = std::min(area.x + area.width, depthDirty_.x + depthDirty_.width);
  const int y1 = std::min(area.y + area.height, depthDirty_.y + depthDirty_.height);
  for (int y = y0; y < y1; ++y) {
    float* row = depth_.data() + static_cast<size_t>(y) * backBuffer_.width;
    std::fill(row + x0, row + std::max(x0, x1), 1.0f);
  }
  const bool allCleared = x0 == depthDirty_.x && y0 == depthDirty_.y &&
                          x1 == depthDirty_.x + depthDirty_.width &&
                          y1 == depthDirty_.y + depthDirty_.height;
  if (allCleared) depthDirty_ = {};
}

bool Renderer::createDepthBuffer() {
  depth_.assign(backBuffer_.pixels.size(), 1.0f);
  depthDirty_ = {};
  return true;
}

void Renderer::freeDepthBuffer() { depth_.clear(); }

void Renderer::setDepthTest(bool enabled) { depthTest_ = enabled; }
void Renderer::setWorldMatrix(const Matrix4& world) { world_ = world; }
void Renderer::setViewMatrix(const Matrix4& view) { view_ = view; }
void Renderer::setProjectionMatrix(const Matrix4& projection) { projection_ = projection; }
void Renderer::setCullMode(int mode) { cullMode_ = mode; }

void Renderer::setFog(bool enabled, float start, float end) {
  fog_ = enabled;
  fogStart_ = start;
  fogEnd_ = end;
}

void Renderer::setTextureTransform(const TextureTransform& transform) {
  textureTransform_ = transform;
}

void Renderer::setBilinearFiltering(bool enabled) { bilinear_ = enabled; }

void Renderer::drawTriangles(int textureSprite, const TexturedVertex* vertices,
                             size_t vertexCount) {
  const Sprite* texture = findSprite(textureSprite);
  Surface* target = passSurface();
  if (!passOpen_ || texture == nullptr || target == nullptr || vertices == nullptr ||
      skipsDrawOn(target))
    return;
  const Rect clip = viewport();
  if (clip.width <= 0 || clip.height <= 0) return;
  const TriangleShading shading{{texture->pixels.pixels.data(), texture->pixels.width,
                                 texture->pixels.height, texture->key},
                                bilinear_, fog_, fogStart_, fogEnd_};
  const TriangleSpanShader shadeSpan = ChooseTriangleSpanShader(shading, simd_);
  const bool depthTest = depthTest_ && passTarget_ == kBackBuffer && hasDepthBuffer();
  const Matrix4 worldView = MultiplyMatrices(world_, view_);

  std::vector<TriangleSetup> triangles;
  triangles.reserve(vertexCount / 3);
  int64_t pixels = 0;
  double rowsTop = INFINITY, rowsBottom = -INFINITY;
  for (size_t first = 0; first + 3 <= vertexCount; first += 3) {
    TriangleSetup triangle;
    if (!setUpTriangle(vertices + first, worldView, projection_, textureTransform_, clip,
                       cullMode_, triangle))
      continue;
    double top = triangle.outline[0].y, bottom = top, left = triangle.outline[0].x, right = left;
    for (int i = 1; i < triangle.count; ++i) {
      top = std::min(top, triangle.outline[i].y);
      bottom = std::max(bottom, triangle.outline[i].y);
      left = std::min(left, triangle.outline[i].x);
      right = std::max(right, triangle.outline[i].x);
    }
    const double height = std::min<double>(bottom, clip.y + clip.height) - std::max<double>(top, clip.y);
    const double width = std::min<double>(right, clip.x + clip.width) - std::max<double>(left, clip.x);
    if (!(height > 0 && width > 0)) continue;
    pixels += static_cast<int64_t>(height * width / 2);
    rowsTop = std::min(rowsTop, top);
    rowsBottom = std::max(rowsBottom, bottom);
    triangles.push_back(triangle);
  }
  // Each chunk of rows draws every triangle in order on its rows; the written depth is the
  // union of what the threads wrote.
  if (triangles.empty()) return;
  Rect written[kMaxRenderThreads] = {};
  const int firstRow = static_cast<int>(std::max<double>(std::floor(rowsTop), clip.y));
  const int endRow = static_cast<int>(std::min<double>(std::ceil(rowsBottom) + 1, static_cast<double>(clip.y) + clip.height));
  inBands(firstRow, endRow, pixels, [&](int thread, int begin, int end) {
    Rect& area = written[thread];
    for (const TriangleSetup& triangle : triangles) {
      ForEachPolygonSpan(triangle.outline, triangle.count, RowsOf(clip, begin, end), [&](int y, int x0, int x1) {
        float* depthRow = nullptr;
        if (depthTest) {
          depthRow = depth_.data() + static_cast<size_t>(y) * backBuffer_.width + x0;
          UniteRow(area, x0, y, x1 - x0);
        }
        shadeSpan(shading, triangle.spanStart(x0, y), x1 - x0, target->row(y) + x0, depthRow);
      });
    }
  });
  for (int thread = 0; thread < threads(); ++thread)
    if (written[thread].width > 0) UniteArea(depthDirty_, written[thread]);
}

}  // namespace brontavel
