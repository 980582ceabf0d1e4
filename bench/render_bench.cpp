// The renderer's hot paths on a 640 x 480 target, each blit and blend beside a twin doing the
// same work with pixman, the reference our blitters are measured against.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/render.h"
#include "support/cube_mesh.h"

namespace brontavel {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Sprite pixels of this value are holes; PixmanCopy turns them into alpha 0 when asked to.
constexpr uint32_t kKey = 0xFF00FF;

// Each channel wraps at 256. Inside a 256 x 256 sprite the result is never kKey: green 0 needs y =
// 0, blue 255 then needs x = 255, and red is 249 there.
uint32_t patternPixel(int x, int y) {
  return (static_cast<uint32_t>(x * 7 + y) & 255) << 16 | (static_cast<uint32_t>(y * 3) & 255) << 8 |
         (static_cast<uint32_t>(x ^ y) & 255);
}

// A 256 x 256 picture with a keyed disc-shaped hole every 32 pixels.
void fillSprite(Surface& s, bool withKey) {
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      // Offsets from the middle of the 32-pixel cell, -16 to 15. The hole has radius 10 with its
      // edge left out: (16, 16) is keyed, while (26, 16) gives 100 and keeps its pattern.
      const int dx = x % 32 - 16, dy = y % 32 - 16;
      s.row(y)[x] = withKey && dx * dx + dy * dy < 100 ? kKey : patternPixel(x, y);
    }
}

// The shifted pattern with flipped bits differs from the sprite's, so a blit over it changes the
// pixels.
void fillBackground(Surface& s) {
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) s.row(y)[x] = patternPixel(x + 3, y * 2) ^ 0x55AA55;
}

// A pixman image over the pixels of a surface; alpha 255 everywhere, or 0 where keyed.
struct PixmanCopy {
  // The pixman image points into this vector instead of owning pixels, so the vector must not be
  // resized while the image lives. The destructor drops the image before the vector goes.
  std::vector<uint32_t> pixels;
  pixman_image_t* image = nullptr;
  PixmanCopy(const Surface& s, pixman_format_code_t format, bool keyToAlpha) : pixels(s.pixels) {
    // Pixman expects premultiplied colour, so a hole has to be 0 in all four channels, not just in
    // alpha; otherwise OVER would add its magenta to the target.
    for (uint32_t& p : pixels) p = keyToAlpha && p == kKey ? 0 : (p | 0xFF000000u);
    // The last argument is the stride in bytes, four per pixel with no padding between rows.
    image = pixman_image_create_bits(format, s.width, s.height, pixels.data(), s.width * 4);
  }
  ~PixmanCopy() { pixman_image_unref(image); }
};

void BM_Clear(benchmark::State& state) {
  Renderer r(kWidth, kHeight);
  uint32_t colour = 0;
  for (auto _ : state) {
    // The colour changes each round, so every clear writes values other than those already there.
    r.clear(colour++);
    benchmark::DoNotOptimize(r.backBuffer().pixels.data());
  }
}
BENCHMARK(BM_Clear);

// Shared by the renderer benchmarks and their pixman twins, so both start from the same pixels.
// The sprite has to exist before its surface is filled. The key is set in either case; without
// holes no pixel matches it.
void setUpBlit(Renderer& r, bool withKey) {
  fillBackground(r.backBuffer());
  r.createSprite(1, 256, 256);
  fillSprite(*r.spriteSurface(1), withKey);
  r.setSpriteKey(1, kKey);
}

void BM_BlitOpaque(benchmark::State& state) {
  Renderer r(kWidth, kHeight);
  setUpBlit(r, false);
  for (auto _ : state) {
    r.showSprite(1, 100, 100);
    benchmark::DoNotOptimize(r.backBuffer().pixels.data());
  }
}
BENCHMARK(BM_BlitOpaque);

void BM_BlitOpaque_Pixman(benchmark::State& state) {
  Renderer r(kWidth, kHeight);
  setUpBlit(r, false);
  PixmanCopy source(*r.spriteSurface(1), PIXMAN_x8r8g8b8, false);
  // The target is a copy of the back buffer taken after the set-up, so pixman works on the same
  // background without touching the renderer.
  PixmanCopy target(r.backBuffer(), PIXMAN_x8r8g8b8, false);
  for (auto _ : state) {
    // SRC copies without reading the target. The rectangle runs from 100 to 356 both ways and
    // stays inside 640 x 480, so clipping plays no part.
    pixman_image_composite32(PIXMAN_OP_SRC, source.image, nullptr, target.image, 0, 0, 0, 0, 100,
                             100, 256, 256);
    benchmark::DoNotOptimize(target.pixels.data());
  }
}
BENCHMARK(BM_BlitOpaque_Pixman);

