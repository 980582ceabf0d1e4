/*
 * Checks the star effects: how tables start up, how flat star fields and 3D star clouds are
 * created, moved, wrapped and coloured, and what they leave in the back buffer. Tests of movement
 * call the per-star functions with hand-placed stars and compare numbers; tests of drawing run a
 * whole frame and read single pixels. Both kinds work on one shared FXLib state, so a test first
 * creates a field or cloud, often with no stars, to set speed and area, and then puts its own
 * stars into the list. The vector paths of the cloud are held to the scalar one bit for bit.
 */
#include "fxlib/stars.h"

#include <gtest/gtest.h>

#include <bit>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "fxlib/fxlib.h"
#include "fxlib/numeric.h"
#include "fxlib/textures.h"
#include "platform/headless/headless_backend.h"
#include "platform/picture.h"
#include "platform/render.h"

namespace brontavel {
namespace {

// Three different non-zero channels, so that an untouched pixel differs from a star drawn in black
// as well as from a lit one.
constexpr uint32_t kGround = 0x102030;

HeadlessSettings desktop(int width, int height) {
  HeadlessSettings settings;
  settings.desktop = {width, height, 60};
  return settings;
}

// Each test gets its own backend, renderer and tables. The random seed is set before anything is
// created, and the back buffer holds kGround, so a pixel that still has this colour was not drawn.
struct StarsFixture : ::testing::Test {
  HeadlessBackend backend{desktop(640, 480)};
  Renderer renderer{640, 480};
  FXLib fx;
  ObjectNumberAllocator numbers;

