// The software renderer: the back buffer, sprites, 3D sprites and images by number in one
// space 0..65535, 2D drawing blocks, and the 3D pass (3D sprites and textured triangles with
// depth buffer, fog, culling and a texture-coordinate transform).
//
// Colours are 0x00RRGGBB everywhere. Every operation clips to its target and ignores
// numbers that name nothing, so bad input draws nothing rather than failing.
// The result is bit-exact: the SIMD paths give the same bytes as their scalar twins.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/matrix.h"
#include "platform/object_space.h"
#include "platform/render_simd.h"
#include "platform/surface.h"

namespace brontavel {

// Display target, grab source and 3D pass target meaning the back buffer, not a sprite.
inline constexpr int kBackBuffer = -1;
// A drawText back colour that leaves the background of the glyph cells as it is.
inline constexpr uint32_t kNoBackColour = 0xFFFFFFFFu;
// What readPoint gives outside the drawing surface; never equal to a 24-bit colour.
inline constexpr uint32_t kInvalidColour = 0xFFFFFFFFu;
// Largest sprite or image side the renderer creates.
inline constexpr int kMaxObjectSide = 16384;
// Cells of the built-in font.
inline constexpr int kFontWidth = 8;
inline constexpr int kFontHeight = 16;

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// One column of showSpriteColumns: the columns from sourceX shown at (x, y).
struct SpriteColumn {
  int sourceX = 0;
  int x = 0;
  int y = 0;
};

struct ScreenPoint {
  float x = 0;
  float y = 0;
};

// A corner of a textured triangle: model-space position and texture coordinates, (0, 0)
// the texture's top-left and (1, 1) its bottom-right; outside 0..1 the texture repeats.
struct TexturedVertex {
  float x = 0, y = 0, z = 0;
  float u = 0, v = 0;
};

// Which screen-space winding the 3D pass drops. Other values behave as kCullNone.
inline constexpr int kCullNone = 1;
inline constexpr int kCullClockwise = 2;
inline constexpr int kCullCounterClockwise = 3;

// Applied to every texture coordinate of textured triangles:
// u' = a u + b v + offsetU, v' = c u + d v + offsetV.
struct TextureTransform {
  float a = 1, b = 0, c = 0, d = 1;
  float offsetU = 0, offsetV = 0;
};

// How much of its own colour a fragment at view depth viewZ keeps under linear fog to
// black from start to end: 255 at start and nearer, 0 at end and beyond.
uint32_t FogFactor(float viewZ, float start, float end);

struct RasterPoint;
struct AffineMap;
struct TextureView;
class RenderWorkers;

class Renderer final : public ObjectSpace {
 public:
  // A black back buffer of width x height, each side held to 1..kMaxObjectSide; the 3D
  // viewport covers the whole target.
  Renderer(int width, int height);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // ---- Back buffer ----
  Surface& backBuffer() { return backBuffer_; }
  const Surface& backBuffer() const { return backBuffer_; }
  // Fills the whole back buffer.
  void clear(uint32_t colour);

  // ---- Sprites ----
  // A black sprite of width x height under number, replacing any sprite of that number
  // (the transparent colour starts as black). Every sprite can texture 3D sprites and
  // triangles: the texture flag of the sprite makers states the caller's intent and
  // changes nothing.
  bool createSprite(int number, int width, int height, bool texture = false);
  // Decodes a picture file held in memory; an undecodable picture makes no sprite.
  bool createSpriteFromPicture(int number, const uint8_t* data, size_t size, bool texture = false);
  // A sprite holding a copy of the pixels.
  bool createSpriteFromSurface(int number, const Surface& pixels, bool texture = false);
  // A new sprite `to` with the pixels and transparent colour of sprite `from`.
  bool copySprite(int from, int to, bool texture = false);
  // Takes the area (x, y, width, height) of the grab source into sprite number. An existing
  // sprite is resized to the area and keeps its transparent colour; parts of the area
  // outside the source are black.
  bool grabSprite(int number, int x, int y, int width, int height, bool texture = false);
  // Where grabSprite reads: kBackBuffer (the default) or a sprite number.
  void setGrabSource(int source);
  void freeSprite(int number);
  bool isSprite(int number) const override;
  int spriteWidth(int number) const;   // 0 for no sprite
  int spriteHeight(int number) const;  // 0 for no sprite
  // Direct access to a sprite's pixels (movie frames, tests); null for no sprite. The pointer
  // stays valid until the sprite is freed or replaced.
  Surface* spriteSurface(int number);
  // The colour key of keyed displays, 3D sprites and triangles.
  void setSpriteTransparentColour(int sprite, uint8_t red, uint8_t green, uint8_t blue) override;
  void setSpriteKey(int sprite, uint32_t colour);
  uint32_t spriteKey(int sprite) const;
  // Limits the following displays of the sprite to this source rectangle (cut to the
  // sprite); unclipSprite shows the whole sprite again.
  void clipSprite(int number, int x, int y, int width, int height);
  void unclipSprite(int number);