void BM_BlitKeyed(benchmark::State& state) {
  Renderer r(kWidth, kHeight);
  setUpBlit(r, true);
  for (auto _ : state) {
    r.showSpriteKeyed(1, 100, 100);
    benchmark::DoNotOptimize(r.backBuffer().pixels.data());
  }
}
BENCHMARK(BM_BlitKeyed);

void BM_BlitKeyed_Pixman(benchmark::State& state) {
  Renderer r(kWidth, kHeight);
  setUpBlit(r, true);
  PixmanCopy source(*r.spriteSurface(1), PIXMAN_a8r8g8b8, true);
  PixmanCopy target(r.backBuffer(), PIXMAN_x8r8g8b8, false);
  for (auto _ : state) {
    // OVER with alpha 0 keeps the target and with alpha 255 replaces it, which gives the same
    // picture as a keyed blit.
    pixman_image_composite32(PIXMAN_OP_OVER, source.image, nullptr, target.image, 0, 0, 0, 0, 100,
                             100, 256, 256);
    benchmark::DoNotOptimize(target.pixels.data());
  }
}
BENCHMARK(BM_BlitKeyed_Pixman);

// Draws a w x h sprite zoomed to zw x zh, turned by degrees about its centre at (x, y).
struct Sprite3DScene {
  // In the pixman version x and y are the top left corner of the zoomed quad before it is turned;
  // the centre is half the zoomed size further on. Opacity runs from 0 to 255.
  int spriteSize, x, y, zoomWidth, zoomHeight, opacity;
  double degrees;
};

constexpr Sprite3DScene kFade{64, 0, 0, kWidth, kHeight, 128, 0};
// The centre falls on 128 + 192 = 320 and 48 + 192 = 240, the middle of the screen.
constexpr Sprite3DScene kRotated{256, 128, 48, 384, 384, 200, 30};
// A picture stretched over the whole screen, as the mask and the copper band are drawn.
constexpr Sprite3DScene kZoomed{256, 0, 0, kWidth, kHeight, 255, 0};

void runSprite3D(benchmark::State& state, const Sprite3DScene& scene, bool picture) {
  Renderer r(kWidth, kHeight);
  fillBackground(r.backBuffer());
  r.createSprite(1, scene.spriteSize, scene.spriteSize, true);
  // Without a picture the sprite keeps the pixels createSprite left in it; the pixman twin does
  // the same.
  if (picture) fillSprite(*r.spriteSurface(1), true);
  r.setSpriteKey(1, kKey);
  r.createSprite3D(1);
  r.zoomSprite3D(1, scene.zoomWidth, scene.zoomHeight);
  r.rotateSprite3D(1, static_cast<float>(scene.degrees), false);
  // The 3D pass is opened once outside the loop, so its start and end are not part of the time per
  // sprite.
  r.begin3D();
  for (auto _ : state) {
    r.showSprite3D(1, scene.x, scene.y, scene.opacity);
    benchmark::DoNotOptimize(r.backBuffer().pixels.data());
  }
  r.end3D();
}

