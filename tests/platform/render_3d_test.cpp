// 3D sprites and the textured triangles of the 3D pass.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/render.h"

namespace brontavel {
namespace {

// Checks the 3D pass, where sprites are zoomed, turned, blended and used as textures, by comparing
// pixels on small targets. A sprite must exist before createSprite3D makes it showable, and
// showSprite3D works only between begin3D and end3D. Triangles name a plain sprite as their
// texture and go through a fixed projection, culling, an optional depth test and fog. Viewport,
// cull mode, fog and filtering are renderer state, so tests build a fresh renderer for each setup.
// Sizes, depths and opacities are chosen so that expected colours can be worked out by hand.
constexpr uint32_t kBackground = 0x204060;
constexpr uint32_t kKey = 0xFF00FF;

// Distinct while x stays below 255, and never black, which matters because black is the default
// colour key and showSprite3D would leave it out.
uint32_t patternPixel(int x, int y) { return 0x800000u + (static_cast<uint32_t>(y) << 8) + x + 1; }

void makePatternSprite(Renderer& r, int number, int width, int height) {
  ASSERT_TRUE(r.createSprite(number, width, height, true));
  Surface& s = *r.spriteSurface(number);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) s.row(y)[x] = patternPixel(x, y);
}

void fillSprite(Renderer& r, int number, int width, int height, uint32_t colour) {
  ASSERT_TRUE(r.createSprite(number, width, height, true));
  for (uint32_t& p : r.spriteSurface(number)->pixels) p = colour;
}

int countDiffering(const Surface& s, uint32_t colour) {
  int n = 0;
  for (uint32_t p : s.pixels) n += p != colour;
  return n;
}

TEST(Sprite3D, OpacityZeroLeavesTheTargetAndFullOpacityReplacesIt) {
  Renderer r(8, 8);
  r.clear(kBackground);
  makePatternSprite(r, 1, 4, 4);
  ASSERT_TRUE(r.createSprite3D(1));
  ASSERT_TRUE(r.begin3D());
  EXPECT_TRUE(r.showSprite3D(1, 2, 2, 0));
  EXPECT_EQ(countDiffering(r.backBuffer(), kBackground), 0);
  // At the sprite's own size pixel centres fall on texel centres, so filtering must return the
  // texels unmixed: target (2, 2) is exactly patternPixel(0, 0).
  r.showSprite3D(1, 2, 2, 255);
  r.end3D();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool covered = x >= 2 && x < 6 && y >= 2 && y < 6;
      EXPECT_EQ(r.backBuffer().row(y)[x], covered ? patternPixel(x - 2, y - 2) : kBackground)
          << "at " << x << ", " << y;
    }
}

TEST(Sprite3D, HalfOpacityMixesAndShowsOnlyInsideAPass) {
  Renderer r(4, 4);
  r.clear(0x000000);
  fillSprite(r, 1, 4, 4, 0xFFFFFF);
  ASSERT_TRUE(r.createSprite3D(1));
  EXPECT_FALSE(r.showSprite3D(1, 0, 0, 255)) << "no pass open";
  EXPECT_EQ(countDiffering(r.backBuffer(), 0), 0);
  ASSERT_TRUE(r.begin3D());
  r.showSprite3D(1, 0, 0, 128);
  r.end3D();
  // White at opacity 128 over black gives 255 * 128 / 255 = 128, or 0x80, in each channel.
  EXPECT_EQ(r.backBuffer().row(1)[1], 0x808080u);
}