  // Where showSprite and showSpriteKeyed draw: kBackBuffer (the default) or a sprite number.
  // A target that is freed later makes the displays draw nothing.
  void setDisplayTarget(int target);
  int displayTarget() const { return displayTarget_; }
  // Copies the sprite (or its clip rectangle) with its top-left at (x, y).
  void showSprite(int number, int x, int y);
  // The same, leaving out pixels of the sprite's transparent colour.
  void showSpriteKeyed(int number, int x, int y);
  // For each column in order the same as clipSprite(number, column.sourceX, sourceY, width,
  // height) and then showSprite (keyed: showSpriteKeyed) of number at (column.x, column.y),
  // with the sprite looked up once; the sprite's own clip rectangle is neither used nor
  // changed.
  void showSpriteColumns(int number, int sourceY, int width, int height,
                         const SpriteColumn* columns, size_t count, bool keyed);
  // Writes the sprite, or the back buffer for kBackBuffer, as an uncompressed BMP file.
  bool saveBmp(int number, const std::string& path) const;

  // ---- Images: decoded pictures used as sources of stretches ----
  bool createImageFromPicture(int number, const uint8_t* data, size_t size);
  bool createImageFromSurface(int number, const Surface& pixels);
  // Smooth resize to width x height.
  bool resizeImage(int number, int width, int height);
  void freeImage(int number);
  bool isImage(int number) const override;
  const Surface* imageSurface(int number) const;  // null for no image

  // ---- Drawing blocks: one surface, opened and closed once around many primitives ----
  // Opens a block on a sprite (or kBackBuffer) / on an image. A block still open is closed
  // first. Primitives outside a block draw nothing.
  bool beginDrawing(int sprite);
  bool beginDrawingOnImage(int image);
  void endDrawing();
  bool drawingOpen() const { return drawing_ != nullptr; }
  void plot(int x, int y, uint32_t colour);
  // The pixel at (x, y), or kInvalidColour outside the surface.
  uint32_t readPoint(int x, int y) const;
  // From (x0, y0) up to but not including (x1, y1).
  void drawLine(int x0, int y0, int x1, int y1, uint32_t colour);
  // A width x height box with its top-left at (x, y): filled, or its one-pixel outline.
  void drawBox(int x, int y, int width, int height, uint32_t colour, bool filled);
  // Filled disc: the pixels whose centres lie within radius of the point (centreX, centreY),
  // a pixel corner, so the disc spans 2 x radius pixels each way.
  void drawDisc(int centreX, int centreY, int radius, uint32_t colour);
  // Text in the built-in 8 x 16 font, top-left of the first cell at (x, y). Characters
  // outside 32..126 show as blanks. back = kNoBackColour leaves the cell background.
  void drawText(int x, int y, std::string_view text, uint32_t front, uint32_t back);
  // Stretch-copies the source rectangle to the destination with origin (x, y) and extents
  // (width, height), nearest pixel. A negative extent mirrors: the destination then runs
  // from the origin pixel backwards, covering x, x - 1, ... x + width + 1. The source may
  // be the drawing surface itself.
  void drawImageStretched(int image, Rect source, int x, int y, int width, int height);
  void drawSpriteStretched(int sprite, Rect source, int x, int y, int width, int height);
  void drawSurfaceStretched(const Surface& pixels, Rect source, int x, int y, int width,
                            int height);

