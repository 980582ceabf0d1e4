// The dot object: which name gives which cloud, the random draws each shape takes, the swing,
// the projection and its clamps, the grey bands, and golden frames of every shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "effects/3d/dot_object.h"
#include "fxlib/dot_object.h"
#include "fxlib/numeric.h"
#include "support/effect_fixture.h"
#include "support/golden.h"

namespace brontavel {
namespace {

constexpr uint32_t kSeed = 1729;

// The order decides each shape's tile in the golden sheet: 18 names fill 3 rows of 6, so inserting
// or moving a name changes the picture.
const char* const kNames[] = {"3dstars",    "sphere", "cone",   "twist",  "cylinder", "hat",
                              "bendplain",  "curl",   "torus2", "waveyplain", "torus",
                              "pillow",     "plain1", "hmm",    "cool",   "yo",       "plain",
                              "bo-tie"};

// Each call builds its own fixture, so the random numbers start again from the seed and two clouds
// can differ only through their names.
DotCloud CloudOf(const std::string& name, uint32_t seed = kSeed) {
  test::EffectFixture fixture(640, 480, 48, seed);
  GenerateShape(fixture.fx, fixture.backend, name);
  return fixture.fx.dotCloud;
}

// Compares the whole arrays exactly, including the unused element at either end.
bool SameDots(const DotCloud& a, const DotCloud& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}

TEST(DotShapes, NamesMatchByteForByteAndAnythingElseIsTheSphere) {
  const DotCloud sphere = CloudOf("sphere");
  for (const char* other : {"Sphere", "sphere ", " sphere", "", "Torus", "torus ", "3DSTARS"})
    EXPECT_TRUE(SameDots(CloudOf(other), sphere)) << '"' << other << '"';
  // Every listed name has its own formulas.
  for (const char* name : kNames)
    if (std::string(name) != "sphere")
      EXPECT_FALSE(SameDots(CloudOf(name), sphere)) << name;
}

TEST(DotShapes, TorusIsARingAndTorus2ScattersDepthBySineOfRadians) {
  const DotCloud torus = CloudOf("torus"), torus2 = CloudOf("torus2");
  int ringDepths = 0;
  // Dots count from 1, and their angles are spread evenly over the circle. With 1000 dots, k = 250
  // gives 90 degrees, hence x = 0 and z = 100.
  for (int k = 1; k <= kDotCount; ++k) {
    const float theta = static_cast<float>(k * 360) / kDotCount;
    EXPECT_EQ(torus.x[k], rnd(10.0f * dcos(theta) * 10.0f)) << k;
    EXPECT_EQ(torus.z[k], rnd(100.0f * dsin(theta))) << k;
    EXPECT_LE(std::abs(torus2.z[k]), 100);
    // A scattered depth may equal the ring's by chance, so a few matches are allowed. A torus2
    // that used the ring's formula would match at every dot.
    if (torus2.z[k] == rnd(100.0f * dsin(theta))) ++ringDepths;
  }
  EXPECT_LT(ringDepths, 100);
  // The arrays have one element before the first dot and one after the last, and the shapes leave
  // both at 0.
  EXPECT_EQ(torus.x[0], 0);
  EXPECT_EQ(torus.x[kDotCount + 1], 0);
}

// One angle per dot whatever the shape uses; three coordinates per dot for the stars.
TEST(DotShapes, RandomDrawsPerDot) {
  struct Case {
    const char* name;
    int draws;
  };
  for (const Case& c : {Case{"curl", 1000}, Case{"sphere", 1000}, Case{"3dstars", 3000}}) {
    // Two generators start from the same seed: one makes the shape, the other is advanced by the
    // expected number of draws. Their next numbers agree only if both stand at the same place, and
    // the wide range makes a chance match unlikely. This relies on a draw advancing the generator
    // equally whatever its range.
    test::EffectFixture generated(640, 480, 48, kSeed), counted(640, 480, 48, kSeed);
    GenerateShape(generated.fx, generated.backend, c.name);
    for (int i = 0; i < c.draws; ++i) counted.backend.Random(1000);
    EXPECT_EQ(generated.backend.Random(1 << 30), counted.backend.Random(1 << 30)) << c.name;
  }
  const DotCloud stars = CloudOf("3dstars");
  // The two padding elements are left out. The limits below check that no star lies outside 500
  // either way, and that the stars really spread past 400 on both sides.
  const auto [low, high] = std::minmax_element(stars.x.begin() + 1, stars.x.end() - 1);
  EXPECT_GE(*low, -500);
  EXPECT_LE(*high, 500);
  EXPECT_LT(*low, -400);
  EXPECT_GT(*high, 400);
}

TEST(DotSwing, PhaseFallsBackToZeroPast359) {
  struct Case {
    float t1, t2, stepX, stepY;
    int32_t amplitude;
    float xo, yo;  // after one step
  };
  // A step of 0 leaves its offset alone instead of recalculating it. The first row shows this: yo
  // stays at -60, although dcos(0) x 50 - 60 would give -10. In the second row the phase reaches
  // 359 and is kept, while 360 in the first falls back to 0.
  const Case cases[] = {
      {359, 0, 1, 0, 50, -80, -60},    // 360 -> 0: dsin(0) x 50 - 80
      {358, 0, 1, 0, 50, 50 * dsin(359) - 80, -60},
      {0, 359, 0, 1, 40, -80, -20},    // dcos(0) x 40 - 60
      {0, 0, 90, 0, 10, 10 * dsin(90) - 80, -60},
      {0, 0, 0, 0, 99, -80, -60},      // no steps: the offsets stay
  };
  for (const Case& c : cases) {
    DotSwing swing;
    swing.t1 = c.t1;
    swing.t2 = c.t2;
    StepDotSwing(swing, c.amplitude, c.amplitude, c.stepX, c.stepY);
    EXPECT_FLOAT_EQ(swing.xo, c.xo) << c.t1 << " " << c.stepX;
    EXPECT_FLOAT_EQ(swing.yo, c.yo) << c.t2 << " " << c.stepY;
  }
}

TEST(DotProjection, EyeDivisorClampsAndCentre) {
  // With no rotation, the cases test the projection alone.
  const DotTurn still = DotTurnOf(0, 0, 0);
  struct Case {
    int32_t x, y, z, xOffset, yOffset;
    int32_t sx, sy;
  };
  // The centre is (400, 300) before the offsets, with x added and y subtracted, so the resting
  // offsets -80 and -60 give (320, 240). The divisor is 400 - z: at z = 399 it is 1, and 300 x 512
  // lands far beyond the 800 x 600 limits.
  const Case cases[] = {
      {0, 0, 0, -80, -60, 320, 240},
      {100, 50, 0, -80, -60, 448, 176},     // 100 x 512 / 400 = 128; 300 - 64 - 60
      {0, 0, 400, -80, -60, 0, 0},          // at the eye: both lower clamps
      {300, -300, 399, -80, -60, 800, 600}, // far out: the upper clamps
      {-300, 300, 399, -80, -60, 0, 0},
      {7, 0, 500, 0, 0, 365, 300},          // behind the eye: mirrored, trunc(-35.84) = -35
  };
  for (const Case& c : cases) {
    const DotPosition p = ProjectDot(still, c.x, c.y, c.z, c.xOffset, c.yOffset);
    EXPECT_EQ(p.x, c.sx) << c.x << "," << c.y << "," << c.z;
    EXPECT_EQ(p.y, c.sy) << c.x << "," << c.y << "," << c.z;
  }
  // Rounded at every step: 90 degrees about X takes (0, 10, 0) to depth 10 exactly.
  EXPECT_EQ(ProjectDot(DotTurnOf(90, 0, 0), 0, 10, 0, 0, 0).z2, 10);
}

TEST(DotGreys, BandsInOrderWithTheCarryOver) {
  struct Case {
    int32_t z2, previous, grey;
  };
  // Each band excludes its upper neighbour's edge: 76 gives 250, but 75 already gives 225. Depths
  // beyond 100 either way have no band and return the previous grey, so -101 after 200 gives 200.
  const Case cases[] = {{100, 0, 250}, {76, 0, 250},  {75, 0, 225},  {50, 0, 200},
                        {25, 0, 175},  {0, 0, 150},   {-1, 0, 150},  {-25, 0, 125},
                        {-50, 0, 100}, {-75, 0, 50},  {-100, 0, 50}, {-101, 200, 200},
                        {101, 175, 175}, {-101, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(DotGrey(c.z2, c.previous), c.grey) << c.z2;
}

void SetDotSlot(test::SlotImage& image, const std::string& name, int32_t colourMode,
                float spinX, float spinY, float spinZ) {
  image.setText(SlotId::T3D, 0, name, 12)
      .setInt32(SlotId::T3D, 20, colourMode)
      .setFloat(SlotId::T3D, 32, spinX)
      .setFloat(SlotId::T3D, 36, spinY)
      .setFloat(SlotId::T3D, 40, spinZ);
}

// Starts inside out, so the first lit pixel sets all four edges. A frame with nothing lit keeps
// right at -1, which the test of drawing before the load relies on.
struct LitArea {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
LitArea LitAreaOf(const Surface& frame) {
  LitArea area;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x)
      if (frame.row(y)[x] != 0) {
        area.left = std::min(area.left, x);
        area.right = std::max(area.right, x);
        area.top = std::min(area.top, y);
        area.bottom = std::max(area.bottom, y);
      }
  return area;
}

TEST(DotObjectLayer, StaticCloudIsCentredOn320By240WhateverTheScreen) {
  test::EffectFixture small(640, 480, 48, kSeed), large(1024, 768, 48, kSeed);
  for (test::EffectFixture* f : {&small, &large}) {
    // No spin, so both clouds keep the same pose. The expected centre is the projection's 400 and
    // 300 plus the swing's resting offsets of -80 and -60, not half the window's size.
    SetDotSlot(f->image, "sphere", 0, 0, 0, 0);
    DotObject dots;
    LoadDotObject(dots, f->context);
    f->frame([&] { DrawDotObject(dots, f->context); });
  }
  const LitArea a = LitAreaOf(small.renderer.backBuffer());
  const LitArea b = LitAreaOf(large.renderer.backBuffer());
  EXPECT_EQ(a.left, b.left);
  EXPECT_EQ(a.right, b.right);
  EXPECT_EQ(a.top, b.top);
  EXPECT_EQ(a.bottom, b.bottom);
  // The sphere lies evenly around its centre.
  EXPECT_NEAR((a.left + a.right) / 2.0, 320, 2);
  EXPECT_NEAR((a.top + a.bottom) / 2.0, 240, 2);
}

TEST(DotObjectLayer, DrawsNothingBeforeLoad) {
  test::EffectFixture fixture;
  DotObject dots;
  const Surface& frame = fixture.frame([&] { DrawDotObject(dots, fixture.context); });
  EXPECT_EQ(LitAreaOf(frame).right, -1);
}

// Every shape after a few turning frames, grey by depth, one 320 x 440 tile each (the twist
// reaches far up).
TEST(DotObjectLayer, EveryShapeGolden) {
  constexpr int kTile = 320, kTileHeight = 440, kColumns = 6;
  Surface sheet(kTile * kColumns, kTileHeight * 3);
  int index = 0;
  for (const char* name : kNames) {
    // A new fixture for each shape keeps its tile independent of the shapes generated before it.
    test::EffectFixture fixture(640, 480, 48, kSeed);
    SetDotSlot(fixture.image, name, 1, 7, 11, 3);
    DotObject dots;
    LoadDotObject(dots, fixture.context);
    for (int i = 0; i < 4; ++i) fixture.frame([&] { DrawDotObject(dots, fixture.context); });
    const Surface& frame = fixture.renderer.backBuffer();
    const int left = (index % kColumns) * kTile, top = (index / kColumns) * kTileHeight;
    // The crop is centred on the cloud: columns 160 to 479 around x = 320, and rows 20 to 459
    // around y = 240.
    for (int y = 0; y < kTileHeight; ++y)
      for (int x = 0; x < kTile; ++x)
        sheet.row(top + y)[left + x] = frame.row(20 + y)[320 - kTile / 2 + x];
    ++index;
  }
  ExpectMatchesGolden(sheet, "dot-object-shapes");
}

}  // namespace
}  // namespace brontavel