TEST(Sprite3D, OneColourSpriteBlendsAsTheFilteredPathDoes) {
  // A one-colour sprite takes the solid fill; the same sprite with one keyed texel in a
  // corner takes the filtered path. Away from that corner both must give the same bytes.
  Surface results[2];
  for (int variant = 0; variant < 2; ++variant) {
    Renderer r(64, 48);
    // Varied colours, so the blend is compared over many backgrounds. The product wraps in
    // unsigned arithmetic, which is well defined, and comes out the same for both variants.
    for (int i = 0; i < 64 * 48; ++i) r.backBuffer().pixels[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    fillSprite(r, 1, 8, 8, 0x3366CC);
    r.setSpriteKey(1, kKey);
    if (variant == 1) r.spriteSurface(1)->row(7)[7] = kKey;
    ASSERT_TRUE(r.createSprite3D(1));
    r.zoomSprite3D(1, 64, 48);
    ASSERT_TRUE(r.begin3D());
    r.showSprite3D(1, 0, 0, 100);
    r.end3D();
    results[variant] = r.backBuffer();
  }
  // The zoom makes a texel 8 x 6 pixels. Filtering lets texel (7, 7) reach back only to the centre
  // of texel 6, x = 52 and y = 39, so stopping at 48 and 36 keeps clear of it.
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 48; ++x)
      ASSERT_EQ(results[0].row(y)[x], results[1].row(y)[x]) << "at " << x << ", " << y;
  EXPECT_NE(results[0].row(47)[63], results[1].row(47)[63]) << "the keyed corner differs";
}

TEST(Sprite3D, KeyedTexelsAreNeverDrawn) {
  // Keyed left half, zoomed up with filtering: the pixels whose taps all lie in the keyed
  // half keep the background, and no key colour bleeds into the rest.
  Renderer r(16, 8);
  r.clear(kBackground);
  ASSERT_TRUE(r.createSprite(1, 4, 2, true));
  Surface& s = *r.spriteSurface(1);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) s.row(y)[x] = x < 2 ? kKey : 0x00FF00;
  r.setSpriteKey(1, kKey);
  ASSERT_TRUE(r.createSprite3D(1));
  r.zoomSprite3D(1, 16, 8);
  ASSERT_TRUE(r.begin3D());
  r.showSprite3D(1, 0, 0, 255);
  r.end3D();
  for (int y = 0; y < 8; ++y) {
    // Texels are 4 pixels wide. Pixel 5 samples at 5.5 / 4 - 0.5 = 0.875, between keyed texels 0
    // and 1; pixel 6 samples at 1.125 and already touches green texel 2.
    for (int x = 0; x < 6; ++x) EXPECT_EQ(r.backBuffer().row(y)[x], kBackground) << x << "," << y;
    for (int x = 0; x < 16; ++x) {
      const uint32_t p = r.backBuffer().row(y)[x];
      // The green has no red or blue, so mixing it in can only lower those channels. A value above
      // the background's would have to come from the key colour.
      EXPECT_LE(p >> 16, kBackground >> 16) << "no magenta red at " << x << "," << y;
      EXPECT_LE(p & 0xFF, kBackground & 0xFF) << "no magenta blue at " << x << "," << y;
    }
    // Column 15 samples at 3.375, past the last texel's centre, so its neighbour must not be taken
    // from keyed texel 0 by wrapping round.
    EXPECT_EQ(r.backBuffer().row(y)[15], 0x00FF00u);
  }
}

struct ZoomCase {
  int width, height;
};

class Sprite3DZoom : public testing::TestWithParam<ZoomCase> {};

