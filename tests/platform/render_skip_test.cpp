// The renderer's fast-forward switch: with screen draws skipped, every kind of draw leaves
// the back buffer as it was and draws on a sprite exactly as it does without the switch;
// reading the undrawn screen is noted, reading a sprite is not.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/render.h"

namespace brontavel {
namespace {

constexpr int kSide = 16;
constexpr int kSource = 1, kTarget = 2;

// Registers one 8x8 picture under kSource as a sprite, a 3D sprite and an image, so each kind of
// draw finds its source. A failed ASSERT here returns from this helper only, and the calling test
// runs on.
void MakeSource(Renderer& r) {
  ASSERT_TRUE(r.createSprite(kSource, 8, 8));
  Surface& s = *r.spriteSurface(kSource);
  // Each pixel gets its own colour: x * 8 + y runs from 0 to 63, giving 0x203040 to 0x20307F, so a
  // shifted or swapped pixel shows up in a comparison.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) s.row(y)[x] = 0x203040u + static_cast<uint32_t>(x * 8 + y);
  // Only pixel (0, 0) has the key colour.
  r.setSpriteKey(kSource, 0x203040);
  r.createSprite3D(kSource);
  r.createImageFromSurface(kSource, s);
}

// A draw onto target (kBackBuffer or a sprite).
using Draw = std::function<void(Renderer&, int target)>;

TEST(RenderSkip, SkippedDrawsLeaveTheScreenAndDrawOnSprites) {
  const TexturedVertex triangle[3] = {{-3, -3, 6, 0, 0}, {3, -3, 6, 1, 0}, {0, 3, 6, 0, 1}};
  // The lambdas below capture both arrays by reference, so the arrays must outlive the cases.
  const SpriteColumn columns[2] = {{1, 2, 3}, {4, 5, 6}};
  struct Case {
    const char* name;
    Draw draw;
  };
  const Case cases[] = {
      {"show", [](Renderer& r, int t) { r.setDisplayTarget(t); r.showSprite(kSource, 3, 2); }},
      {"show keyed", [](Renderer& r, int t) { r.setDisplayTarget(t); r.showSpriteKeyed(kSource, 1, 1); }},
      {"columns", [&](Renderer& r, int t) { r.setDisplayTarget(t); r.showSpriteColumns(kSource, 0, 2, 6, columns, 2, false); }},
      {"block", [](Renderer& r, int t) {
         r.beginDrawing(t);
         r.plot(1, 1, 0xFF0000);
         r.drawLine(0, 0, 15, 9, 0x00FF00);
         r.drawBox(2, 2, 5, 5, 0x0000FF, true);
         r.drawDisc(8, 8, 4, 0xFFFF00);
         r.drawText(0, 0, "Hi", 0xFFFFFF, 0x101010);
         r.drawSpriteStretched(kSource, {0, 0, 8, 8}, 0, 0, 16, 12);
         r.drawImageStretched(kSource, {0, 0, 8, 8}, 4, 4, -4, 4);
         r.endDrawing();
       }},
      {"3D sprite", [](Renderer& r, int t) {
         r.begin3D(t);
         // The result must be true with the switch on as well, since this runs in both passes.
         EXPECT_TRUE(r.showSprite3D(kSource, 2, 3, 200));
         r.end3D();
       }},
      {"triangles and viewport", [&](Renderer& r, int t) {
         r.begin3D(t);
         r.setViewport({1, 1, 12, 12});
         r.clearViewport(0x445566);
         r.drawTriangles(kSource, triangle, 3);
         r.resetViewport();
         r.end3D();
       }},
      {"clear", [](Renderer& r, int) { r.clear(0x778899); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Surface> drawnOnSprite;
    for (bool skipped : {false, true}) {
      // A new renderer for each pass keeps drawn pixels and the read note from carrying over.
      Renderer r(kSide, kSide);
      MakeSource(r);
      ASSERT_TRUE(r.createSprite(kTarget, kSide, kSide));
      // Clearing comes before the switch is set, because a skipped clear would leave the screen as
      // it was.
      r.clear(0x010203);
      const Surface before = r.backBuffer();
      r.setScreenDrawsSkipped(skipped);
      c.draw(r, kBackBuffer);
      // With the switch off the pixels must differ, which proves that the case draws something
      // visible; with it on they must match.
      EXPECT_EQ(r.backBuffer().pixels == before.pixels, skipped) << "on the screen";
      c.draw(r, kTarget);
      // Copied because the renderer ends with this pass; index 0 holds the normal result, index 1
      // the skipped one.
      drawnOnSprite.push_back(*r.spriteSurface(kTarget));
      EXPECT_FALSE(r.screenReadWhileSkipped());
    }
    // The clear case ignores its target, so it has no sprite drawing to compare.
    if (std::string(c.name) != "clear") {
      EXPECT_TRUE(drawnOnSprite[0].pixels == drawnOnSprite[1].pixels) << "on a sprite";
    }
  }
}

TEST(RenderSkip, ReadingTheUndrawnScreenIsNoted) {
  struct Case {
    bool skipped;
    int surface;
    bool noted;
  };
  // The note needs both conditions: the switch on and the back buffer as the surface read.
  const Case cases[] = {
      {false, kBackBuffer, false}, {true, kTarget, false}, {true, kBackBuffer, true}};
  for (const Case& c : cases) {
    Renderer r(kSide, kSide);
    ASSERT_TRUE(r.createSprite(kTarget, 4, 4));
    r.setScreenDrawsSkipped(c.skipped);
    r.beginDrawing(c.surface);
    r.readPoint(1, 1);
    r.endDrawing();
    EXPECT_EQ(r.screenReadWhileSkipped(), c.noted) << c.skipped << " " << c.surface;
  }
}

}  // namespace
}  // namespace brontavel