  // ---- 3D sprites: a sprite seen as a textured quad ----
  // A 3D sprite under number showing sprite `sprite` (usually the same number), always
  // with that sprite's current pixels. Its size follows the sprite's until it is zoomed;
  // it starts unrotated. An existing 3D sprite of that number is replaced.
  bool createSprite3D(int number, int sprite);
  bool createSprite3D(int number) { return createSprite3D(number, number); }
  void freeSprite3D(int number);
  bool isSprite3D(int number) const override;
  // Shown size in pixels; leaves free corner placement.
  void zoomSprite3D(int number, int width, int height);
  // Turn about the quad's centre, clockwise on screen; add = true adds to the current angle.
  void rotateSprite3D(int number, float degrees, bool add);
  // Free placement: the sprite's top-left, top-right, bottom-right and bottom-left corners,
  // relative to the display position; drawn as two triangles. Zoom or rotation leave it.
  void placeSprite3DCorners(int number, const ScreenPoint corners[4]);
  // Draws at (x, y) with opacity 0..255, source alpha over the pass target, bilinear
  // filtered (unless switched off), texels of the sprite's transparent colour left out.
  // Only inside a 3D pass, clipped to its viewport, neither depth tested nor fogged; false
  // when nothing could be drawn.
  bool showSprite3D(int number, int x, int y, int opacity);

  // ---- The 3D pass ----
  // Opens the pass on kBackBuffer or a sprite; 3D sprites and triangles draw only inside.
  // Passes nest: a pass opened inside another draws on its own target, and closing it
  // goes back to the outer pass and its target.
  bool begin3D(int target = kBackBuffer);
  void end3D();
  bool in3D() const { return passOpen_; }
  // Switches the target of the open pass, as when an effect renders into a sprite inside
  // the frame's pass and then turns back to kBackBuffer.
  bool setPassTarget(int target);
  int passTarget() const { return passTarget_; }
  // Confines the pass to a rectangle of its target (cut to the target). It stays for every
  // later pass until changed; resetViewport goes back to the whole target.
  void setViewport(Rect viewport);
  void resetViewport();
  // The viewport as it applies to the current pass target.
  Rect viewport() const;
  // Fills the viewport of the pass target; also resets the depth buffer to 1.0 when the pass
  // draws on the back buffer and a depth buffer exists.
  void clearViewport(uint32_t colour);
  // Only the depth part of clearViewport, for a pass whose colour was just cleared.
  void clearDepth();
  // A depth buffer for the back buffer, used by every later pass on the back buffer.
  bool createDepthBuffer();
  void freeDepthBuffer();
  bool hasDepthBuffer() const { return !depth_.empty(); }
  // With a depth buffer and the test on, a fragment is drawn when its depth is <= the
  // stored one, and then stores its depth. On by default.
  void setDepthTest(bool enabled);
  void setWorldMatrix(const Matrix4& world);
  void setViewMatrix(const Matrix4& view);
  // Defaults to DefaultProjectionMatrix().
  void setProjectionMatrix(const Matrix4& projection);
  // kCullNone (the default), kCullClockwise or kCullCounterClockwise.
  void setCullMode(int mode);
  // Linear fog to black: full colour at view depth start, black at end and beyond.
  void setFog(bool enabled, float start, float end);
  void setTextureTransform(const TextureTransform& transform);
  // Bilinear (default) or nearest-texel sampling of 3D sprites and triangles.
  void setBilinearFiltering(bool enabled);
  // A list of triangles (three vertices each) textured with a sprite, through world, view
  // and projection, clipped to 1 <= view z (near plane) and the far plane, culled, depth
  // tested and fogged.
  void drawTriangles(int textureSprite, const TexturedVertex* vertices, size_t vertexCount);