  void SetUp() override {
    backend.seedRandom(7);
    StartFXLib(fx, backend);
    renderer.clear(kGround);
  }
  uint32_t pixel(int x, int y) const { return renderer.backBuffer().row(y)[x]; }
};

// SetUp has already started fx once. Here its tables are dirtied and it is started again on a
// display of another size, which shows that a restart clears old contents and replaces the old
// size.
TEST_F(StarsFixture, StartUpEmptiesEveryTableAndReadsTheDisplaySize) {
  fx.faces.resize(3);
  fx.textures[4].sprite = 99;
  HeadlessBackend other(desktop(1024, 768));
  StartFXLib(fx, other);
  EXPECT_EQ(fx.displayWidth, 1024);
  EXPECT_EQ(fx.displayHeight, 768);
  ASSERT_EQ(fx.points.size(), 2u);
  ASSERT_EQ(fx.surfaces.size(), 2u);
  EXPECT_EQ(fx.points[1].x, 0.0f);
  EXPECT_EQ(fx.surfaces[1].c4, 0);
  EXPECT_TRUE(fx.faces.empty());
  EXPECT_TRUE(fx.bobs.empty());
  EXPECT_EQ(fx.textures[4].sprite, kNoObjectNumber);
  EXPECT_EQ(fx.fonts.font16[100], kNoObjectNumber);
  EXPECT_EQ(fx.rasterBars[100].sprite, kNoObjectNumber);
  EXPECT_TRUE(fx.stars2D.stars.empty());
  EXPECT_EQ(fx.stars3D.angleY, 4.6f);
}

TEST(StarArea, WrapAreaOfTheScreen) {
  struct Case {
    int32_t height, border;
    bool picture;
    StarArea area;
  };
  // Without a picture the height is H - 2B, less 4 more rows if that is above H - 4: border 1
  // gives 478, above 476, so 474, while border 2 gives exactly 476 and stays. A picture moves the
  // top down by 8 and takes 16 from the height, as in 400 - 16 = 384.
  const Case cases[] = {
      {480, 0, false, {0, 0, 640, 476}},    // no borders: 4 rows kept clear
      {480, 1, false, {0, 1, 640, 474}},
      {480, 2, false, {0, 2, 640, 476}},    // H - 2B is not above H - 4: nothing taken
      {480, 40, false, {0, 40, 640, 400}},
      {480, 40, true, {0, 48, 640, 384}},
      {480, 0, true, {0, 8, 640, 460}},
  };
  for (const Case& c : cases) {
    const StarArea a = Stars2DArea(640, c.height, c.border, c.picture);
    EXPECT_EQ(a.y, c.area.y) << c.border << " " << c.picture;
    EXPECT_EQ(a.width, c.area.width);
    EXPECT_EQ(a.height, c.area.height) << c.border << " " << c.picture;
  }
}

TEST_F(StarsFixture, CreatedStarsLieOnClampedLayersInTheAreaSortedSlowFirst) {
  struct Case {
    int32_t layers;
    int32_t clamped;
  };
  // Layer counts are clamped to 1..10, so zero and negative requests still give one layer.
  for (const Case c : {Case{20, 10}, Case{7, 7}, Case{0, 1}, Case{-5, 1}}) {
    CreateStars2D(fx, backend, 2000, c.layers, 0.5f, 0, 40, 300, 200);
    EXPECT_EQ(fx.stars2D.layers, c.clamped);
    ASSERT_EQ(fx.stars2D.stars.size(), 2000u);
    std::set<float> layersSeen;
    float previous = 0;
    for (const Star2D& star : fx.stars2D.stars) {
      ASSERT_GE(star.x, 0);  // relative to 0, not to the area's origin
      ASSERT_LE(star.x, 300);
      ASSERT_GE(star.y, 0);
      ASSERT_LE(star.y, 200);
      // The list must be in ascending layer order, slowest first; equal neighbours are allowed.
      ASSERT_GE(star.layer, previous);
      previous = star.layer;
      layersSeen.insert(star.layer);
    }
    // The slowest layer is 0.5 and comes on top of the requested ones, so ten layers give eleven
    // distinct values. The count relies on 2000 stars being enough for each layer to get at least
    // one.
    EXPECT_EQ(*layersSeen.begin(), 0.5f);
    EXPECT_EQ(*layersSeen.rbegin(), static_cast<float>(c.clamped));
    EXPECT_EQ(layersSeen.size(), static_cast<size_t>(c.clamped + 1));
  }
  // A negative count leaves an empty list, and the stars of the previous round are gone.
  CreateStars2D(fx, backend, -3, 5, 0.5f, 0, 0, 10, 10);
  EXPECT_TRUE(fx.stars2D.stars.empty());
}

TEST_F(StarsFixture, LayerGreys) {
  CreateStars2D(fx, backend, 10, 10, 0.5f, 0, 0, 10, 10);
  EXPECT_EQ(fx.stars2D.layerColours[1], StarGrey(39));  // 240 / 10 per layer, plus 15
  EXPECT_EQ(fx.stars2D.layerColours[10], StarGrey(255));
  EXPECT_EQ(fx.stars2D.layerColours[0], 0u);

  struct Case {
    int32_t layersField;
    int layer;
    int32_t grey;
  };
  // Set this way, the grey is the whole part of 255 / layers times the layer, without the 15 that
  // creation adds. For 7 layers that is 36 * 7 = 252, and the 20 is used as it is, not clamped to
  // 10: 12 * 10 = 120.
  const Case cases[] = {{20, 10, 120}, {20, 1, 12}, {7, 7, 252}, {1, 1, 255}, {3, 2, 170}};
  for (const Case& c : cases) {
    SetStars2DLayerGreys(fx, c.layersField);
    EXPECT_EQ(fx.stars2D.layerColours[c.layer], StarGrey(c.grey)) << c.layersField;
  }
  // Layers that can be coloured run from 1 to 10. A write to 0 must leave its black entry alone,
  // since the layer-0.5 stars are drawn black.
  SetStars2DLayerColour(fx, 0, 0xFFFFFF);
  SetStars2DLayerColour(fx, 11, 0xFFFFFF);
  EXPECT_EQ(fx.stars2D.layerColours[0], 0u);
}

TEST_F(StarsFixture, MovementAndWrapInOrder) {
  // Created with no stars, only for the settings: base speed 0.5 and an area with x from 10 to 110
  // and y from 20 to 70.
  CreateStars2D(fx, backend, 0, 10, 0.5f, 10, 20, 100, 50);
  const Stars2D& s = fx.stars2D;
  struct Case {
    Star2D star;
    float direction;
    float x, y;  // NAN: a random position inside the area on that axis
  };
  // A full turn is 720, and the step is layer times base speed, so layer 4 moves 2 pixels. On a
  // wrap the overshoot is kept: 109.5 + 1 = 110.5 becomes 10.5, while the other axis gets a fresh
  // random position.
  const Case cases[] = {
      {{50, 30, 0.5f}, 0, 50.25f, 30},   // slowest layer: a quarter pixel per frame
      {{50, 30, 4}, 0, 52, 30},
      {{50, 30, 4}, 360, 48, 30},        // half a turn: to the left
      {{50, 30, 2}, 180, 50, 31},        // a quarter turn: downwards
      {{109.5f, 30, 2}, 0, 10.5f, NAN},  // past the right edge: back by the width, new y
      {{10.5f, 30, 2}, 360, 109.5f, NAN},
      {{50, 69.5f, 2}, 180, NAN, 20.5f},
  };
  for (const Case& c : cases) {
    Star2D star = c.star;
    MoveStar2D(star, s, waveCos(c.direction), wave(c.direction), backend);
    // NAN is unequal to itself, so the marker has to be found with isnan; the random coordinate is
    // then only held to the area.
    if (std::isnan(c.x)) {
      EXPECT_GE(star.x, 10);
      EXPECT_LE(star.x, 110);
    } else {
      EXPECT_NEAR(star.x, c.x, 1e-4) << c.star.x << " " << c.direction;
    }
    if (std::isnan(c.y)) {
      EXPECT_GE(star.y, 20);
      EXPECT_LE(star.y, 70);
    } else {
      EXPECT_NEAR(star.y, c.y, 1e-4) << c.star.y << " " << c.direction;
    }
  }
}

TEST_F(StarsFixture, PixelStarsPlotInTheirLayerColourInsideTheDisplay) {
  CreateStars2D(fx, backend, 0, 10, 0.0f, 0, 0, 640, 480);  // base speed 0: they stay put
  SetStars2DLayerColour(fx, 3, 0x0000FF);                    // red, slot encoding
  // The bounds are tested before rounding: y = 479.0 is rejected, while 478.9 passes and then
  // rounds to row 479. Elsewhere 100.4 and 50.6 round to the pixel (100, 51).
  fx.stars2D.stars = {{100.4f, 50.6f, 3}, {200, 50, 0.5f}, {1.0f, 60, 3}, {300, 479.0f, 3}, {400, 478.9f, 3}};
  DrawStars2DPixels(fx, renderer, backend);
  EXPECT_EQ(pixel(100, 51), 0xFF0000u);
  EXPECT_EQ(pixel(200, 50), 0u);      // layer-0.5 stars are black
  EXPECT_EQ(pixel(1, 60), kGround);   // on the edge of the strict bounds
  EXPECT_EQ(pixel(300, 479), kGround);
  EXPECT_EQ(pixel(400, 479), 0xFF0000u);
  EXPECT_FALSE(renderer.drawingOpen());
}

TEST_F(StarsFixture, PictureStarsShowTheFrameOfTheirLayerCentred) {
  // A strip of three 4 x 4 frames coloured 1, 2, 3.
  Surface strip(12, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 12; ++x) strip.row(y)[x] = static_cast<uint32_t>(x / 4 + 1);
  const std::vector<uint8_t> picture = EncodeBmp(strip);
  ASSERT_TRUE(SetStars2DPicture(fx, renderer, numbers, 0, picture.data(), picture.size()));
  // Frames are square with the strip's height as their side, so a 12 x 4 strip holds 12 / 4 = 3 of
  // them.
  EXPECT_EQ(fx.stars2D.pictures[0].frameHeight, 4);
  EXPECT_EQ(fx.stars2D.pictures[0].frameCount, 3);

  CreateStars2D(fx, backend, 0, 10, 0.0f, 0, 0, 640, 480);
  // The frame number is the whole part of the layer: 0.5 shows frame 0 and 2 shows frame 2, whose
  // pixels are 3.
  fx.stars2D.stars = {{100, 100, 0.5f}, {200, 100, 2}, {300, 100, 3}};
  DrawStars2DPicture(fx, renderer, backend, 0);
  EXPECT_EQ(pixel(98, 98), 1u);  // frame 0, top-left at (x - 2, y - 2)
  EXPECT_EQ(pixel(101, 101), 1u);
  EXPECT_EQ(pixel(97, 98), kGround);
  EXPECT_EQ(pixel(198, 98), 3u);
  EXPECT_EQ(pixel(300, 100), kGround);  // frame 3 is past the strip: nothing

  DrawStars2DPicture(fx, renderer, backend, 5);  // an empty entry draws nothing
  DrawStars2DPicture(fx, renderer, backend, 101);
}

// Sets only the position; the star's other fields stay as its type initialises them.
Star3D star3D(float x, float y, float z) {
  Star3D star;
  star.x = x;
  star.y = y;
  star.z = z;
  return star;
}

TEST_F(StarsFixture, StarCloudProjection) {
  CreateStars3D(fx, backend, 0, 0.0f, 0, 40, 640, 440);
  EXPECT_EQ(fx.stars3D.centreX, 320);
  // The last two arguments act as right and bottom edges: (440 - 40) / 2 = 200. The top edge is
  // added again on projection, so a star with y = 0 lands on row 240.
  EXPECT_EQ(fx.stars3D.centreY, 200);
  const Stars3D& s = fx.stars3D;
  // With every angle 0 the star's own axes are the screen's: depth is z.
  struct Case {
    Star3D star;
    bool visible;
    int32_t x, y, brightness;
  };
  // Positions are scaled by 256 / (z + 278), and a depth of zero or less is not visible.
  // Brightness is 255 minus the whole part of (z + 1000) / 22, clamped to 0..255: z = 0 gives 255
  // - 45 = 210.
  const Case cases[] = {
      {star3D(100, 50, 0), true, 412, 286, 210},     // 100 * 256 / 278 = 92.09
      {star3D(0, 0, 1500), true, 320, 240, 142},     // 2500 / 22 = 113
      {star3D(0, 0, -278), false, 0, 0, 223},        // at the eye
      {star3D(0, 0, -9000), false, 0, 0, 255},       // behind it; brightness clamps
      {star3D(0, 0, 8000), true, 320, 240, 0},
      {star3D(1000, 0, 0), false, 0, 0, 210},        // right of the clip rectangle
      {star3D(-346, 0, 0), true, 1, 240, 210},
      {star3D(-348, 0, 0), true, 0, 240, 210},       // -0.46 rounds to 0: still inside
      {star3D(-349, 0, 0), false, 0, 0, 210},        // -1.38 rounds to -1
  };
  for (const Case& c : cases) {
    Star3D star = c.star;
    // The pairs 1, 0 are cosine and sine of an angle of 0 for three axes. With base speed 0 the
    // star is projected where it was placed.
    const ProjectedStar p = MoveStar3D(star, s, 1, 0, 1, 0, 1, 0);
    EXPECT_EQ(p.visible, c.visible) << c.star.x << " " << c.star.z;
    EXPECT_EQ(p.brightness, c.brightness) << c.star.z;
    if (c.visible) {
      EXPECT_EQ(p.x, c.x) << c.star.x << " " << c.star.z;
      EXPECT_EQ(p.y, c.y) << c.star.x << " " << c.star.z;
    }
  }
}

TEST_F(StarsFixture, CloudMovesEightAtATimeAsOneByOne) {
  // Random stars, and stars at the wrap, at and behind the eye, rounding onto the int
  // range's end, past the float range, infinite in every mix and NaN; the count leaves a
  // remainder after the groups of eight. Unturned and turned, every level moves the stars
  // and projects them alike.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // At speed 7.5 the first two stars step to -5000.5 and to exactly -5000, just past the wrap
  // limit and right on it.
  std::vector<Star3D> special = {star3D(-4993, 10, 10), star3D(-4992.5f, 0, 0), star3D(0, 0, -278),
                                 star3D(0, 0, -277.5f), star3D(0, 0, -9000),      star3D(nan, 1, 1),
                                 star3D(1, nan, 1),     star3D(1, 1, nan),        star3D(0, 1e12f, -1e12f),
                                 star3D(2e9f, 0, 0),    star3D(0, 0, 2147482624.0f),
                                 star3D(0, 0, 2147483648.0f - 278)};
  const float extremes[] = {inf, -inf, 3e38f, -3e38f, 0};
  for (float x : extremes)
    for (float y : extremes)
      for (float z : extremes) special.push_back(star3D(x, y, z));
  CreateStars3D(fx, backend, 64, 7.5f, 3, 5, 600, 450);
  std::vector<Star3D>& stars = fx.stars3D.stars;
  // Inserting after the third star puts the special ones among random ones, so ordinary and
  // extreme values share a group of eight.
  stars.insert(stars.begin() + 3, special.begin(), special.end());
  // 64 random, 12 listed and 125 combined stars make 201, which is 25 groups of eight and one left
  // over. Adding stars to the list may break this.
  ASSERT_NE(stars.size() % 8, 0u);
  for (const AxisTurns& turns : {AxisTurns{1, 0, 1, 0, 1, 0}, TurnsOf(0.7f, 4.6f, -2.1f)}) {
    // Moving changes the stars, so the scalar run and each vector run start from their own copy of
    // the same cloud.
    Stars3D scalar = fx.stars3D;
    std::vector<ProjectedStar> expected(stars.size());
    MoveStars3D(scalar, turns, expected.data(), kSimdNone);
    int visible = 0;
    for (const ProjectedStar& p : expected) visible += p.visible;
    EXPECT_GT(visible, 10) << "too few stars in view to show anything";
    for (int level : {kSimdSse2, kSimdAvx2}) {
      // Levels above what BestSimd() reports are passed over, so how many paths get compared
      // depends on the machine.
      if (level > BestSimd()) continue;
      Stars3D cloud = fx.stars3D;
      std::vector<ProjectedStar> projected(stars.size());
      MoveStars3D(cloud, turns, projected.data(), level);
      for (size_t i = 0; i < stars.size(); ++i) {
        const std::string what = "star " + std::to_string(i) + " level " + std::to_string(level) +
                                 (turns.sinA == 0 ? " unturned" : " turned");
        EXPECT_EQ(projected[i].visible, expected[i].visible) << what;
        EXPECT_EQ(projected[i].x, expected[i].x) << what;
        EXPECT_EQ(projected[i].y, expected[i].y) << what;
        EXPECT_EQ(projected[i].brightness, expected[i].brightness) << what;
        const Star3D &a = cloud.stars[i], &b = scalar.stars[i];
        // Compared as bits because a NaN never equals itself, and because == would take -0 and +0
        // for the same.
        for (const auto field : {&Star3D::x, &Star3D::y, &Star3D::z, &Star3D::t0, &Star3D::t1, &Star3D::t2})
          EXPECT_EQ(std::bit_cast<uint32_t>(a.*field), std::bit_cast<uint32_t>(b.*field)) << what;
      }
    }
  }
}

TEST_F(StarsFixture, StarsFlyAlongXAndReappearFarAway) {
  CreateStars3D(fx, backend, 0, 70.0f, 0, 0, 640, 480);
  Star3D star = star3D(-4950, 0, 0);
  // -4950 - 70 = -5020 is past the limit, and the star is put at exactly 5000; the overshoot of 20
  // is dropped, unlike in the flat field.
  MoveStar3D(star, fx.stars3D, 1, 0, 1, 0, 1, 0);
  EXPECT_EQ(star.x, 5000.0f);
  star = star3D(100, 0, 0);
  MoveStar3D(star, fx.stars3D, 1, 0, 1, 0, 1, 0);
  EXPECT_EQ(star.x, 30.0f);
}

TEST_F(StarsFixture, CloudAnglesResetAtAFullTurn) {
  CreateStars3D(fx, backend, 1825, 70.0f, 0, 0, 640, 480);
  ASSERT_EQ(fx.stars3D.stars.size(), 1825u);
  for (const Star3D& star : fx.stars3D.stars) {
    ASSERT_GE(star.z, -5000);
    ASSERT_LE(star.z, 5000);
    ASSERT_EQ(star.y, std::floor(star.y));
  }
  SetStars3DStepX(fx, 100);  // one radian per frame
  // Half a radian backwards per frame: seven frames reach -3.5, short of a full turn, so nothing
  // is reset. Y has no step and keeps its start angle of 4.6.
  SetStars3DStepZ(fx, -50);
  for (int frame = 0; frame < 7; ++frame) DrawStars3DPixels(fx, renderer);
  EXPECT_FLOAT_EQ(fx.stars3D.angleX, 0.0f);  // 6, then 7 >= 2 pi resets
  EXPECT_FLOAT_EQ(fx.stars3D.angleY, 4.6f);
  EXPECT_FLOAT_EQ(fx.stars3D.angleZ, -3.5f);
}

TEST_F(StarsFixture, PixelCloudStarsGrowWithBrightness) {
  CreateStars3D(fx, backend, 0, 0.0f, 0, 0, 640, 480);
  // Start-up leaves this angle at 4.6; at 0 the stars' own axes are the screen's, so the positions
  // below can be worked out by hand.
  fx.stars3D.angleY = 0;
  // Brightness 210 (disc of radius 2), 142 (2 x 2 box), 28 (one pixel).
  fx.stars3D.stars = {star3D(-320 * 278 / 256.0f + 100 * 278 / 256.0f, 0, 0),
                      star3D(0, 0, 1500), star3D(0, 0, 4000)};
  // Undoes the projection: at z = 4000 the depth is 4278, so this x comes out 100 pixels right of
  // the centre at 320.
  fx.stars3D.stars[2].x = 4278 * 100 / 256.0f;  // lands at x = 420
  DrawStars3DPixels(fx, renderer);
  EXPECT_EQ(pixel(100, 240), 0xFFFFFFu);  // 210 + 50, capped at 255
  EXPECT_EQ(pixel(98, 240), 0xFFFFFFu);  // the disc's centre is the pixel corner (100, 240)
  EXPECT_EQ(pixel(101, 240), 0xFFFFFFu);
  EXPECT_EQ(pixel(102, 240), kGround);
  EXPECT_EQ(pixel(320, 240), 0xC0C0C0u);  // 142 + 50
  EXPECT_EQ(pixel(321, 241), 0xC0C0C0u);
  EXPECT_EQ(pixel(319, 240), kGround);
  EXPECT_EQ(pixel(420, 240), 0x4E4E4Eu);  // 28 + 50
  EXPECT_EQ(pixel(421, 240), kGround);
}

TEST_F(StarsFixture, TexturedCloudStarsAreZoomedByBrightness) {
  Surface white(8, 8);
  std::fill(white.pixels.begin(), white.pixels.end(), 0xFFFFFFu);
  const std::vector<uint8_t> picture = EncodeBmp(white);
  ASSERT_TRUE(SetTexture3D(fx, renderer, numbers, 99, picture.data(), picture.size()));
  CreateStars3D(fx, backend, 0, 0.0f, 0, 0, 640, 480);
  fx.stars3D.angleY = 0;
  fx.stars3D.stars = {star3D(0, 0, 0)};  // brightness 210: 21 x 21 at (310, 230)
  // The textured stars are drawn between begin3D and end3D, and the pixels are read only after
  // end3D.
  ASSERT_TRUE(renderer.begin3D());
  DrawStars3DTextured(fx, renderer, 99, 1);
  renderer.end3D();
  EXPECT_EQ(pixel(320, 240), 0xFFFFFFu);
  EXPECT_EQ(pixel(311, 231), 0xFFFFFFu);
  // The square covers columns 310 to 330; this probe and the one at 333 lie a little outside it,
  // leaving room for the edge.
  EXPECT_EQ(pixel(308, 240), kGround);
  EXPECT_EQ(pixel(333, 240), kGround);
}

}  // namespace
}  // namespace brontavel
