// The mirrored picture band over the effect context: the scroll's period, the random mode's
// picks only at p = 0, the swing offsets' reach, the still band, and a golden frame.
#include "core/slot_fields.h"
#include "effects/picture/picture_band.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "effects/test_pictures.h"
#include "support/effect_fixture.h"
#include "support/golden.h"

namespace brontavel {
namespace {

constexpr int kW = 640, kH = 480, kB = 48;
// The stripes' red byte is at least 0x20 and this one's is 0x10, so no picture pixel can be taken
// for the cleared screen.
constexpr uint32_t kClear = 0x102040;

// Fills the slot and loads the band in the constructor, so a test that wants other settings
// afterwards changes the band itself. The seed decides the tosses of the random mode.
struct BandScene : test::EffectFixture {
  BandScene(int32_t mode, int32_t y, int32_t height, float speed, uint32_t seed = 1)
      : EffectFixture(kW, kH, kB, seed) {
    image.setInt32(SlotId::C64, 0, mode).setInt32(SlotId::C64, 4, y);
    image.setInt32(SlotId::C64, 8, height).setFloat(SlotId::C64, 12, speed);
    // Horizontal stripes, each a different colour, so every offset shows.
    image.setBytes(SlotId::C64, C64Fields::picture.offset,
                   test::PaintedPicture(32, 32, [](int x, int y) {
                     // Rows differ in all three bytes and every 8 columns add 16 to blue. The
                     // largest values, 218, 203 and 205, stay below 256, so no carry blurs two
                     // stripes.
                     return 0x203040u + static_cast<uint32_t>(y) * 0x060503u + (x / 8) * 0x10u;
                   }));
    switches.pictureBandEnabled = 1;
    LoadPictureBand(band, context);
  }
  // Clears and draws each frame but returns only the last one, as a reference to the back buffer
  // that the next frame overwrites.
  const Surface& frames(int count) {
    for (int f = 0; f < count; ++f) frame([&] { DrawPictureBand(band, context); }, kClear);
    return renderer.backBuffer();
  }
  PictureBand band;
};

// p grows by 2 a frame at speed 1: 2, 4, up to 64, the band's height, and then 0. That makes 32 +
// 1 = 33 different positions.
TEST(PictureBand, ScrollDownRepeatsEveryThirtyThreeFrames) {
  BandScene scene(1, 100, 64, 1.0f);
  std::vector<std::vector<uint32_t>> shown;
  std::vector<float> positions;
  for (int f = 0; f < 70; ++f) {
    shown.push_back(scene.frames(1).pixels);
    positions.push_back(scene.band.p);
  }
  EXPECT_EQ(positions[0], 2);
  EXPECT_EQ(positions[31], 64);
  EXPECT_EQ(positions[32], 0);
  // Stops at f = 36, the last frame that has a partner 33 frames later among the 70.
  for (int f = 0; f + 33 < 70; ++f) {
    EXPECT_EQ(shown[f], shown[f + 33]) << f;
    // p = 64 draws the picture one whole height down, as p = 0 does.
    if (positions[f] != 64) {
      EXPECT_NE(shown[f], shown[f + 1]) << f;
    }
  }
}

TEST(PictureBand, RandomModeShowsTheMirroredTopHalfUntilATossAtZero) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    BandScene scene(5, -1, 64, 3.0f, seed);
    ASSERT_EQ(scene.band.y, kH / 2 - 32);
    // A second band with the same settings supplies the reference picture. It is drawn once and
    // then left alone, so the reference to its back buffer stays valid.
    BandScene still(5, -1, 64, 3.0f, seed);
    still.band.randomMode = false;  // what offsets 0 show
    const Surface& unmoved = still.frames(1);
    int picks = 0;
    for (int f = 0; f < 200; ++f) {
      // Position and mode are read before drawing, because the frame itself moves the band and may
      // pick a mode.
      const float p = scene.band.p;
      const int32_t mode = scene.band.mode;
      const Surface& shown = scene.frames(1);
      if (scene.band.mode != mode) {
        ++picks;
        EXPECT_EQ(p, 0) << seed << " frame " << f;
        EXPECT_TRUE(scene.band.mode >= 1 && scene.band.mode <= 4);
      }
      // Checks the mode after the frame, so a frame that has just picked a moving mode is not held
      // to the unmoved picture.
      if (scene.band.mode == 5) {
        ASSERT_EQ(shown.pixels, unmoved.pixels) << seed << " frame " << f;
      }
    }
    EXPECT_GE(picks, 1) << seed;
  }
}

// Only the movement is run, without drawing. Mode 3 swings by half the height, 128 either way, and
// mode 4 by all of it, 256; the small tolerance allows for float rounding.
TEST(PictureBand, SwingOffsetsReach) {
  struct Case {
    int32_t mode;
    float reach;  // the largest offset either way
  };
  constexpr int32_t kHeight = 256;
  for (const Case& c : {Case{3, kHeight / 2.0f}, Case{4, kHeight}}) {
    BandScene scene(c.mode, 0, kHeight, 2.0f);
    float low = 0, high = 0;
    for (int f = 0; f < 1000; ++f) {
      const PictureBandOffsets o = MovePictureBand(scene.band, scene.backend);
      // Both offsets go into one range, so neither may go beyond the reach, and together they must
      // touch it on both sides.
      low = std::min({low, o.first, o.second});
      high = std::max({high, o.first, o.second});
    }
    EXPECT_NEAR(high, c.reach, 1e-3) << c.mode;
    EXPECT_NEAR(low, -c.reach, 1e-3) << c.mode;
  }
}

// With y = 10 and height 40 the band covers rows 10 to 49, so rows 9 and 50 must show the clear
// colour. Row 10 has the picture's exact top colour.
TEST(PictureBand, StillBandIsDrawnOnceWithItsKey) {
  BandScene scene(0, 10, 40, 1.0f);
  EXPECT_EQ(scene.band.half, kNoObjectNumber);
  const Surface& shown = scene.frames(3);
  EXPECT_EQ(shown.row(9)[5], kClear);
  EXPECT_EQ(shown.row(10)[5], 0x203040u);
  EXPECT_NE(shown.row(49)[5], kClear);
  EXPECT_EQ(shown.row(50)[5], kClear);
}

TEST(PictureBand, GoldenSwingingReflection) {
  // A y of -1 centres the band, here at 240 - 100 = 140.
  BandScene scene(3, -1, 200, 1.5f);
  ExpectMatchesGolden(scene.frames(45), "picture-band-swing");
}

}  // namespace
}  // namespace brontavel