// The same scene through pixman: a bilinear transform from the target back to the sprite,
// a solid mask of the opacity, composited over the turned quad's bounding box.
void runSprite3DPixman(benchmark::State& state, const Sprite3DScene& scene, bool picture) {
  Renderer r(kWidth, kHeight);
  fillBackground(r.backBuffer());
  r.createSprite(1, scene.spriteSize, scene.spriteSize, true);
  if (picture) fillSprite(*r.spriteSurface(1), true);
  PixmanCopy source(*r.spriteSurface(1), PIXMAN_a8r8g8b8, true);
  PixmanCopy target(r.backBuffer(), PIXMAN_x8r8g8b8, false);
  const double radians = scene.degrees * M_PI / 180.0, c = std::cos(radians), s = std::sin(radians);
  const double scaleX = static_cast<double>(scene.spriteSize) / scene.zoomWidth;
  const double scaleY = static_cast<double>(scene.spriteSize) / scene.zoomHeight;
  const double cx = scene.x + scene.zoomWidth / 2.0, cy = scene.y + scene.zoomHeight / 2.0;
  pixman_transform_t transform;
  // Maps a target pixel back to a sprite pixel: take off the centre, undo the turn, add half the
  // zoomed size, then scale. For kRotated the target centre (320, 240) becomes (192, 192) in the
  // zoomed quad, and times 256 / 384 that is (128, 128), the middle of the sprite.
  const double m[3][3] = {
      {c * scaleX, s * scaleX, (-c * cx - s * cy + scene.zoomWidth / 2.0) * scaleX},
      {-s * scaleY, c * scaleY, (s * cx - c * cy + scene.zoomHeight / 2.0) * scaleY},
      {0, 0, 1}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) transform.matrix[i][j] = pixman_double_to_fixed(m[i][j]);
  pixman_image_set_transform(source.image, &transform);
  pixman_image_set_filter(source.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  // Times 257 stretches 8 bits to 16 exactly: 255 becomes 65535 and 128 becomes 32896.
  const uint16_t alpha = static_cast<uint16_t>(scene.opacity * 257);
  const pixman_color_t maskColour{alpha, alpha, alpha, alpha};
  pixman_image_t* mask = pixman_image_create_solid_fill(&maskColour);
  // The bounding box of the turned quad.
  const double halfWidth = (std::fabs(c) * scene.zoomWidth + std::fabs(s) * scene.zoomHeight) / 2;
  const double halfHeight = (std::fabs(s) * scene.zoomWidth + std::fabs(c) * scene.zoomHeight) / 2;
  // Rounded outwards and cut to the screen. For kRotated both half sizes are about 262.3, so x
  // runs from 57 to 583, while y would run from -23 to 503 and is cut to 0 and 480.
  const int x0 = std::max(0, static_cast<int>(std::floor(cx - halfWidth)));
  const int y0 = std::max(0, static_cast<int>(std::floor(cy - halfHeight)));
  const int x1 = std::min(kWidth, static_cast<int>(std::ceil(cx + halfWidth)));
  const int y1 = std::min(kHeight, static_cast<int>(std::ceil(cy + halfHeight)));
  for (auto _ : state) {
    // The source origin equals the target origin, so the transform receives true screen
    // coordinates even when the box is cut. Box pixels outside the turned quad fall outside the
    // sprite, which pixman reads as transparent by default.
    pixman_image_composite32(PIXMAN_OP_OVER, source.image, mask, target.image, x0, y0, 0, 0, x0,
                             y0, x1 - x0, y1 - y0);
    benchmark::DoNotOptimize(target.pixels.data());
  }
  pixman_image_unref(mask);
}

void BM_FadeOverlay(benchmark::State& state) { runSprite3D(state, kFade, false); }
BENCHMARK(BM_FadeOverlay);
void BM_FadeOverlay_Pixman(benchmark::State& state) { runSprite3DPixman(state, kFade, false); }
BENCHMARK(BM_FadeOverlay_Pixman);
void BM_Sprite3DRotated(benchmark::State& state) { runSprite3D(state, kRotated, true); }
BENCHMARK(BM_Sprite3DRotated);
void BM_Sprite3DRotated_Pixman(benchmark::State& state) { runSprite3DPixman(state, kRotated, true); }
BENCHMARK(BM_Sprite3DRotated_Pixman);

void BM_Sprite3DZoomed(benchmark::State& state) { runSprite3D(state, kZoomed, true); }
BENCHMARK(BM_Sprite3DZoomed);
void BM_Sprite3DZoomed_Pixman(benchmark::State& state) { runSprite3DPixman(state, kZoomed, true); }
BENCHMARK(BM_Sprite3DZoomed_Pixman);

void BM_Plot1000(benchmark::State& state) {
  Renderer r(kWidth, kHeight);
  std::vector<int> positions(2000);
  uint32_t seed = 1;
  // The shift is done on an unsigned value and leaves 0 to 65535, so the remainders taken below
  // are never negative and each point lies on the screen.
  for (int& p : positions) p = static_cast<int>((seed = seed * 1664525u + 1013904223u) >> 16);
  for (auto _ : state) {
    // Opening and closing the drawing is inside the loop, so its cost is spread over the 1000
    // points.
    r.beginDrawing(kBackBuffer);
    for (int i = 0; i < 1000; ++i)
      r.plot(positions[2 * i] % kWidth, positions[2 * i + 1] % kHeight, 0xFFFFFF);
    r.endDrawing();
    benchmark::DoNotOptimize(r.backBuffer().pixels.data());
  }
}
BENCHMARK(BM_Plot1000);

void BM_TexturedCube(benchmark::State& state) {
  Renderer r(kWidth, kHeight);
  r.createDepthBuffer();
  r.createSprite(1, 256, 256, true);
  fillSprite(*r.spriteSurface(1), false);
  const std::vector<TexturedVertex> mesh = test::CubeMesh();
  // Close enough to cover about half of the screen (the count is reported).
  r.setWorldMatrix(MultiplyMatrices(MultiplyMatrices(RotationYMatrix(0.6f), RotationXMatrix(0.4f)),
                                    TranslationMatrix(0, 0, 4.6f)));
  r.begin3D();
  for (auto _ : state) {
    // Each round starts from a viewport cleared to 0, which the count after the loop relies on.
    r.clearViewport(0);
    r.drawTriangles(1, mesh.data(), mesh.size());
    benchmark::DoNotOptimize(r.backBuffer().pixels.data());
  }
  r.end3D();
  // Counts the pixels of the last frame that are not 0. A texel that is itself 0, such as the
  // pattern's (0, 0), is taken for background, so the figure can fall slightly short.
  int covered = 0;
  for (uint32_t p : r.backBuffer().pixels) covered += p != 0;
  state.counters["covered_pixels"] = covered;
}
BENCHMARK(BM_TexturedCube);

}  // namespace
}  // namespace brontavel

BENCHMARK_MAIN();
