// The magnifying lens over the effect context: where it starts, the bounce limits, what the
// grab under its centre shows four times enlarged, and a golden frame over a background.
#include "core/slot_fields.h"
#include "effects/picture/lens.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "effects/picture/background.h"
#include "effects/test_pictures.h"
#include "support/effect_fixture.h"
#include "support/golden.h"

namespace brontavel {
namespace {

constexpr int kW = 640, kH = 480, kB = 48;
constexpr uint32_t kClear = 0x204060;

struct LensScene : test::EffectFixture {
  LensScene(int32_t size, int32_t x, int32_t y, float xSpeed, float ySpeed, int32_t opacity = 255)
      : EffectFixture(kW, kH, kB) {
    image.setInt32(SlotId::FGL, 0, size).setInt32(SlotId::FGL, 4, x);
    image.setInt32(SlotId::FGL, 8, y).setInt32(SlotId::FGL, 12, opacity);
    image.setFloat(SlotId::FGL, 16, xSpeed).setFloat(SlotId::FGL, 20, ySpeed);
    switches.lensEnabled = 1;
    LoadLens(lens, context);
  }
  Lens lens;
};

TEST(Lens, ZeroCentresAnAxis) {
  struct Case {
    int32_t size, x, y;
    float startX, startY;
  };
  const Case cases[] = {{128, 0, 0, 256, 176}, {128, 10, 0, 10, 176}, {101, 0, 7, 269.5f, 7}};
  for (const Case& c : cases) {
    LensScene scene(c.size, c.x, c.y, 0, 0);
    EXPECT_EQ(scene.lens.x, c.startX) << c.size << " " << c.x;
    EXPECT_EQ(scene.lens.y, c.startY) << c.size << " " << c.y;
  }
}

TEST(Lens, BouncesInsideThePlayfield) {
  LensScene scene(128, 0, 0, 4, -4);
  float left = kW, right = 0, top = kH, bottom = 0;
  for (int f = 0; f < 600; ++f) {
    scene.frame([&] { DrawLens(scene.lens, scene.context); });
    left = std::min(left, scene.lens.x), right = std::max(right, scene.lens.x);
    top = std::min(top, scene.lens.y), bottom = std::max(bottom, scene.lens.y);
  }
  EXPECT_EQ(left, 0);
  EXPECT_EQ(right, kW - 128);
  EXPECT_EQ(top, kB);
  EXPECT_EQ(bottom, kH - kB - 128);
}

TEST(Lens, MagnifiesTheSquareUnderItsCentreFourTimesAsADisc) {
  // 8-pixel cells under the centred lens's grab at (304, 224): black at the top left, magenta
  // beside it, white elsewhere.
  LensScene scene(128, 0, 0, 0, 0);
  const Surface& shown = scene.frame(
      [&] {
        Renderer& r = scene.renderer;
        r.beginDrawing(kBackBuffer);
        r.drawBox(304, 224, 32, 32, 0xFFFFFF, true);
        r.drawBox(304 + 8, 224 + 8, 8, 8, 0x000000, true);
        r.drawBox(304 + 16, 224 + 8, 8, 8, 0xFF00FF, true);
        r.endDrawing();
        DrawLens(scene.lens, scene.context);
      },
      kClear);
  // The lens is 128 pixels from (256, 176): each source cell is 32 pixels wide.
  const auto at = [&](int x, int y) { return shown.row(176 + y)[256 + x]; };
  EXPECT_EQ(at(48, 48), 0x000000u);  // black stays visible
  EXPECT_EQ(at(80, 48), kClear);     // magenta is see-through
  EXPECT_EQ(at(64, 100), 0xFFFFFFu);
  EXPECT_EQ(at(3, 3), kClear);       // outside the disc
  EXPECT_EQ(at(124, 124), kClear);
  EXPECT_EQ(at(4, 64), 0xFFFFFFu);   // the disc reaches the edges' middles
}

TEST(Lens, GoldenOverABackgroundPicture) {
  LensScene scene(160, 60, 90, 3.5f, 2.25f, 230);
  scene.image.setInt32(SlotId::BAK, 0, 2).setInt32(SlotId::BAK, 4, 1);
  scene.image.setInt32(SlotId::BAK, 20, 1);
  scene.image.setBytes(SlotId::BAK, BAKFields::picture.offset,
                       test::PaintedPicture(160, 120, [](int x, int y) {
                         return test::Rings(x, y, 160, 120);
                       }));
  Background background;
  LoadBackground(background, scene.context);
  for (int f = 0; f < 50; ++f)
    scene.frame([&] {
      DrawBackground(background, scene.context);
      DrawLens(scene.lens, scene.context);
    });
  ExpectMatchesGolden(scene.renderer.backBuffer(), "lens-over-background");
}

}  // namespace
}  // namespace brontavel
