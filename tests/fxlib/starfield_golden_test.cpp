// Whole starfield frames as the demo draws them on a 640 x 480 screen with 40-pixel borders,
// after some frames of motion, against their golden pictures.
#include <gtest/gtest.h>

#include <cmath>

#include "fxlib/fxlib.h"
#include "fxlib/textures.h"
#include "platform/headless/headless_backend.h"
#include "platform/picture.h"
#include "platform/render.h"
#include "support/golden.h"

namespace brontavel {
namespace {

constexpr int kWidth = 640, kHeight = 480, kBorder = 40;
// Not pure black, so stars plotted in black still leave a mark in the golden picture.
constexpr uint32_t kClearColour = 0x000010;

struct StarfieldFrames : ::testing::Test {
  HeadlessBackend backend{[] {
    HeadlessSettings settings;
    settings.desktop = {kWidth, kHeight, 60};
    return settings;
  }()};
  Renderer renderer{kWidth, kHeight};
  FXLib fx;
  ObjectNumberAllocator numbers;

  void SetUp() override {
    // Star positions are drawn from this generator, so the seed has to be set before a test
    // creates its stars. Another seed, or an extra random draw on the way, changes the pictures.
    backend.seedRandom(1825);
    StartFXLib(fx, backend);
  }
};

// A soft white dot: the kind of picture a textured starfield carries.
std::vector<uint8_t> dotPicture() {
  Surface dot(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      // Distance from the centre of the 16 x 16 grid, scaled so that 1 is a radius of 8 pixels; a
      // corner gives about 1.33 and stays black.
      const float d = std::hypot(x - 7.5f, y - 7.5f) / 8.0f;
      const uint32_t v = d >= 1 ? 0 : static_cast<uint32_t>(255 * (1 - d));
      // Blue gets 40 extra, capped at 255 so that it cannot spill into green. The factor (v > 0)
      // keeps pixels outside the dot fully black.
      dot.row(y)[x] = v << 16 | v << 8 | std::min(255u, v + 40 * (v > 0));
    }
  return EncodeBmp(dot);
}

TEST_F(StarfieldFrames, TurningLayeredPixelStars) {
  const StarArea area = Stars2DArea(kWidth, kHeight, kBorder, false);
  CreateStars2D(fx, backend, 1825, 7, 0.5f, area.x, area.y, area.width, area.height);
  SetStars2DLayerGreys(fx, 7);
  float direction = 0;
  for (int frame = 0; frame < 120; ++frame) {
    renderer.clear(kClearColour);
    DrawStars2DPixels(fx, renderer, backend);
    // Set after drawing, so a heading first shows in the following frame: the last of the 120
    // frames is drawn with 59, not 59.5.
    SetStars2DDirection(fx, direction);
    direction += 0.5f;
  }
  ExpectMatchesGolden(renderer.backBuffer(), "starfield-2d-pixels");
}

// Eleven 8 x 8 frames, one per layer, each a diamond brighter and bluer than the one before,
// on black (the transparent colour).
std::vector<uint8_t> layerStrip() {
  Surface strip(88, 8);
  for (int frame = 0; frame <= 10; ++frame)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // The sums are whole numbers from 1 to 7, so 3.6 keeps those up to 3: a diamond six pixels
        // across with a black rim inside its frame.
        if (std::abs(x - 3.5f) + std::abs(y - 3.5f) > 3.6f) continue;
        // Runs from 80 to 250, so it fits in one colour byte.
        const uint32_t level = 80 + 17 * static_cast<uint32_t>(frame);
        strip.row(y)[frame * 8 + x] = level << 16 | level << 8 | 255;
      }
  return EncodeBmp(strip);
}

TEST_F(StarfieldFrames, LayeredPictureStars) {
  const std::vector<uint8_t> picture = layerStrip();
  const StarArea area = Stars2DArea(kWidth, kHeight, kBorder, true);
  CreateStars2D(fx, backend, 400, 10, 0.5f, area.x, area.y, area.width, area.height);
  // The last layer argument of 10 gives layers 0.5 and 1 to 10, which is why the strip needs
  // eleven frames. Slot 0 must match the slot passed to the draw call.
  ASSERT_TRUE(SetStars2DPicture(fx, renderer, numbers, 0, picture.data(), picture.size()));
  for (int frame = 0; frame < 120; ++frame) {
    renderer.clear(kClearColour);
    DrawStars2DPicture(fx, renderer, backend, 0);
  }
  ExpectMatchesGolden(renderer.backBuffer(), "starfield-2d-picture");
}

TEST_F(StarfieldFrames, SpinningPixelCloud) {
  CreateStars3D(fx, backend, 1825, 70.0f, 0, kBorder + 5, kWidth, kHeight - kBorder);
  for (int frame = 0; frame < 60; ++frame) {
    renderer.clear(kClearColour);
    DrawStars3DPixels(fx, renderer);
    // Steps are in hundredths of a radian, so 0.1 turns the cloud by 0.001 per frame, starting
    // with the second frame.
    SetStars3DStepY(fx, 0.1f);
    SetStars3DStepZ(fx, 0.1f);
  }
  ExpectMatchesGolden(renderer.backBuffer(), "starfield-3d-pixels");
}

TEST_F(StarfieldFrames, TexturedCloud) {
  const std::vector<uint8_t> picture = dotPicture();
  ASSERT_TRUE(SetTexture3D(fx, renderer, numbers, 99, picture.data(), picture.size()));
  CreateStars3D(fx, backend, 1825, 70.0f, 0, kBorder + 5, kWidth, kHeight - kBorder);
  for (int frame = 0; frame < 60; ++frame) {
    renderer.clear(kClearColour);
    // Textured stars are drawn between begin3D and end3D, after the clear.
    ASSERT_TRUE(renderer.begin3D());
    DrawStars3DTextured(fx, renderer, 99, 1);
    renderer.end3D();
    SetStars3DStepX(fx, 0.1f);
  }
  ExpectMatchesGolden(renderer.backBuffer(), "starfield-3d-textured");
}

}  // namespace
}  // namespace brontavel
