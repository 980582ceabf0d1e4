// Composed scenes of the renderer held against golden pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/render.h"
#include "support/cube_mesh.h"
#include "support/golden.h"

namespace brontavel {
namespace {

// Draws whole scenes on a fresh 160 x 120 Renderer and compares the back buffer with a golden
// picture found by name. Flat drawing is bracketed by beginDrawing and endDrawing; sprites are
// keyed and sized before begin3D, and the comparison waits until end3D. The fade and badge scenes
// share drawPattern as their background, while the cube scene clears to its own colour.
constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr uint32_t kMagenta = 0xFF00FF;

// Colour bars, a checker board, a disc, lines and text.
void drawPattern(Renderer& r) {
  const uint32_t bars[] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF, 0x202020};
  ASSERT_TRUE(r.beginDrawing(kBackBuffer));
  for (int i = 0; i < 8; ++i) r.drawBox(i * 20, 0, 20, 60, bars[i], true);
  // The sum of the cell's column and row picks the shade: (0, 60) gives 6, even and dark; (10, 60)
  // gives 7, odd and light.
  for (int y = 60; y < kHeight; y += 10)
    for (int x = 0; x < kWidth; x += 10)
      r.drawBox(x, y, 10, 10, ((x + y) / 10) % 2 ? 0x808080 : 0x303030, true);
  r.drawDisc(120, 90, 20, 0xFF8000);
  r.drawBox(10, 70, 60, 30, 0xFFFFFF, false);
  r.drawLine(0, 119, 159, 60, 0x00FF80);
  r.drawText(4, 40, "Brontavel 0123", 0x000000, 0xFFFFFF);
  r.endDrawing();
}

class FadeOverlay : public testing::TestWithParam<int> {};

TEST_P(FadeOverlay, DarkensThePatternByItsLevel) {
  const int level = GetParam();
  Renderer r(kWidth, kHeight);
  drawPattern(r);
  ASSERT_TRUE(r.createSprite(1, 64, 64, true));
  r.setSpriteTransparentColour(1, 255, 0, 255);
  ASSERT_TRUE(r.createSprite3D(1));
  // Stretched from 64 x 64 to 160 x 120 and shown at (0, 0), the sprite covers the whole pattern.
  r.zoomSprite3D(1, kWidth, kHeight);
  ASSERT_TRUE(r.begin3D());
  r.showSprite3D(1, 0, 0, level);
  r.end3D();
  ExpectMatchesGolden(r.backBuffer(), "render-fade-" + std::to_string(level));
}

INSTANTIATE_TEST_SUITE_P(Levels, FadeOverlay, testing::Values(0, 128, 255));

// A keyed picture: magenta around a ring, a box and a letter.
void makeBadge(Renderer& r, int number) {
  ASSERT_TRUE(r.createSprite(number, 32, 32, true));
  r.setSpriteKey(number, kMagenta);
  ASSERT_TRUE(r.beginDrawing(number));
  r.drawBox(0, 0, 32, 32, kMagenta, true);
  r.drawDisc(16, 16, 15, 0x2040FF);
  // Painting the key colour over the middle of the larger disc leaves a ring; the box must come
  // after, or this disc would cut through it.
  r.drawDisc(16, 16, 9, kMagenta);
  r.drawBox(12, 4, 8, 24, 0xFFE000, true);
  r.drawText(12, 8, "B", 0x000000, kMagenta);
  r.endDrawing();
}

TEST(Sprite3DScene, TurnedZoomedKeyedSprite) {
  Renderer r(kWidth, kHeight);
  drawPattern(r);
  makeBadge(r, 5);
  ASSERT_TRUE(r.createSprite3D(5));
  r.zoomSprite3D(5, 90, 70);
  r.rotateSprite3D(5, 30, false);
  ASSERT_TRUE(r.begin3D());
  r.showSprite3D(5, 30, 20, 200);
  r.end3D();
  ExpectMatchesGolden(r.backBuffer(), "render-sprite3d");
}

TEST(TrianglesScene, SpinningCubeWithDepthBufferAndFog) {
  Renderer r(kWidth, kHeight);
  ASSERT_TRUE(r.createDepthBuffer());
  ASSERT_TRUE(r.createSprite(2, 64, 64, true));
  ASSERT_TRUE(r.beginDrawing(2));
  for (int y = 0; y < 64; y += 16)
    for (int x = 0; x < 64; x += 16) r.drawBox(x, y, 16, 16, ((x + y) / 16) % 2 ? 0xF0F0F0 : 0xC02020, true);
  r.drawText(20, 24, "3D", 0x000000, 0xFFFF00);
  r.endDrawing();
  r.setFog(true, 3.0f, 7.5f);
  // Applied left to right, the product turns the cube about its own centre and then moves it to z
  // 4.5; with the translation first, the turns would swing it around the origin.
  r.setWorldMatrix(MultiplyMatrices(
      MultiplyMatrices(MultiplyMatrices(RotationZMatrix(0.3f), RotationYMatrix(0.7f)), RotationXMatrix(0.5f)),
      TranslationMatrix(0, 0, 4.5f)));
  ASSERT_TRUE(r.begin3D());
  r.clearViewport(0x101830);
  const std::vector<TexturedVertex> mesh = test::CubeMesh();
  r.drawTriangles(2, mesh.data(), mesh.size());
  r.end3D();
  ExpectMatchesGolden(r.backBuffer(), "render-cube");
}

}  // namespace
}  // namespace brontavel
