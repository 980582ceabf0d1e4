// The copper background of the effects library: colour runs and the two table layouts, the
// random base colour, the strip, the tile each frame, the scroll position and the shake clamp.
#include "fxlib/copper.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/fields.h"
#include "fxlib/colour_channels.h"
#include "fxlib/fxlib.h"
#include "fxlib/numeric.h"
#include "platform/headless/headless_backend.h"
#include "platform/render.h"
#include "support/effect_fixture.h"

namespace brontavel {
namespace {

constexpr int kWidth = 640, kHeight = 480;

// Members are built in declaration order: fx must come before copper, which refers into it. SetUp
// then starts the library on the backend, so tests begin with a started fx but no area until they
// call create.
struct CopperFixture : ::testing::Test {
  HeadlessBackend backend{test::DesktopOf(kWidth, kHeight)};
  Renderer renderer{kWidth, kHeight};
  FXLib fx;
  ObjectNumberAllocator numbers;
  CopperState& copper = fx.copper;

  void SetUp() override { StartFXLib(fx, backend); }
  void create(int y = 48, int h = 384) {
    CreateCopperArea(fx, renderer, backend, numbers, 0, y, kWidth, h);
  }
  // Draws one frame over a black ground and returns the renderer's own buffer by reference; a test
  // that compares several frames has to copy each one.
  const Surface& frame() {
    renderer.clear(0);
    renderer.begin3D(kBackBuffer);
    DrawCopperArea(fx, renderer);
    renderer.end3D();
    return renderer.backBuffer();
  }
  // Every table entry a colour of its own.
  void distinctTable() {
    // The low byte of k goes in the first channel and the rest in the second, so no two entries
    // share a colour and a shift by one row shows up.
    for (int k = 0; k < kCopperColourTableSize; ++k)
      copper.colourTable[k] = ColourFromChannels(k & 255, k >> 8, 77);
  }
  // Wraps any index, negative ones too, into 0 to 999: entry(-256) reads table entry 744. The
  // doubled remainder is needed because % keeps the sign in C++.
  uint32_t entry(int64_t k) const {
    return pixelFromColour(copper.colourTable[((k % 1000) + 1000) % 1000]);
  }
};

// Both ends of a run are inclusive, so a run from 10 to 12 has two steps and its last entry holds
// the end colour exactly.
TEST_F(CopperFixture, ColourRunsAreRoundedLinearGradients) {
  struct Case {
    int first, last;
    uint32_t start, end;
    std::vector<std::pair<int, uint32_t>> entries;
  };
  const Case cases[] = {
      {0, 255, ColourFromChannels(10, 20, 30), ColourFromChannels(250, 20, 0),
       {{0, ColourFromChannels(10, 20, 30)}, {255, ColourFromChannels(250, 20, 0)}}},
      // 255 / 2 per step: 127.5 rounds to the even 128.
      {10, 12, 0, ColourFromChannels(255, 0, 0),
       {{10, 0}, {11, ColourFromChannels(128, 0, 0)}, {12, ColourFromChannels(255, 0, 0)}}},
      {900, 1000, ColourFromChannels(0, 100, 7), ColourFromChannels(0, 100, 7),
       {{900, ColourFromChannels(0, 100, 7)}, {950, ColourFromChannels(0, 100, 7)}}},
  };
  // Later runs may overwrite earlier ones in the shared table, so each case is checked straight
  // after its own run.
  for (const Case& c : cases) {
    SetColourRun(fx, c.first, c.last, c.start, c.end);
    for (const auto& [k, colour] : c.entries) EXPECT_EQ(copper.colourTable[k], colour) << k;
  }
}

// The entries listed are the ends of the runs. In layout 0 neighbouring runs repeat the colour
// where they meet, as at 255 and 256. In both layouts entry 1000 equals entry 0, so the bands
// close without a seam when the table is repeated.
TEST_F(CopperFixture, BothLayoutsRunThroughTheBaseColoursChannels) {
  const int32_t R = 200, G = 100, B = 50;
  const uint32_t base = ColourFromChannels(R, G, B);
  struct Case {
    int32_t layout;
    std::vector<std::pair<int, uint32_t>> entries;
  };
  const Case cases[] = {
      {0,
       {{0, ColourFromChannels(R, G, 0)}, {255, base}, {256, base},
        {500, ColourFromChannels(R, 0, B)}, {501, ColourFromChannels(R, 0, B)},
        {755, ColourFromChannels(R, 0, 0)}, {756, ColourFromChannels(R, 0, 0)},
        {1000, ColourFromChannels(R, G, 0)}}},
      {1,
       {{0, base}, {99, ColourFromChannels(0, G, B)}, {199, ColourFromChannels(R, G, 0)},
        {299, ColourFromChannels(R, 0, B)}, {399, ColourFromChannels(0, 0, B)},
        {499, ColourFromChannels(R, 0, 0)}, {599, ColourFromChannels(0, G, 0)},
        {699, ColourFromChannels(0, G, B)}, {799, ColourFromChannels(R, G, 0)},
        {899, ColourFromChannels(R, 0, B)}, {900, ColourFromChannels(R, 0, B)},
        {1000, base}}},
      {-7, {{0, base}, {1000, base}}},  // any layout but 0 is the ten runs
  };
  for (const Case& c : cases) {
    FillCopperTable(fx, c.layout, base);
    for (const auto& [k, colour] : c.entries)
      EXPECT_EQ(copper.colourTable[k], colour) << "layout " << c.layout << " entry " << k;
  }
}

TEST(CopperBase, RandomBaseColourFollowsTheGeneratorsSeed) {
  // A new backend for each call, so the colour depends on the seed and not on numbers drawn
  // earlier.
  const auto baseWithSeed = [](uint32_t seed) {
    HeadlessBackend backend;
    backend.seedRandom(seed);
    return CopperBaseColour(backend, -1);
  };
  EXPECT_EQ(baseWithSeed(1), baseWithSeed(1));
  EXPECT_NE(baseWithSeed(1), baseWithSeed(2));
  HeadlessBackend backend;
  // A colour other than -1 is passed through unchanged, with no random choice.
  EXPECT_EQ(CopperBaseColour(backend, 0x123456), 0x123456u);
}

TEST_F(CopperFixture, StripRowsShowTheTableCyclicallyFromRow256) {
  // The table is filled before create because the strip is painted from it there; this test reads
  // the strip without drawing a frame.
  distinctTable();
  create();
  const Surface& strip = *renderer.spriteSurface(copper.colourStrip);
  // These sizes are asserted before the loop, which would otherwise read rows outside the surface.
  ASSERT_EQ(strip.width, 1);
  ASSERT_EQ(strip.height, kCopperStripHeight);
  // Rows 256 and 1256 are written twice; the second write (entry 0) wins.
  for (int s = 0; s < kCopperStripHeight; ++s) ASSERT_EQ(strip.row(s)[0], entry(s - 256)) << s;
}

// The limit comes from the backend's 320 x 200 desktop, not from the renderer, which stays at 640
// x 480. The height is held to the full 200 even though the area starts at row 10.
TEST_F(CopperFixture, AreaIsHeldToTheDisplayMode) {
  HeadlessBackend small(test::DesktopOf(320, 200));
  CreateCopperArea(fx, renderer, small, numbers, 0, 10, kWidth, kHeight);
  EXPECT_EQ(copper.areaWidth, 320);
  EXPECT_EQ(copper.areaHeight, 200);
  EXPECT_EQ(renderer.spriteWidth(copper.areaSurface), 320);
  SetCopperMotion(fx, renderer, 0, 0, 0, 0, 0);
  // With no wave and no shake the widened width is still 182 more than the held width, 502 here.
  EXPECT_EQ(copper.widenedWidth, 320 + 182);
}

TEST_F(CopperFixture, TileColumnsShowTheTableBentByTheirWave) {
  distinctTable();
  create();
  // Speed 0 keeps the position still, so it can be read after the frame; the phase moves on with
  // every frame and has to be saved before it.
  SetCopperMotion(fx, renderer, 40, 3, 0, 0, 0.0f);
  for (int f = 0; f < 2; ++f) {
    const int32_t phase = copper.wavePhase;
    frame();
    const Surface& tile = *renderer.spriteSurface(copper.tile);
    const int32_t p = rnd(copper.position);
    for (int u = 0; u < kCopperTileSide; ++u) {
      const float offset = wave(static_cast<float>(phase + 3 * u)) * 40.0f;
      // The wave shifts a column before rounding. At position 256 an offset of 0 gives top -256
      // and entry 256 in row 0; an offset of 40 gives top -216 and entry 216, so the bands sit 40
      // rows lower.
      const int32_t top = rnd(offset - 256.0f);
      for (int v = 0; v < kCopperTileSide; ++v)
        ASSERT_EQ(tile.row(v)[u], entry(p + v - top - 256)) << "frame " << f << " " << u << "," << v;
    }
    EXPECT_EQ(copper.wavePhase, phase + 3);  // one step a frame, whatever the column count
  }
}

TEST_F(CopperFixture, ScrollPositionMovesAndWrapsWithItsSpeed) {
  create();
  struct Case {
    float speed;
    int frames;
    float position;
  };
  const Case cases[] = {
      {-100, 3, 956},  // 56 - 100 wraps at 0
      {100, 8, 56},    // 1056 wraps at 1000
      {0, 4, 256},
  };
  for (const Case& c : cases) {
    // Each case starts again from 256, otherwise the scroll of the case before would carry over.
    copper.position = kCopperStartPosition;
    SetCopperMotion(fx, renderer, 0, 0, 0, 0, c.speed);
    for (int i = 0; i < c.frames; ++i) frame();
    EXPECT_FLOAT_EQ(copper.position, c.position) << c.speed;
  }
  // At 0.2 entries a frame the bands move one entry every five frames.
  copper.position = kCopperStartPosition;
  // From 256 the position passes 256.2 and 256.4 and rounds to 257 at 256.6, in frame 3; the next
  // change comes at 257.6, in frame 8.
  SetCopperMotion(fx, renderer, 0, 0, 0, 0, 0.2f);
  std::vector<int> changes;
  int32_t last = rnd(copper.position);
  for (int i = 1; i <= 40; ++i) {
    frame();
    if (rnd(copper.position) != last) changes.push_back(i);
    // No frame may skip an entry. The 40 frames end near 264, so wrapping at 1000 cannot disturb
    // the difference.
    EXPECT_LE(rnd(copper.position) - last, 1);
    last = rnd(copper.position);
  }
  EXPECT_EQ(changes, (std::vector<int>{3, 8, 13, 18, 23, 28, 33, 38}));
}

TEST_F(CopperFixture, ShakeWidthAbove29RendersAs29) {
  // Builds everything anew for each run, so two runs differ in the shake width alone. The table is
  // filled before the area is created, and the frames are stored as copies.
  const auto framesWithShake = [](int32_t shake) {
    HeadlessBackend backend(test::DesktopOf(kWidth, kHeight));
    Renderer renderer(kWidth, kHeight);
    FXLib fx;
    ObjectNumberAllocator numbers;
    StartFXLib(fx, backend);
    FillCopperTable(fx, 0, ColourFromChannels(0, 100, 0));
    CreateCopperArea(fx, renderer, backend, numbers, 0, 48, kWidth, 384);
    SetCopperMotion(fx, renderer, 220, 1, shake, 2, 0.2f);
    std::vector<Surface> frames;
    for (int i = 0; i < 3; ++i) {
      renderer.clear(0);
      renderer.begin3D(kBackBuffer);
      DrawCopperArea(fx, renderer);
      renderer.end3D();
      frames.push_back(renderer.backBuffer());
    }
    return frames;
  };
  const std::vector<Surface> clamped = framesWithShake(29);
  const std::vector<Surface> shipped = framesWithShake(135);
  // A width of 28 must give other pictures; without this the equality of 29 and 135 would also
  // hold if shake had no effect.
  const std::vector<Surface> narrower = framesWithShake(28);
  for (size_t i = 0; i < clamped.size(); ++i) {
    EXPECT_EQ(shipped[i].pixels, clamped[i].pixels) << i;
    EXPECT_NE(narrower[i].pixels, clamped[i].pixels) << i;
  }
}

// The renderer leaves out a texture's key colour; black bands must still cover the area.
TEST_F(CopperFixture, BlackBandsCoverTheWholeArea) {
  FillCopperTable(fx, 0, 0);
  create(48, 384);
  SetCopperMotion(fx, renderer, 220, 1, 0, 0, 0.2f);
  // The area surface is painted in a colour the table lacks, so any pixel the tiles leave out
  // keeps 0x123456. The check reads this surface and not the back buffer, which is cleared to
  // black and would hide a gap.
  ASSERT_TRUE(renderer.beginDrawing(copper.areaSurface));
  renderer.drawBox(0, 0, kWidth, 384, 0x123456, true);
  renderer.endDrawing();
  frame();
  for (uint32_t pixel : renderer.spriteSurface(copper.areaSurface)->pixels) ASSERT_EQ(pixel, 0u);
}

}  // namespace
}  // namespace brontavel
