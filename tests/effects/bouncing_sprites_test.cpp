// The bouncing sprites over the effect context: the first frame's spring, the shared sprite's
// spin, facing the way of travel, the crowd's fade and the schedule's calls, and springs off a
// floor colour that the moving bars drew beneath them in the same frame.
#include "core/slot_fields.h"
#include "effects/picture/bouncing_sprites.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "effects/picture/moving_bars.h"
#include "effects/test_pictures.h"
#include "fxlib/mirror.h"
#include "support/effect_fixture.h"
#include "support/golden.h"

namespace brontavel {
namespace {

constexpr int kW = 640, kH = 480, kB = 48;
constexpr int kLayerType = 7;
// Written as float sums because the tests compare lifts with exact equality, and a literal such as
// -3.6f could round to other bits. The two values differ, so a landing on the floor is never
// counted as a spring off the floor colour.
constexpr float kLanded = -3.75f + 0.15f, kSprung = -2.75f + 0.15f;  // lifts after the frame

// Declared in the order in which SpriteScene writes the values into the FBB slot, four bytes each
// from offset 0. A size of -1 gives each sprite its own size, and a floorColour of -1 means no
// colour makes them spring.
struct SpriteFields {
  int32_t count = 10, size = 100, opacity = 100, spin = 0, floorLift = 0;
  int32_t wallColour = -1, floorColour = -1, mirror = 0, frames = 0, frameDelay = 0;
};

// A 24 x 16 ball, lit from the left so that a flip shows, on black (the sprites' key).
uint32_t Ball(int x, int y, int width) {
  // Doubled coordinates measure from the middle between the two central pixels, so the ball is
  // symmetric: with width 24, x = 0 gives -23 and x = 23 gives +23.
  const int dx = 2 * x + 1 - width, dy = 2 * y + 1 - 16;
  // The ellipse equation multiplied out to stay in integers. The corner (0, 0) at width 24 gives
  // 135424 + 129600 = 265024, above 147456, so it stays black.
  if (dx * dx * 16 * 16 + dy * dy * width * width > width * width * 16 * 16) return 0;
  // Each channel gets darker from left to right without carrying into the next: column 0 has
  // 0xD0B0B0 and column 23 has 0x465482.
  return 0x405080 + static_cast<uint32_t>(width - x) * 0x060402;
}

// The crowd is ready once the constructor returns. The fields and the picture have to be in the
// slot before LoadBouncingSprites runs, so a test passes its values in rather than setting them
// afterwards.
struct SpriteScene : test::EffectFixture {
  explicit SpriteScene(const SpriteFields& f, int width = kW, int height = kH, uint32_t seed = 1)
      : EffectFixture(width, height, kB, seed, test::DesktopOf(width, height)) {
    const int32_t fields[] = {f.count,       f.size,   f.opacity, f.spin,   f.floorLift,
                              f.wallColour, f.floorColour, f.mirror, f.frames, f.frameDelay};
    for (size_t i = 0; i < std::size(fields); ++i)
      image.setInt32(SlotId::FBB, 4 * i, fields[i]);
    // The animation frames lie side by side: 3 frames make a strip 72 pixels wide, and x % 24
    // paints the same ball in each. Counts of 0 and 1 both need a single picture.
    const int pictureWidth = 24 * std::max(f.frames, 1);
    image.setBytes(SlotId::FBB, FBBFields::picture.offset,
                   test::PaintedPicture(pictureWidth, 16, [](int x, int y) {
                     return Ball(x % 24, y, 24);
                   }));
    switches.bouncingSpritesEnabled = 1;
    LoadBouncingSprites(crowd, context);
  }
  void frames(int count) {
    for (int f = 0; f < count; ++f) frame([&] { DrawBouncingSprites(crowd, context); });
  }
  BouncingSprites crowd;
};

TEST(BouncingSprites, EverySpriteSpringsAtTheFirstFrame) {
  SpriteFields fields;
  fields.count = 40;
  fields.size = -1;
  SpriteScene scene(fields);
  ASSERT_EQ(scene.crowd.sprites.size(), 40u);
  for (const BouncingSprite& b : scene.crowd.sprites) {
    // With y growing downwards, each sprite starts on or below its floor. That is why the very
    // first frame must make all of them land.
    EXPECT_GE(b.y, static_cast<float>(b.floor));
    EXPECT_TRUE(b.w >= 6 && b.w <= 24) << b.w;  // 25..100 percent of 24
  }
  scene.frames(1);
  for (const BouncingSprite& b : scene.crowd.sprites) {
    EXPECT_EQ(b.lift, kLanded);
    EXPECT_TRUE(b.vy > -3.41f && b.vy < -1.69f) << b.vy;  // -(1.8..3.3) +- 0.1
  }
}

// The pixels a 3D sprite shows, drawn alone at (8, 8) on black.
Surface ShownAlone(Renderer& renderer, int sprite) {
  renderer.clear(0);
  renderer.begin3D(kBackBuffer);
  renderer.showSprite3D(sprite, 8, 8, 255);
  renderer.end3D();
  // Returned by value, because both calls in the comparison below draw into the same back buffer
  // and the second would overwrite the first one's pixels.
  return renderer.backBuffer();
}

// All seven sprites show the same picture number, so their turns pile up on one rotation. A
// reference copy turned once by the sum must then look the same.
TEST(BouncingSprites, SharedSpriteTurnsByTheSumOfAllTurns) {
  SpriteFields fields;
  fields.count = 7;
  fields.spin = 5;
  SpriteScene scene(fields, 64, 64, 5);
  scene.frames(1);
  float sum = 0;
  for (const BouncingSprite& b : scene.crowd.sprites) {
    EXPECT_EQ(b.sprite, scene.crowd.picture);
    sum += static_cast<float>(b.turn);
  }
  // If the turns nearly cancelled out, a crowd that applied only one sprite's turn could pass as
  // well.
  ASSERT_GT(std::abs(sum), 5.0f) << "a seed whose turns do not add up to one sprite's";
  Renderer& r = scene.renderer;
  const int reference = 1;
  ASSERT_TRUE(r.copySprite(scene.crowd.picture, reference) && r.createSprite3D(reference));
  r.rotateSprite3D(reference, sum, false);
  EXPECT_EQ(ShownAlone(r, scene.crowd.picture).pixels, ShownAlone(r, reference).pixels);
}

TEST(BouncingSprites, MirrorStartsRightAndFlipsAtEveryTurn) {
  for (int32_t frames : {0, 3}) {
    SpriteFields fields;
    fields.count = 6;
    fields.mirror = 1;
    fields.frames = frames;
    fields.frameDelay = 2;
    SpriteScene scene(fields, 120, 200);
    const size_t count = scene.crowd.sprites.size();
    for (const BouncingSprite& b : scene.crowd.sprites) EXPECT_GT(b.vx, 0);
    // Every copy of sprite 0: its own picture, or each of its frames.
    std::vector<int> copies;
    if (frames == 0) copies.push_back(scene.crowd.sprites[0].sprite);
    // The copies are stored frame by frame, one for each sprite: with 6 sprites, those of sprite 0
    // are at 0, 6 and 12.
    for (int f = 0; f < frames; ++f) copies.push_back(scene.crowd.frameCopies[f * count]);
    int turns = 0;
    for (int f = 0; f < 300; ++f) {
      const bool right = scene.crowd.sprites[0].vx > 0;
      // Both possible results are captured before the frame is drawn, since drawing flips the
      // copies in place and only afterwards is it known whether the sprite turned. Sprite 2 is
      // scratch space for the flipped one.
      std::vector<Surface> before, flipped;
      for (int copy : copies) {
        before.push_back(*scene.renderer.spriteSurface(copy));
        ASSERT_TRUE(scene.renderer.createSpriteFromSurface(2, before.back()));
        MirrorSprite(scene.renderer, 2, kMirrorLeftRightShort);
        flipped.push_back(*scene.renderer.spriteSurface(2));
      }
      scene.frames(1);
      // A change of sign in vx counts as a turn. The pixels must flip in that same frame and stay
      // untouched in the others.
      const bool turned = (scene.crowd.sprites[0].vx > 0) != right;
      turns += turned;
      for (size_t i = 0; i < copies.size(); ++i)
        ASSERT_EQ(scene.renderer.spriteSurface(copies[i])->pixels,
                  (turned ? flipped : before)[i].pixels)
            << "frames " << frames << " frame " << f;
    }
    // Without this lower bound the test would also pass if the sprite never reached a wall. Four
    // turns cover flips in both directions.
    EXPECT_GE(turns, 4) << frames;
  }
}

TEST(BouncingSprites, FadesInByTwoAndOutByFiveThenSwitchesItsEntryOff) {
  SpriteScene scene({});
  EXPECT_EQ(scene.crowd.largestOpacity, 255);
  scene.frames(126);
  EXPECT_EQ(scene.crowd.opacity, 252);
  scene.frames(10);
  // Only one more step fits: 252 + 2 = 254, while 256 would pass the largest opacity of 255.
  EXPECT_EQ(scene.crowd.opacity, 254);

  EXPECT_TRUE(BouncingSpritesReachedEnd(scene.crowd, scene.context));
  EXPECT_EQ(scene.switches.bouncingSpritesEnabled, -1);
  scene.frames(50);
  // 254 - 50 x 5 = 4. The next step would go below 0, so frame 51 hides the layer and clears the
  // switch instead.
  EXPECT_EQ(scene.crowd.opacity, 4);
  EXPECT_EQ(scene.layers.visible(kLayerType), -2);  // not touched yet
  scene.frames(1);
  EXPECT_EQ(scene.layers.visible(kLayerType), 0);
  EXPECT_EQ(scene.switches.bouncingSpritesEnabled, 0);
  EXPECT_EQ(scene.crowd.opacity, 0);

  // The fade-out has already left 0 here, so a nonzero value is planted to show that the restart
  // resets it.
  scene.crowd.opacity = 90;
  RestartBouncingSprites(scene.crowd, scene.context);
  EXPECT_EQ(scene.switches.bouncingSpritesEnabled, 1);
  EXPECT_EQ(scene.crowd.opacity, 0);
}

// The moving bars' brightest row, a colour the bar draws every frame wherever it swings.
struct BarsBeneath : SpriteScene {
  explicit BarsBeneath(SpriteFields fields) : SpriteScene(WithBarColour(fields)) {}
  // Static because it runs while the base class's argument is being built, before the object has
  // usable members.
  static SpriteFields WithBarColour(SpriteFields fields) {
    // Slot colours keep red in the lowest byte, while the back buffer keeps it in the highest: the
    // same colour reads 0xB4AAFA there.
    if (fields.floorColour == 0) fields.floorColour = 180 | 170 << 8 | 250 << 16;
    return fields;
  }
  // The constructor loads only the sprites, so a test calls this before it draws any frame with
  // bars.
  void loadBars() {
    image.setInt32(SlotId::COP, 0, 1).setInt32(SlotId::COP, 4, 1);
    image.setInt32(SlotId::COP, 8, 64).setColour(SlotId::COP, 12, 180, 170, 250);
    LoadMovingBars(bars, context);
  }
  int framesWithSprings(int count) {
    int springs = 0;
    for (int f = 0; f < count; ++f) {
      // The bars must come first: the sprites look for their floor colour among the pixels already
      // drawn in this frame.
      frame([&] {
        DrawMovingBars(bars, context);
        DrawBouncingSprites(crowd, context);
      });
      springs += std::count_if(crowd.sprites.begin(), crowd.sprites.end(),
                               [](const BouncingSprite& b) { return b.lift == kSprung; });
    }
    return springs;
  }
  MovingBars bars;
};

TEST(BouncingSprites, FloorColourDrawnBeneathMakesThemSpring) {
  SpriteFields fields;
  fields.count = 30;
  for (int32_t floorColour : {0, -1}) {  // 0: the bar's colour
    fields.floorColour = floorColour;
    BarsBeneath scene(fields);
    scene.loadBars();
    const uint32_t barColour = 0xB4AAFA;
    bool barDrawn = false;
    // Drawn without the sprites, so the colour found below can come only from the bars. If it were
    // absent, the spring counts would prove nothing.
    scene.frame([&] { DrawMovingBars(scene.bars, scene.context); });
    for (int y = 0; y < kH; ++y) barDrawn = barDrawn || scene.renderer.backBuffer().row(y)[5] == barColour;
    ASSERT_TRUE(barDrawn);
    const int springs = scene.framesWithSprings(300);
    if (floorColour >= 0)
      EXPECT_GT(springs, 30);
    else
      EXPECT_EQ(springs, 0);
  }
}

TEST(BouncingSprites, GoldenSpringingOffTheMovingBars) {
  SpriteFields fields;
  fields.count = 40;
  fields.size = -1;
  fields.spin = 3;
  fields.floorColour = 0;
  BarsBeneath scene(fields);
  scene.loadBars();
  scene.framesWithSprings(160);
  ExpectMatchesGolden(scene.renderer.backBuffer(), "bouncing-sprites-bars");
}

}  // namespace
}  // namespace brontavel