TEST_P(Sprite3DZoom, CoversExactlyTheZoomedRectangle) {
  const ZoomCase c = GetParam();
  Renderer r(24, 24);
  r.clear(kBackground);
  fillSprite(r, 1, 4, 4, 0xFFFFFF);
  ASSERT_TRUE(r.createSprite3D(1));
  r.zoomSprite3D(1, c.width, c.height);
  ASSERT_TRUE(r.begin3D());
  r.showSprite3D(1, 3, 2, 255);
  r.end3D();
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      const bool covered = x >= 3 && x < 3 + c.width && y >= 2 && y < 2 + c.height;
      EXPECT_EQ(r.backBuffer().row(y)[x], covered ? 0xFFFFFFu : kBackground) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(OddSizes, Sprite3DZoom,
                         testing::Values(ZoomCase{7, 5}, ZoomCase{1, 1}, ZoomCase{3, 9},
                                         ZoomCase{17, 1}, ZoomCase{0, 5}));

TEST(Sprite3D, QuarterTurnMovesEveryTexelClockwise) {
  Renderer r(24, 24);
  r.clear(kBackground);
  makePatternSprite(r, 1, 4, 2);
  ASSERT_TRUE(r.createSprite3D(1));
  r.rotateSprite3D(1, 45, false);
  // The last argument makes this angle add to the one before: 45 + 45 gives the quarter turn.
  r.rotateSprite3D(1, 45, true);
  ASSERT_TRUE(r.begin3D());
  r.showSprite3D(1, 10, 10, 255);  // centre (12, 11)
  r.end3D();
  // The 4 x 2 sprite keeps its centre and becomes 2 x 4, over columns 11 to 12 and rows 9 to 12.
  // Its top row runs down column 12, so texel (3, 0) lands at column 12, row 12.
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(r.backBuffer().row(9 + i)[12 - j], patternPixel(i, j)) << "texel " << i << "," << j;
  EXPECT_EQ(countDiffering(r.backBuffer(), kBackground), 8);
}

TEST(Sprite3D, ShowsLaterChangesOfItsSprite) {
  Renderer r(4, 4);
  fillSprite(r, 1, 2, 2, 0x111111);
  ASSERT_TRUE(r.createSprite3D(1));
  ASSERT_TRUE(r.beginDrawing(1));
  // Plotted after createSprite3D, so the 3D sprite must not keep a picture of the pixels from its
  // creation.
  r.plot(1, 1, 0xABCDEF);
  r.endDrawing();
  ASSERT_TRUE(r.begin3D());
  r.showSprite3D(1, 0, 0, 255);
  EXPECT_EQ(r.backBuffer().row(1)[1], 0xABCDEFu);

  // A grab that resizes the sprite shows at the new size until the 3D sprite is zoomed.
  r.setGrabSource(kBackBuffer);
  // The back buffer holds the 2 x 2 sprite on black, so the grabbed 3 x 3 picture has black in its
  // last row and column.
  ASSERT_TRUE(r.grabSprite(1, 0, 0, 3, 3));
  r.clear(kBackground);
  r.showSprite3D(1, 1, 1, 255);
  r.end3D();
  EXPECT_EQ(r.backBuffer().row(1)[1], 0x111111u);
  EXPECT_EQ(r.backBuffer().row(2)[2], 0xABCDEFu);
  EXPECT_EQ(r.backBuffer().row(3)[3], kBackground) << "black, the default colour key";
}

TEST(Sprite3D, FreeCornersDrawTheSpriteOnTheirQuad) {
  Renderer r(10, 10);
  r.clear(kBackground);
  fillSprite(r, 1, 2, 2, 0xFFFFFF);
  ASSERT_TRUE(r.createSprite3D(1));
  // Clockwise from the top left, and relative to the position given to showSprite3D: shown at (2,
  // 3), the quad covers columns 2 to 7 and rows 3 to 6.
  const ScreenPoint corners[4] = {{0, 0}, {6, 0}, {6, 4}, {0, 4}};
  r.placeSprite3DCorners(1, corners);
  ASSERT_TRUE(r.begin3D());
  r.showSprite3D(1, 2, 3, 128);
  r.end3D();
  // Half opacity shows any pixel drawn twice where the two triangles meet.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool covered = x >= 2 && x < 8 && y >= 3 && y < 7;
      // Red goes from 32 to 32 + 223 * 128 / 255 = 144, or 0x90. A pixel blended twice would come
      // out near 200.
      EXPECT_EQ(r.backBuffer().row(y)[x], covered ? 0x90A0B0u : kBackground) << x << "," << y;
    }
}

TEST(Pass, NestedPassDrawsIntoASpriteAndReturnsToTheOuterOne) {
  Renderer r(4, 4);
  fillSprite(r, 1, 2, 2, 0xFFFFFF);
  ASSERT_TRUE(r.createSprite3D(1));
  ASSERT_TRUE(r.createSprite(2, 4, 4, true));
  ASSERT_TRUE(r.begin3D(kBackBuffer));
  ASSERT_TRUE(r.begin3D(2));
  r.showSprite3D(1, 2, 2, 255);
  ASSERT_TRUE(r.setPassTarget(kBackBuffer));
  r.showSprite3D(1, 0, 0, 255);
  // Points the inner pass at sprite 2 again, so that end3D has to restore the outer target. Left
  // at kBackBuffer, the passTarget check below would prove nothing.
  ASSERT_TRUE(r.setPassTarget(2));
  r.end3D();
  EXPECT_TRUE(r.in3D()) << "the outer pass stays open";
  EXPECT_EQ(r.passTarget(), kBackBuffer);
  r.showSprite3D(1, 0, 2, 255);
  r.end3D();
  EXPECT_FALSE(r.in3D());
  EXPECT_FALSE(r.setPassTarget(2));
  EXPECT_EQ(r.spriteSurface(2)->row(3)[3], 0xFFFFFFu);
  EXPECT_EQ(r.spriteSurface(2)->row(0)[0], 0u);
  EXPECT_EQ(r.backBuffer().row(0)[0], 0xFFFFFFu);
  EXPECT_EQ(r.backBuffer().row(3)[0], 0xFFFFFFu);
  EXPECT_EQ(r.backBuffer().row(3)[3], 0u);
}

