// The background picture and the mask over the effect context: the motion of every mode with
// its wraps, which neighbours the load makes, the gaps a short placement leaves, mirrored
// copies meeting edge to matching edge; the mask's picture, empty slot and desktop snapshot.
#include "core/slot_fields.h"
#include "effects/picture/background.h"

#include <gtest/gtest.h>

#include "effects/picture/mask.h"
#include "effects/picture/starfield.h"
#include "effects/test_pictures.h"
#include "support/effect_fixture.h"
#include "support/golden.h"

namespace brontavel {
namespace {

constexpr int kW = 640, kH = 480, kB = 48;
constexpr uint32_t kClear = 0x0000FF;  // no picture pixel, nor a blend of two, is pure blue

struct BackgroundFields {
  int32_t xSpeed = 0, xMode = 0, ySpeed = 0, yMode = 0, mirror = 0, placement = 1;
};

struct BackgroundScene : test::EffectFixture {
  BackgroundScene(const BackgroundFields& f, int width = kW, int height = kH,
                  int pictureWidth = 64, int pictureHeight = 48)
      : EffectFixture(width, height, kB) {
    image.setInt32(SlotId::BAK, 0, f.xSpeed).setInt32(SlotId::BAK, 4, f.xMode);
    image.setInt32(SlotId::BAK, 8, f.ySpeed).setInt32(SlotId::BAK, 12, f.yMode);
    image.setInt32(SlotId::BAK, 16, f.mirror).setInt32(SlotId::BAK, 20, f.placement);
    picture = test::PaintedSurface(pictureWidth, pictureHeight, [&](int x, int y) {
      return test::Rings(x, y, pictureWidth, pictureHeight);
    });
    image.setBytes(SlotId::BAK, BAKFields::picture.offset, EncodeBmp(picture));
    switches.backgroundEnabled = 1;
    LoadBackground(background, context);
  }
  const Surface& frames(int count) {
    for (int f = 0; f < count; ++f) frame([&] { DrawBackground(background, context); }, kClear);
    return renderer.backBuffer();
  }
  Surface picture;
  Background background;
};

TEST(Background, ModesMoveAndWrapTheMainTile) {
  struct Case {
    BackgroundFields fields;
    int frames;
    int32_t x, y;
  };
  const Case cases[] = {
      {{2, 1}, 320, 640, 0},    // at the right edge, not past it
      {{2, 1}, 321, -640, 0},   // past it: a whole tile before the left edge
      {{2, 2}, 3, -6, 0},       // reversed
      {{2, 2}, 321, 640, 0},    // past the left wrap: back at the right edge
      {{100, 3, 100, 3}, 1, 100, 2},  // cos on x, sin on y
      {{100, 4, 100, 4}, 1, -2, -100},  // reversed, and sin on x, cos on y
      {{4, 3, 4, 3}, 360, 0, 0},        // a whole circle
      {{0, 0, 7, 1}, 2, 0, 14},
      {{0, 0, 7, 2}, 2, 0, -14},
      {{0, 1, 0, 1}, 5, 0, 0},  // moving modes at speed 0 stand still
  };
  for (const Case& c : cases) {
    BackgroundScene scene(c.fields);
    scene.frames(c.frames);
    EXPECT_EQ(scene.background.x, c.x) << c.fields.xMode << " " << c.frames;
    EXPECT_EQ(scene.background.y, c.y) << c.fields.yMode << " " << c.frames;
  }
}

TEST(Background, NeighboursFollowTheMovingAxes) {
  struct Case {
    BackgroundFields fields;
    bool horizontal, vertical, diagonal;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, false, false, false},
      {{2, 1, 0, 0}, true, false, false},
      {{0, 1, 0, 0}, true, false, false},  // a moving mode makes it even at speed 0
      {{0, 0, 2, 1}, false, true, false},  // the y axis alone
      {{0, 1, 2, 1}, true, true, false},   // no diagonal without an x speed
      {{2, 1, 2, 1}, true, true, true},
  };
  for (const Case& c : cases) {
    BackgroundScene scene(c.fields);
    const auto& tiles = scene.background.tiles;
    EXPECT_NE(tiles[kMainTile], kNoObjectNumber);
    EXPECT_EQ(tiles[kHorizontalTile] != kNoObjectNumber, c.horizontal) << c.fields.xMode;
    EXPECT_EQ(tiles[kVerticalTile] != kNoObjectNumber, c.vertical) << c.fields.yMode;
    EXPECT_EQ(tiles[kDiagonalTile] != kNoObjectNumber, c.diagonal) << c.fields.xSpeed;
  }
}

TEST(Background, NeighbourKeepsTheScreenCoveredThroughTheWrap) {
  BackgroundScene scene({2, 1});
  for (int f = 1; f <= 330; ++f) {
    const Surface& shown = scene.frames(1);
    for (int y = 0; y < kH; y += 60)
      for (int x = 0; x < kW; x += 4)
        ASSERT_NE(shown.row(y)[x], kClear) << "frame " << f << " at " << x << "," << y;
  }
  EXPECT_EQ(scene.background.x, -640 + 2 * 9);
}

TEST(Background, BorderPlacementLeavesTwoBordersBetweenTheCopies) {
  BackgroundScene scene({0, 0, 100, 1, 0, 2});
  const Surface& shown = scene.frames(3);  // main tile at 348, its neighbour at -132
  const int gapTop = -132 + (kH - 2 * kB), gapEnd = 348;
  EXPECT_EQ(gapEnd - gapTop, 2 * kB);
  for (int x : {0, 320, kW - 1}) {
    EXPECT_NE(shown.row(gapTop - 1)[x], kClear);
    for (int y = gapTop; y < gapEnd; ++y) ASSERT_EQ(shown.row(y)[x], kClear) << y;
    EXPECT_NE(shown.row(gapEnd)[x], kClear);
  }
}

// The screen column x of a tiling whose main tile starts at origin: mirrored copies fold the
// picture back at each seam, plain copies repeat it.
int TileColumn(int x, int origin, int side, bool mirrored) {
  const int u = x - origin;
  if (u >= 0) return u;
  return mirrored ? -u - 1 : u + side;
}

TEST(Background, CopiesMeetEdgeToMatchingEdgeWhenMirrored) {
  constexpr int kSmallW = 160, kSmallH = 120;
  for (int32_t mirror : {1, 0}) {
    // A picture the size of the screen, centred, so every copy shows at its natural size.
    BackgroundScene scene({7, 1, 5, 1, mirror, 0}, kSmallW, kSmallH, kSmallW, kSmallH);
    const Surface& shown = scene.frames(3);
    ASSERT_EQ(scene.background.x, 21);
    ASSERT_EQ(scene.background.y, 15);
    for (int y = 0; y < kSmallH; ++y)
      for (int x = 0; x < kSmallW; ++x) {
        const int u = TileColumn(x, 21, kSmallW, mirror != 0);
        const int v = TileColumn(y, 15, kSmallH, mirror != 0);
        ASSERT_EQ(shown.row(y)[x], scene.picture.row(v)[u]) << mirror << " " << x << "," << y;
      }
  }
}

TEST(Background, GoldenMirroredTilesCircling) {
  BackgroundScene scene({6, 3, 5, 3, 1, 1});
  ExpectMatchesGolden(scene.frames(40), "background-mirrored-circling");
}

struct MaskScene : test::EffectFixture {
  MaskScene(int32_t displayMode, int32_t nativeSurface, bool withPicture,
            HeadlessSettings settings = {})
      : EffectFixture(kW, kH, kB, 1, std::move(settings)) {
    screen.displayMode = displayMode;
    screen.nativeSurface = nativeSurface;
    screen.transparentColour = 255 | 255 << 16;  // magenta
    if (withPicture) image.setBytes(SlotId::MSK, MSKFields::picture.offset, WindowShape());
    switches.maskEnabled = 1;
  }
  // A dark frame with rounded corners around a magenta window.
  static std::vector<uint8_t> WindowShape() {
    return test::PaintedPicture(64, 48, [](int x, int y) -> uint32_t {
      const bool inside = x >= 6 && x < 58 && y >= 6 && y < 42;
      if (inside) return 0xFF00FF;
      return (x + y) % 8 < 4 ? 0x303848 : 0x202430;
    });
  }
  Mask mask;
};

TEST(Mask, PictureSnapshotOrNothing) {
  constexpr uint32_t kDesktop = 0x5A7A3C, kUnder = 0x102030;
  HeadlessSettings desktop = test::DesktopOf(1280, 960);
  desktop.desktopPicture = test::PaintedSurface(1280, 960, [](int x, int y) {
    return x >= 320 && y >= 240 ? kDesktop : 0xFFFFFFu;  // the window sits at (320, 240)
  });
  enum Shows { kNothing, kPicture, kSnapshot };
  struct Case {
    int32_t displayMode, nativeSurface;
    bool picture;
    Shows shows;
  };
  const Case cases[] = {
      {0, 0, true, kPicture},
      {0, 1, true, kSnapshot},
      {2, 1, false, kSnapshot},
      {1, 1, true, kPicture},  // full screen has no window to be the size of
      {0, 0, false, kNothing},
  };
  for (const Case& c : cases) {
    MaskScene scene(c.displayMode, c.nativeSurface, c.picture, desktop);
    LoadMask(scene.mask, scene.context);
    const Surface& shown = scene.frame([&] { DrawMask(scene.mask, scene.context); }, kUnder);
    const uint32_t middle = shown.row(kH / 2)[kW / 2], corner = shown.row(2)[2];
    const char* label = c.picture ? "picture" : "no picture";
    switch (c.shows) {
      case kNothing:
        EXPECT_EQ(middle, kUnder) << label;
        EXPECT_EQ(corner, kUnder) << label;
        break;
      case kPicture:
        EXPECT_EQ(middle, kUnder) << c.displayMode;  // the magenta window lets it through
        EXPECT_NE(corner, kUnder) << c.displayMode;
        break;
      case kSnapshot:
        EXPECT_EQ(middle, kDesktop) << c.displayMode;
        EXPECT_EQ(corner, kDesktop) << c.displayMode;
        break;
    }
  }
}

TEST(Mask, GoldenWindowShapeOverAStarfield) {
  MaskScene scene(0, 0, true, test::DesktopOf(kW, kH));
  LoadMask(scene.mask, scene.context);
  Starfield stars;
  scene.image.setInt32(SlotId::STA, 0, 600).setInt32(SlotId::STA, 4, 5);
  ReadStarfieldSettings(stars, scene.context);
  LoadStarfield(stars, scene.context);
  for (int f = 0; f < 20; ++f)
    scene.frame([&] {
      DrawStarfield(stars, scene.context);
      DrawMask(scene.mask, scene.context);
    });
  ExpectMatchesGolden(scene.renderer.backBuffer(), "mask-over-starfield");
}

}  // namespace
}  // namespace brontavel
