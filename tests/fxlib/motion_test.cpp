/*
 * Pins down the scalar arithmetic behind moving effects, with plain state records and no renderer
 * or backend. Conversions to int32 come first, since projection rounds its screen coordinates that
 * way. The stepping tests then call an update function repeatedly on one record, because the phase
 * or angle left by one call is the input of the next. Rotation, projection and depth order are
 * checked last, each from hand-computed points.
 */
#include "fxlib/motion.h"

#include <gtest/gtest.h>

#include "fxlib/numeric.h"

namespace brontavel {
namespace {

TEST(Numeric, RndRoundsHalvesToEven) {
  struct Case {
    double value;
    int32_t expected;
  };
  // A half goes to the even neighbour, so 0.5 gives 0 but 1.5 gives 2. Values beyond int32
  // saturate and NaN becomes 0.
  const Case cases[] = {{0.5, 0},  {1.5, 2},   {2.5, 2},          {-0.5, 0},
                        {-1.5, -2}, {2.4999, 2}, {2.5001, 3},      {1e12, 2147483647},
                        {-1e12, -2147483647 - 1}, {NAN, 0},
                        // The edges of int32: rounding there must not wrap.
                        {2147483646.5, 2147483646}, {2147483646.6, 2147483647},
                        {2147483647.5, 2147483647}, {-2147483648.4, -2147483647 - 1},
                        {-2147483648.6, -2147483647 - 1}, {INFINITY, 2147483647},
                        {-INFINITY, -2147483647 - 1}, {-2.5, -2}, {1e-300, 0}};
  for (const Case& c : cases) EXPECT_EQ(rnd(c.value), c.expected) << c.value;
}

TEST(Numeric, TruncAndDivisionGoTowardZero) {
  EXPECT_EQ(trunc(-2.9), -2);
  EXPECT_EQ(trunc(2.9), 2);
  EXPECT_EQ(divideTowardZero(-7, 2), -3);
  EXPECT_EQ(divideTowardZero(7, -2), -3);
  EXPECT_EQ(divideTowardZero(5, 0), 0);
  // The true quotient, 2147483648, does not fit in int32, so the result saturates; dividing by 0
  // gives 0.
  EXPECT_EQ(divideTowardZero(-2147483647 - 1, -1), 2147483647);
}

TEST(Numeric, AngleUnits) {
  EXPECT_FLOAT_EQ(dsin(90), 1.0f);
  EXPECT_FLOAT_EQ(dcos(180), -1.0f);
  EXPECT_FLOAT_EQ(wave(180), 1.0f);  // a quarter of the 720-unit turn
  EXPECT_FLOAT_EQ(wave(540), -1.0f);
}

TEST(Spin, ResetsToZeroOnReachingAFullTurn) {
  SpinState spin;
  spin.stepA = 0.1f;
  std::vector<float> angles;
  for (int frame = 0; frame < 64; ++frame) {
    UpdateSpin(spin);
    angles.push_back(spin.angleA);
  }
  // 62 steps bring it near 6.2; the 63rd reaches 6.3 and starts again at exactly 0.
  EXPECT_NEAR(angles[61], 6.2f, 1e-4);
  // The overshoot past 2 pi is dropped: 6.3 becomes 0, not the remainder of about 0.017.
  EXPECT_EQ(angles[62], 0.0f);
  EXPECT_FLOAT_EQ(angles[63], 0.1f);
}

TEST(Spin, NegativeStepsRunOnUnwrapped) {
  SpinState spin;
  spin.stepC = -1.0f;
  for (int frame = 0; frame < 10; ++frame) UpdateSpin(spin);
  EXPECT_FLOAT_EQ(spin.angleC, -10.0f);
}

// The offset comes from the phase before the step, so the first call returns 0. Two steps of 400
// leave 800, past the 720-unit turn and still not reduced.
TEST(Swing, PhaseIsNeverReduced) {
  CentreAxis axis;
  axis.amplitude = 100;
  axis.step = 400;
  EXPECT_FLOAT_EQ(UpdateSwing(axis), 0.0f);
  EXPECT_FLOAT_EQ(UpdateSwing(axis), wave(400) * 100);
  EXPECT_FLOAT_EQ(axis.phase, 800.0f);
}

TEST(Animation, PhaseWrapsPerWaveMode) {
  struct Case {
    int32_t mode;
    float start, step;
    float phases[3];  // after each of three updates
  };
  // Full wave subtracts 720 (700 + 30 gives 10). Both half waves subtract 360: the positive one
  // goes from 370 to 10, the negative one from 730 to 370.
  const Case cases[] = {
      {kFullWave, 700, 30, {10, 40, 70}},
      {kPositiveHalfWave, 340, 30, {10, 40, 70}},
      {kNegativeHalfWave, 700, 30, {370, 400, 430}},
      // A step larger than the interval is brought down by one interval per frame only.
      {kFullWave, 0, 1500, {780, 1560, 2340}},
      {7, 700, 30, {730, 760, 790}},  // unknown modes never wrap
  };
  for (const Case& c : cases) {
    AnimRecord anim;
    anim.on = 1;
    anim.amplitude = 10;
    anim.step = c.step;
    anim.waveMode = c.mode;
    anim.phase = c.start;
    for (float expected : c.phases) {
      UpdateAnimation(anim);
      EXPECT_FLOAT_EQ(anim.phase, expected) << "mode " << c.mode << " start " << c.start;
    }
  }
}

TEST(Animation, OffsetUsesThePhaseBeforeTheStep) {
  // The first call uses 700 and stores 730 - 720 = 10, which the second call then uses.
  AnimRecord anim{1, 50, 30, 700, kFullWave, 700};
  EXPECT_FLOAT_EQ(UpdateAnimation(anim), wave(700) * 50);
  EXPECT_FLOAT_EQ(UpdateAnimation(anim), wave(10) * 50);
}

TEST(Animation, RecordsNotOnGiveNoOffsetAndKeepTheirPhase) {
  // Only the value 1 counts as on; 2 and -1 behave like 0.
  for (int32_t on : {0, 2, -1}) {
    AnimRecord anim{on, 80, 30, 100, kFullWave, 100};
    EXPECT_EQ(UpdateAnimation(anim), 0.0f);
    EXPECT_EQ(anim.phase, 100.0f);
  }
}

TEST(Rotation, QuarterTurnsMoveAxesAsDescribed) {
  SpinState spin;
  spin.angleB = kPi / 2;
  RotatedPoint r = RotatePoint(spin, 10, 0, 0, 0, 0, 0);
  EXPECT_NEAR(r.z2, -10, 1e-4);  // +x turns towards the viewer about Y
  spin = SpinState{};
  spin.angleA = kPi / 2;
  r = RotatePoint(spin, 0, 10, 0, 0, 0, 0);
  EXPECT_NEAR(r.z1, 10, 1e-4);
  EXPECT_NEAR(r.y3, 0, 1e-4);
  spin = SpinState{};
  r = RotatePoint(spin, 1, 2, 3, 4, 5, 6);  // offsets add to the model point
  EXPECT_FLOAT_EQ(r.x3, 5);
  EXPECT_FLOAT_EQ(r.y3, 7);
  EXPECT_FLOAT_EQ(r.z2, 9);
}

// Depth is z + 485, and coordinates scale by 256 / depth around the display centre: 485 * 256 /
// 485 = 256, so x lands at 320 + 256 = 576.
TEST(Projection, ScalesByEyeDistanceAndCentresOnTheDisplay) {
  struct Case {
    float x, y, z;
    int32_t depth, sx, sy;
  };
  const Case cases[] = {
      {0, 0, 0, 485, 320, 240},
      {485, -485, 0, 485, 576, -16},
      {100, 0, 515, 1000, 346, 240},  // 25.6 rounds to 26
      // At or behind the eye: D is 0 and the point lands as if D were 1, off screen.
      {10, 20, -485, 0, 2880, 5360},
      {10, 20, -9000, 0, 2880, 5360},
  };
  for (const Case& c : cases) {
    const ProjectedPoint p = ProjectPoint(c.x, c.y, c.z, 640, 480, 0, 0);
    EXPECT_EQ(p.depth, c.depth) << c.z;
    EXPECT_EQ(p.x, c.sx) << c.z;
    EXPECT_EQ(p.y, c.sy) << c.z;
  }
  EXPECT_EQ(ProjectPoint(0, 0, 0, 640, 480, -20.5f, 3).x, 300);  // 299.5 to even
}

TEST(DepthSort, FarthestFirstWithNaNKeysLast) {
  struct Item {
    int id;
    float depth;
  };
  // NaN compares false with everything, so a bare depth comparison would not be a valid sort
  // order. Its key needs a place of its own, after even the negative depth.
  std::vector<Item> items = {{1, 5}, {2, NAN}, {3, 50}, {4, -2}, {5, 7}};
  DepthSort(items, &Item::depth);
  std::vector<int> order;
  for (const Item& item : items) order.push_back(item.id);
  EXPECT_EQ(order, (std::vector<int>{3, 5, 1, 4, 2}));
}

}  // namespace
}  // namespace brontavel