TEST(Pass, FarAwayAndBrokenGeometryDrawsNothing) {
  Renderer r(8, 8);
  r.clear(kBackground);
  makePatternSprite(r, 1, 4, 4);
  ASSERT_TRUE(r.createSprite3D(1));
  ASSERT_TRUE(r.begin3D());
  r.zoomSprite3D(1, 2147483647, 2147483647);
  r.rotateSprite3D(1, 1e30f, false);
  r.showSprite3D(1, -2147483647, 2147483647, 255);
  const float nan = std::nanf(""), huge = 1e30f;
  const ScreenPoint broken[4] = {{nan, 0}, {huge, -huge}, {0, nan}, {-huge, huge}};
  r.placeSprite3DCorners(1, broken);
  r.showSprite3D(1, 0, 0, 255);
  // Both triangles carry a NaN, the first in a position and the second in a texture coordinate.
  // Comparisons with NaN are false, so a rejection written as x < 0 lets it through.
  const TexturedVertex triangles[6] = {{nan, 0, 2, 0, 0}, {1, 1, 2, 1, 0}, {0, 1, 2, 0, 1},
                                       {huge, huge, 2, huge, 0}, {-huge, 0, 2, 0, nan}, {0, -huge, huge, 0, 0}};
  r.drawTriangles(1, triangles, 6);
  r.end3D();
  EXPECT_EQ(countDiffering(r.backBuffer(), kBackground), 0);
}

TEST(Pass, ViewportClipsEverythingDrawnInThePass) {
  Renderer r(8, 8);
  r.clear(kBackground);
  fillSprite(r, 1, 8, 8, 0xFFFFFF);
  ASSERT_TRUE(r.createSprite3D(1));
  r.setViewport({2, 3, 4, 100});
  ASSERT_TRUE(r.begin3D());
  EXPECT_EQ(r.viewport().height, 5);
  r.showSprite3D(1, 0, 0, 255);
  r.end3D();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 3;
      EXPECT_EQ(r.backBuffer().row(y)[x], inside ? 0xFFFFFFu : kBackground) << x << "," << y;
    }
}

// A square facing the camera at depth z whose corners land exactly on the viewport's
// corners under the fixed 45-degree projection.
std::vector<TexturedVertex> screenFillingSquare(float z, bool clockwise) {
  // 2.4142135 is the cotangent of half of 45 degrees, so a corner at x = e projects to e *
  // 2.4142135 / z = 1, the viewport's edge. For z = 4, e is about 1.657. y points up, so +e is the
  // top, where v is 0.
  const float e = z / 2.4142135f;
  const TexturedVertex tl{-e, e, z, 0, 0}, tr{e, e, z, 1, 0}, bl{-e, -e, z, 0, 1},
      br{e, -e, z, 1, 1};
  if (clockwise) return {tl, tr, bl, tr, br, bl};
  return {tl, bl, tr, tr, bl, br};
}

TEST(Triangles, ProjectionStretchesTheUnitSquareOverTheViewport) {
  Renderer r(64, 48);
  r.clear(kBackground);
  fillSprite(r, 1, 4, 4, 0xFFFFFF);
  // Wider than high, so the square must be stretched separately on each axis. It covers rows 5 to
  // 42, and the diagonal shared by its two triangles must leave no gap.
  r.setViewport({0, 5, 64, 38});
  ASSERT_TRUE(r.begin3D());
  const auto square = screenFillingSquare(4.0f, true);
  r.drawTriangles(1, square.data(), square.size());
  r.end3D();
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      EXPECT_EQ(r.backBuffer().row(y)[x], y >= 5 && y < 43 ? 0xFFFFFFu : kBackground)
          << x << "," << y;
}