  // Fast-forward: while on, every draw onto the back buffer (clear, displays, drawing-block
  // primitives, 3D sprites and triangles of a pass on it, viewport clears) does nothing,
  // while draws onto sprites and images go on as ever, since later frames may show them.
  // Return values stay as if drawn. Reading a point of the back buffer meanwhile is noted:
  // what an effect reads there shapes its state, so the run that skipped is not exact.
  void setScreenDrawsSkipped(bool skipped) { screenDrawsSkipped_ = skipped; }
  bool screenDrawsSkipped() const { return screenDrawsSkipped_; }
  bool screenReadWhileSkipped() const { return screenReadWhileSkipped_; }

  // Turns the SIMD paths off, so tests and benchmarks can hold them against the scalar ones.
  void setSimdEnabled(bool enabled) { simd_ = enabled ? BestSimd() : kSimdNone; }
  bool simdEnabled() const { return simd_ != kSimdNone; }
  // One of kSimdNone, kSimdSse2 and kSimdAvx2, held to what the processor has.
  void setSimdLevel(int level) { simd_ = std::min(level, BestSimd()); }

  // Threads drawing each large operation, the caller included: 1 draws on the caller alone,
  // 0 takes DefaultRenderThreads() for the back buffer's size. The frames are the same
  // whatever the count.
  void setThreads(int threads);
  int threads() const;

 private:
  struct Sprite {
    Surface pixels;
    uint32_t key = 0;
    bool clipped = false;
    Rect clip;
  };
  struct Sprite3D {
    int sprite = 0;
    bool zoomed = false;  // until zoomed, the size follows the sprite's
    int zoomWidth = 0;
    int zoomHeight = 0;
    float angle = 0;    // degrees
    bool freeCorners = false;
    ScreenPoint corners[4];
  };

  Sprite* findSprite(int number);
  const Sprite* findSprite(int number) const;
  bool skipsDrawOn(const Surface* target) const {
    return screenDrawsSkipped_ && target == &backBuffer_;
  }
  Surface* targetSurface(int target);
  Surface* passSurface();
  bool setSprite(int number, Surface pixels);
  void blit(int number, int x, int y, bool keyed);
  void copyArea(const Sprite& sprite, Surface& target, Rect area, int x, int y, bool keyed);
  void drawQuad(const Sprite& sprite, const RasterPoint quad[4], const RasterPoint texture[4],
                bool twoTriangles, int opacity);
  // The bilinear path of a quad whose map does not turn (u depends on x only, v on y only).
  struct SpanRows;  // rows the 3D sprite paths work in, kept between calls, one per thread
  void drawUnturned(const TextureView& view, const RasterPoint* points, int count, Rect clip,
                    const AffineMap& map, double shift, int opacity, Surface& target,
                    SpanRows& rows);

  Surface backBuffer_;
  std::vector<std::unique_ptr<Sprite>> sprites_;
  std::vector<std::unique_ptr<Sprite3D>> sprites3D_;
  std::vector<std::unique_ptr<Surface>> images_;
  int displayTarget_ = kBackBuffer;
  int grabSource_ = kBackBuffer;

  Surface* drawing_ = nullptr;

  bool passOpen_ = false;
  int passTarget_ = kBackBuffer;
  std::vector<int> outerPassTargets_;  // of the passes this one is nested in
  bool viewportSet_ = false;
  Rect viewport_;
  std::vector<float> depth_;
  Rect depthDirty_;  // holds every depth written since the last clear; width 0 when none
  bool depthTest_ = true;
  Matrix4 world_, view_, projection_ = DefaultProjectionMatrix();
  int cullMode_ = kCullNone;
  bool fog_ = false;
  float fogStart_ = 0, fogEnd_ = 0;
  TextureTransform textureTransform_;
  bool bilinear_ = true;
  int simd_ = BestSimd();
  bool screenDrawsSkipped_ = false;
  mutable bool screenReadWhileSkipped_ = false;
  std::vector<SpanRows> spanRows_;
  std::unique_ptr<RenderWorkers> workers_;
  // Calls band(thread, begin, end) over chunks of the rows first .. last - 1, in parallel
  // when the operation covers enough pixels to pay for it.
  template <typename Band>
  void inBands(int first, int last, int64_t pixels, Band band);
};

}  // namespace brontavel
