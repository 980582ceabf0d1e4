// The copper background over the effect context: the area the load picks, the table a random
// base colour gives, and golden frames of both table layouts with waves and shake.
#include "effects/picture/copper.h"

#include <gtest/gtest.h>

#include "fxlib/copper.h"
#include "support/effect_fixture.h"
#include "support/golden.h"

namespace brontavel {
namespace {

constexpr int kW = 640, kH = 480, kB = 48;
constexpr size_t kTexturedObjectBorderViewport = 12;

// The fields stand in the order of their slot offsets, 16 to 40 in steps of four. The tests fill
// them by position, so swapping two int32_t members would compile and quietly change the golden
// pictures.
struct CopperSlot {
  int32_t baseColour, layout;
  float speed;
  int32_t waveHeight, waveStep, shakeWidth, shakeStep;
};

constexpr CopperSlot kShipped{100 << 8, 0, 0.2f, 220, 1, 135, 2};

// Unlike a scene that loads itself, this one leaves LoadCopper to the test, because the load picks
// the area from a switch and a border field that the test may still want to set.
struct CopperScene : test::EffectFixture {
  explicit CopperScene(const CopperSlot& s = kShipped, uint32_t seed = 1)
      : EffectFixture(kW, kH, kB, seed, test::DesktopOf(kW, kH)) {
    image.setInt32(SlotId::COP, 16, s.baseColour).setInt32(SlotId::COP, 20, s.layout);
    image.setFloat(SlotId::COP, 24, s.speed).setInt32(SlotId::COP, 28, s.waveHeight);
    image.setInt32(SlotId::COP, 32, s.waveStep).setInt32(SlotId::COP, 36, s.shakeWidth);
    image.setInt32(SlotId::COP, 40, s.shakeStep);
    switches.copperEnabled = 1;
  }
  Copper copper;
  // The reference points at the renderer's own back buffer, so the next frame changes what it
  // shows.
  const Surface& frames(int count) {
    for (int f = 0; f < count; ++f) frame([&] { DrawCopper(copper, context); });
    return renderer.backBuffer();
  }
};

TEST(CopperEffect, AreaCoversTheWholeScreenOnlyForTheTexturedObjectsBorderViewport) {
  struct Case {
    int32_t texturedObject, borderViewport;
    int32_t y, height;
  };
  // Only the first case has both values set and gets all 480 rows. The other two keep the borders
  // free: 480 - 2 x 48 = 384 rows starting at row 48.
  const Case cases[] = {{1, 1, 0, kH}, {1, 0, kB, kH - 2 * kB}, {0, 1, kB, kH - 2 * kB}};
  for (const Case& c : cases) {
    CopperScene scene;
    scene.switches.texturedObjectEnabled = c.texturedObject;
    scene.image.setInt32(SlotId::R3D, kTexturedObjectBorderViewport, c.borderViewport);
    LoadCopper(scene.copper, scene.context);
    const CopperState& state = scene.fx.copper;
    EXPECT_EQ(state.areaY, c.y) << c.texturedObject << c.borderViewport;
    EXPECT_EQ(state.areaHeight, c.height) << c.texturedObject << c.borderViewport;
    EXPECT_EQ(state.areaWidth, kW);
    EXPECT_EQ(state.shakeWidth, kMaxShakeWidth);
    // The copy fills exactly the area's rows.
    const Surface& shown = scene.frames(1);
    for (int x : {0, 320, kW - 1}) {
      // An area that starts at row 0 has no row above it to check.
      if (c.y > 0) {
        EXPECT_EQ(shown.row(c.y - 1)[x], 0u);
      }
      EXPECT_NE(shown.row(c.y)[x], 0u);
    }
  }
}

TEST(CopperEffect, RandomBaseColourFollowsTheSeed) {
  CopperSlot random = kShipped;
  random.baseColour = -1;
  const auto tableWithSeed = [&](uint32_t seed) {
    // A new scene for each call restarts the random numbers from the seed. The table is returned
    // as a copy, so it outlives the scene.
    CopperScene scene(random, seed);
    LoadCopper(scene.copper, scene.context);
    return scene.fx.copper.colourTable;
  };
  EXPECT_EQ(tableWithSeed(5), tableWithSeed(5));
  EXPECT_NE(tableWithSeed(5), tableWithSeed(6));
}

// Layout 0 with the shipped waves and shake. Only the base colour and the speed differ from the
// shipped slot.
TEST(CopperEffect, GoldenLongRunsWithTheShippedMotion) {
  CopperSlot colourful = kShipped;
  colourful.baseColour = 230 | 90 << 8 | 160 << 16;
  colourful.speed = 3.0f;
  CopperScene scene(colourful);
  LoadCopper(scene.copper, scene.context);
  ExpectMatchesGolden(scene.frames(30), "copper-long-runs");
}

TEST(CopperEffect, GoldenShortRunsWithWavesAndShake) {
  // Layout 1 with a negative speed, so the table scrolls the opposite way to the golden above.
  // Waves are 120 high in steps of 3, and the shake is 18 wide in steps of 5.
  CopperScene scene({200 | 120 << 8 | 40 << 16, 1, -0.7f, 120, 3, 18, 5});
  LoadCopper(scene.copper, scene.context);
  ExpectMatchesGolden(scene.frames(30), "copper-short-runs");
}

}  // namespace
}  // namespace brontavel