struct CullCase {
  int mode;
  bool clockwiseDrawn, counterClockwiseDrawn;
};

class CullModes : public testing::TestWithParam<CullCase> {};

TEST_P(CullModes, DropTheTrianglesOfTheirWinding) {
  const CullCase c = GetParam();
  for (const bool clockwise : {true, false}) {
    Renderer r(16, 16);
    r.clear(kBackground);
    fillSprite(r, 1, 2, 2, 0xFFFFFF);
    r.setCullMode(c.mode);
    ASSERT_TRUE(r.begin3D());
    const auto square = screenFillingSquare(3.0f, clockwise);
    r.drawTriangles(1, square.data(), square.size());
    r.end3D();
    const bool drawn = clockwise ? c.clockwiseDrawn : c.counterClockwiseDrawn;
    EXPECT_EQ(countDiffering(r.backBuffer(), kBackground), drawn ? 256 : 0)
        << "mode " << c.mode << (clockwise ? " clockwise" : " counter-clockwise");
  }
}

// The mode names the winding that is dropped: kCullClockwise loses the clockwise square. The last
// case fixes that a plain 0 culls nothing, like kCullNone.
INSTANTIATE_TEST_SUITE_P(AllModes, CullModes,
                         testing::Values(CullCase{kCullNone, true, true},
                                         CullCase{kCullClockwise, false, true},
                                         CullCase{kCullCounterClockwise, true, false},
                                         CullCase{0, true, true}));

TEST(Triangles, DepthTestKeepsTheNearestWhateverTheOrder) {
  std::vector<uint32_t> results[2];
  for (int order = 0; order < 2; ++order) {
    Renderer r(32, 32);
    ASSERT_TRUE(r.createDepthBuffer());
    fillSprite(r, 1, 2, 2, 0xFF0000);
    fillSprite(r, 2, 2, 2, 0x0000FF);
    ASSERT_TRUE(r.begin3D());
    r.clearViewport(kBackground);
    const auto nearSquare = screenFillingSquare(2.0f, true);
    auto farSquare = screenFillingSquare(5.0f, true);
    // At depth 5 the half side is about 2.07, so a shift of 2 puts the left edge just left of the
    // middle and the right edge outside the view.
    for (auto& v : farSquare) v.x += 2.0f;  // overlaps half of the near one
    if (order == 0) {
      r.drawTriangles(1, nearSquare.data(), nearSquare.size());
      r.drawTriangles(2, farSquare.data(), farSquare.size());
    } else {
      r.drawTriangles(2, farSquare.data(), farSquare.size());
      r.drawTriangles(1, nearSquare.data(), nearSquare.size());
    }
    r.end3D();
    results[order] = r.backBuffer().pixels;
    EXPECT_EQ(r.backBuffer().row(16)[31], 0xFF0000u) << "near square in front";
  }
  EXPECT_EQ(results[0], results[1]);
}

TEST(Triangles, ClearedDepthLetsFartherTrianglesDrawAgain) {
  Renderer r(16, 16);
  ASSERT_TRUE(r.createDepthBuffer());
  fillSprite(r, 1, 2, 2, 0xFF0000);
  fillSprite(r, 2, 2, 2, 0x0000FF);
  const auto nearSquare = screenFillingSquare(2.0f, true);
  const auto farSquare = screenFillingSquare(5.0f, true);
  ASSERT_TRUE(r.begin3D());
  r.drawTriangles(1, nearSquare.data(), nearSquare.size());
  // A clear confined to the left half keeps the near depths of the right half.
  r.setViewport({0, 0, 8, 16});
  r.clearDepth();
  // The viewport also scales the projection, so it must be the full target again for the far
  // square to cover both halves.
  r.resetViewport();
  r.drawTriangles(2, farSquare.data(), farSquare.size());
  EXPECT_EQ(r.backBuffer().row(8)[2], 0x0000FFu);
  EXPECT_EQ(r.backBuffer().row(8)[13], 0xFF0000u);
  r.clearDepth();
  r.drawTriangles(2, farSquare.data(), farSquare.size());
  r.end3D();
  EXPECT_EQ(r.backBuffer().row(8)[13], 0x0000FFu);
}

