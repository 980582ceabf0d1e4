// Mirroring a sprite in place: each flag alone and combined, pixel for pixel.
#include "fxlib/mirror.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/render.h"

namespace brontavel {
namespace {

constexpr int kW = 5, kH = 3;

uint32_t original(int x, int y) { return static_cast<uint32_t>(y * 16 + x + 1); }

TEST(MirrorSprite, FlagsTurnTheSpriteOverInPlace) {
  struct Case {
    int flags;
    std::function<uint32_t(int x, int y)> expected;
  };
  const Case cases[] = {
      {0, [](int x, int y) { return original(x, y); }},
      {kMirrorUpsideDown, [](int x, int y) { return original(x, kH - 1 - y); }},
      {kMirrorLeftRight, [](int x, int y) { return original(kW - 1 - x, y); }},
      {kMirrorUpsideDown | kMirrorLeftRight,
       [](int x, int y) { return original(kW - 1 - x, kH - 1 - y); }},
      // Source columns 0..w-2 land from column w backwards: column w is off the sprite and
      // the first two columns keep their pixels.
      {kMirrorLeftRightShort,
       [](int x, int y) { return x < 2 ? original(x, y) : original(kW - x, y); }},
  };
  for (const Case& c : cases) {
    Renderer renderer(8, 8);
    ASSERT_TRUE(renderer.createSprite(1, kW, kH));
    Surface& pixels = *renderer.spriteSurface(1);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) pixels.row(y)[x] = original(x, y);
    MirrorSprite(renderer, 1, c.flags);
    EXPECT_FALSE(renderer.drawingOpen());
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        EXPECT_EQ(pixels.row(y)[x], c.expected(x, y)) << "flags " << c.flags << " " << x << "," << y;
  }
}

}  // namespace
}  // namespace brontavel
