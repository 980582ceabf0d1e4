// The raster bar table: the bar picture, the start angle of a moving bar, the wraps of its
// angle and where each draw puts it.
#include "fxlib/raster_bars.h"

#include <gtest/gtest.h>

#include <vector>

#include "fxlib/fxlib.h"
#include "fxlib/numeric.h"
#include "platform/headless/headless_backend.h"
#include "platform/render.h"
#include "support/effect_fixture.h"

namespace brontavel {
namespace {

constexpr int kWidth = 640, kHeight = 480;

struct BarsFixture : ::testing::Test {
  HeadlessBackend backend{test::DesktopOf(kWidth, kHeight)};
  Renderer renderer{kWidth, kHeight};
  FXLib fx;
  ObjectNumberAllocator numbers;

  void SetUp() override { StartFXLib(fx, backend); }
  const Surface& picture(int bar) { return *renderer.spriteSurface(fx.rasterBars[bar].sprite); }
  // The rows of the back buffer's column 0 that are not black.
  std::vector<int> litRows() const {
    std::vector<int> rows;
    for (int y = 0; y < kHeight; ++y)
      if (renderer.backBuffer().row(y)[0] != 0) rows.push_back(y);
    return rows;
  }
};

TEST_F(BarsFixture, BarPictureFadesFromItsMiddleRowToBlack) {
  struct Case {
    int32_t height;
    std::vector<uint32_t> rows;  // pixels top to bottom
  };
  // Red 100, green 155, blue 180: with m = 2 each step is half the colour, and green's
  // 77.5 rounds to the even 78.
  const uint32_t colour = 100 | 155 << 8 | 180 << 16;
  const uint32_t full = 0x649BB4, half = 0x324E5A;
  const Case cases[] = {
      {5, {0, half, full, half, 0}},
      {4, {0, half, full, half}},  // row 4 = 2m falls outside, row 3 keeps one step
      {3, {0, full, 0}},
      {1, {full}},
      {0, {0, full}},  // below 1 becomes 2
      {-3, {0, full}},
  };
  for (const Case& c : cases) {
    CreateStaticBar(fx, renderer, backend, numbers, 7, colour, c.height);
    const Surface& bar = picture(7);
    ASSERT_EQ(bar.width, kWidth) << c.height;
    ASSERT_EQ(bar.height, static_cast<int>(c.rows.size())) << c.height;
    for (int y = 0; y < bar.height; ++y) {
      EXPECT_EQ(bar.row(y)[0], c.rows[y]) << "height " << c.height << " row " << y;
      EXPECT_EQ(bar.row(y)[kWidth - 1], c.rows[y]) << "height " << c.height << " row " << y;
    }
    EXPECT_EQ(fx.rasterBars[7].halfHeight, bar.height / 2);
  }
  // Making a bar again frees its old picture.
  EXPECT_EQ(renderer.spriteSurface(kFirstObjectNumber), nullptr);
}

TEST(RasterBarAngles, StartAngleDependsOnTheSwing) {
  struct Case {
    int32_t mode, angle, expected;
  };
  const Case cases[] = {
      {kLowerSwing, 400, 0},   {kLowerSwing, 360, 360}, {kUpperSwing, 100, 720},
      {kUpperSwing, 360, 360}, {kUpperSwing, 500, 500}, {kFullSwing, 100, 100},
      {kFullSwing, 1000, 1000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AdjustedStartAngle(c.angle, c.mode), c.expected) << c.mode << " " << c.angle;
}

TEST(RasterBarAngles, AnglesWrapOnlyAboveTheirSwing) {
  struct Case {
    int32_t mode;
    float angle, expected;
  };
  const Case cases[] = {
      {kFullSwing, 720, 720},  {kFullSwing, 721, 1},    {kLowerSwing, 360, 360},
      {kLowerSwing, 365, 5},   {kUpperSwing, 720, 720}, {kUpperSwing, 725, 365},
      {kFullSwing, -5, -5},    {kUpperSwing, -400, -400},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WrappedBarAngle(c.angle, c.mode), c.expected) << c.mode << " " << c.angle;
}

TEST_F(BarsFixture, MovingBarTakesItsOffsetFromTheAngleBeforeTheStep) {
  // Height 2: only the middle row (row 1) is lit. Amplitude 100, a quarter turn per draw.
  CreateMovingBar(fx, renderer, backend, numbers, 1, 0xFFFFFF, 2, 100, 180, 0, kFullSwing);
  const int expectedRows[] = {200, 300, 200, 100, 200};
  for (int row : expectedRows) {
    renderer.clear(0);
    DrawBar(fx, renderer, 1, 200);
    EXPECT_EQ(litRows(), std::vector<int>{row});
  }
  EXPECT_EQ(fx.rasterBars[1].angle, 180.0f);  // 900 wrapped by 720
}

TEST_F(BarsFixture, NegativeSpeedsRunOnUnwrapped) {
  CreateMovingBar(fx, renderer, backend, numbers, 2, 0xFFFFFF, 2, 50, -300, 700, kUpperSwing);
  for (int i = 0; i < 4; ++i) DrawBar(fx, renderer, 2, 240);
  EXPECT_EQ(fx.rasterBars[2].angle, -500.0f);
}

TEST_F(BarsFixture, StaticBarsAndNumbersOutsideTheTable) {
  CreateStaticBar(fx, renderer, backend, numbers, 100, 0xFFFFFF, 8);
  CreateStaticBar(fx, renderer, backend, numbers, 101, 0xFFFFFF, 8);
  CreateStaticBar(fx, renderer, backend, numbers, -1, 0xFFFFFF, 8);
  DrawBar(fx, renderer, 101, 100);
  DrawBar(fx, renderer, 100, 0);  // rows -4..3, drawn twice alike: no angle
  DrawBar(fx, renderer, 100, 0);
  EXPECT_EQ(litRows(), (std::vector<int>{0, 1, 2, 3}));  // the middle row on row 0
  EXPECT_FALSE(renderer.isSprite(kFirstObjectNumber + 1));
}

}  // namespace
}  // namespace brontavel