TEST(Triangles, WithoutDepthBufferTheLaterTriangleWins) {
  Renderer r(8, 8);
  fillSprite(r, 1, 2, 2, 0xFF0000);
  fillSprite(r, 2, 2, 2, 0x0000FF);
  ASSERT_TRUE(r.begin3D());
  const auto nearSquare = screenFillingSquare(2.0f, true);
  const auto farSquare = screenFillingSquare(5.0f, true);
  r.drawTriangles(1, nearSquare.data(), nearSquare.size());
  // Farther away but drawn later, so it replaces the near square: without a depth buffer, callers
  // must draw from back to front.
  r.drawTriangles(2, farSquare.data(), farSquare.size());
  r.end3D();
  EXPECT_EQ(r.backBuffer().row(4)[4], 0x0000FFu);
}

struct FogCase {
  float z, start, end;
  uint32_t factor;
};

class Fog : public testing::TestWithParam<FogCase> {};

TEST_P(Fog, FactorRunsFromFullColourAtStartToBlackAtEnd) {
  const FogCase c = GetParam();
  EXPECT_EQ(FogFactor(c.z, c.start, c.end), c.factor);
}

// Between start and end the expected factor is 255 * (end - z) / (end - start), rounded: depth 10
// in 5 to 15 gives 127.5, so 128. Depths outside clamp to 255 or 0. With start equal to end that
// division has no result, and the factor steps from 255 at 5 to 0 at 6.
INSTANTIATE_TEST_SUITE_P(Depths, Fog,
                         testing::Values(FogCase{5, 5, 15, 255}, FogCase{15, 5, 15, 0},
                                         FogCase{10, 5, 15, 128}, FogCase{1, 5, 15, 255},
                                         FogCase{40, 5, 15, 0}, FogCase{5, 5, 5, 255},
                                         FogCase{6, 5, 5, 0}));

TEST(Triangles, FogDarkensAFarSquare) {
  Renderer r(4, 4);
  fillSprite(r, 1, 2, 2, 0xFFFFFF);
  r.setFog(true, 2.0f, 6.0f);
  ASSERT_TRUE(r.begin3D());
  const auto square = screenFillingSquare(4.0f, true);
  r.drawTriangles(1, square.data(), square.size());
  r.end3D();
  // Depth 4 is halfway from 2 to 6, so the factor is 128 and white becomes 0x80 in each channel.
  EXPECT_EQ(r.backBuffer().row(1)[1], 0x808080u);
}

TEST(Triangles, TextureTransformShiftsAndCoordinatesWrap) {
  Renderer r(16, 4);
  ASSERT_TRUE(r.createSprite(1, 2, 1, true));
  r.spriteSurface(1)->pixels = {0xFF0000, 0x0000FF};
  r.setBilinearFiltering(false);
  TextureTransform shift;
  shift.offsetU = 1.5f;  // past the edge: wraps to half a texture
  r.setTextureTransform(shift);
  ASSERT_TRUE(r.begin3D());
  const auto square = screenFillingSquare(4.0f, true);
  r.drawTriangles(1, square.data(), square.size());
  r.end3D();
  // Column 2 has u = 2.5 / 16 + 1.5 = 1.656, which wraps to 0.656 and picks the second texel,
  // blue. Column 13 has 2.344, which wraps to 0.344 and picks red.
  EXPECT_EQ(r.backBuffer().row(1)[2], 0x0000FFu);
  EXPECT_EQ(r.backBuffer().row(1)[13], 0xFF0000u);
}

TEST(Triangles, NearPlaneClipsTrianglesBehindTheCamera) {
  Renderer r(8, 8);
  r.clear(kBackground);
  fillSprite(r, 1, 2, 2, 0xFFFFFF);
  ASSERT_TRUE(r.begin3D());
  // Two corners lie behind the camera and one in front, so the triangle crosses depth 0, where
  // dividing by z breaks down. It has to be cut before it is projected.
  const TexturedVertex behind[3] = {{-1, 1, -2, 0, 0}, {1, 1, -2, 1, 0}, {0, -1, 0.5f, 0, 1}};
  r.drawTriangles(1, behind, 3);
  r.end3D();
  EXPECT_EQ(countDiffering(r.backBuffer(), kBackground), 0);
}

}  // namespace
}  // namespace brontavel
