// The reflection over the effect context: both layouts, what each frame lays where, the
// opacity and the tint, the 3D pass its load opens, and a golden frame over text.
#include "effects/picture/reflection.h"

#include <gtest/gtest.h>

#include <string>

#include "support/effect_fixture.h"
#include "support/golden.h"

namespace brontavel {
namespace {

constexpr int kW = 640, kH = 480, kB = 48;
constexpr uint32_t kClear = 0x102030, kRed = 0xC00000, kBlue = 0x0000C0;

// The tests fill this by position, so the field order is part of their meaning; the constructor
// below turns it into slot values.
struct ReflectionFields {
  int32_t autoLayout = 0, sourceTop = 0, sourceHeight = 0, reflectionHeight = 0;
  int32_t opacity = 255, targetTop = 0;
  uint8_t tintRed = 0, tintGreen = 0, tintBlue = 0;
};

struct ReflectionScene : test::EffectFixture {
  explicit ReflectionScene(const ReflectionFields& f) : EffectFixture(kW, kH, kB) {
    image.setInt32(SlotId::COP, 52, f.autoLayout).setInt32(SlotId::COP, 56, f.sourceTop);
    image.setInt32(SlotId::COP, 60, f.sourceHeight).setInt32(SlotId::COP, 64, f.reflectionHeight);
    image.setInt32(SlotId::COP, 68, f.opacity).setInt32(SlotId::COP, 72, f.targetTop);
    image.setColour(SlotId::COP, 76, f.tintRed, f.tintGreen, f.tintBlue);
    switches.reflectionEnabled = 1;
    // The load comes last in the constructor since it reads the image and the switch set above it.
    LoadReflection(reflection, context);
  }
  Reflection reflection;
  // The source band red above blue, under the reflection.
  const Surface& frameOverBands(int top, int height) {
    return frame(
        [&] {
          // The bands are drawn inside the frame's callback, before DrawReflection, because the
          // reflection takes its rows from what the back buffer holds at that moment.
          renderer.beginDrawing(kBackBuffer);
          renderer.drawBox(0, top, kW, height / 2, kRed, true);
          renderer.drawBox(0, top + height / 2, kW, height - height / 2, kBlue, true);
          renderer.endDrawing();
          DrawReflection(reflection, context);
        },
        kClear);
  }
  uint32_t at(int y) const { return renderer.backBuffer().row(y)[kW / 2]; }
};

TEST(Reflection, LayoutsFromTheBorderOrByPercentage) {
  struct Case {
    ReflectionFields fields;
    int32_t sourceTop, reflectionHeight, targetTop;
  };
  // In the first case auto layout ignores the fields 300, 77 and 5: the source starts at the
  // border, 48, and the reflection fills 480 - 96 - 100 = 284 rows from 148. Manual layout keeps
  // both tops and reads the height as a percentage of the source.
  const Case cases[] = {
      {{1, 300, 100, 77, 255, 5}, kB, kH - 2 * kB - 100, kB + 100},  // rows 48..147 into 148..431
      {{0, 100, 100, 50, 255, 300}, 100, 50, 300},
      {{0, 100, 30, 33, 255, 300}, 100, 9, 300},  // 0.3 x 33 = 9.9, truncated
  };
  for (const Case& c : cases) {
    const ReflectionSettings s =
        ReflectionLayout({c.fields.autoLayout, c.fields.sourceTop, c.fields.sourceHeight,
                          c.fields.reflectionHeight, 255, c.fields.targetTop, 0},
                         kH, kB);
    EXPECT_EQ(s.sourceTop, c.sourceTop);
    EXPECT_EQ(s.reflectionHeight, c.reflectionHeight);
    EXPECT_EQ(s.targetTop, c.targetTop);
  }
}

TEST(Reflection, AutoLayoutLaysTheTopOfThePlayfieldUpsideDownBelowIt) {
  ReflectionScene scene({1, 0, 100, 0, 255, 0});
  scene.frameOverBands(kB, 100);
  // 100 rows stretched over the 284 rows 148..431: blue (the bottom) first, red last.
  EXPECT_EQ(scene.at(kB + 99), kBlue);
  // Each half of the source becomes 142 rows, so blue covers rows 148 to 289 and red 290 to 431;
  // the samples at 280 and 300 lie on either side of the change.
  EXPECT_EQ(scene.at(150), kBlue);
  EXPECT_EQ(scene.at(280), kBlue);
  EXPECT_EQ(scene.at(300), kRed);
  EXPECT_EQ(scene.at(431), kRed);
  EXPECT_EQ(scene.at(432), kClear);
}

TEST(Reflection, ManualLayoutSquashesTheBandToItsPercentage) {
  ReflectionScene scene({0, 100, 100, 50, 255, 300});
  scene.frameOverBands(100, 100);
  // Half of 100 rows is 50, so the reflection covers rows 300 to 349. The samples sit just outside
  // and just inside both ends.
  EXPECT_EQ(scene.at(299), kClear);
  EXPECT_EQ(scene.at(301), kBlue);
  EXPECT_EQ(scene.at(348), kRed);
  EXPECT_EQ(scene.at(350), kClear);
}

TEST(Reflection, OpacityZeroShowsOnlyTheTint) {
  struct Case {
    uint8_t tintBlue;
    uint32_t target;
  };
  // A black tint paints nothing and the clear colour stays, while a tint of 90, or 0x5A, replaces
  // the clear colour rather than adding to it.
  for (const Case& c : {Case{0, kClear}, Case{90, 0x00005A}}) {
    ReflectionScene scene({0, 100, 100, 100, 0, 300, 0, 0, c.tintBlue});
    scene.frameOverBands(100, 100);
    for (int y : {300, 350, 399}) EXPECT_EQ(scene.at(y), c.target) << int{c.tintBlue} << " " << y;
    EXPECT_EQ(scene.at(400), kClear);
  }
}

TEST(Reflection, LoadOpensAPassSoTheTexturedObjectMakesNoDepthBuffer) {
  ReflectionScene scene({1, 0, 100, 0, 128, 0});
  // The pass must be open during the load and closed again when it returns.
  EXPECT_TRUE(scene.controls.passOpenedDuringLoad);
  EXPECT_FALSE(scene.renderer.in3D());
  EXPECT_FALSE(scene.renderer.hasDepthBuffer());
}

TEST(Reflection, GoldenReflectionOfTextOverATint) {
  ReflectionScene scene({1, 0, 150, 0, 150, 0, 0, 40, 90});
  scene.frame(
      [&] {
        Renderer& r = scene.renderer;
        r.beginDrawing(kBackBuffer);
        // The eight lines start at rows 56 to 175 and the disc spans rows 78 to 158, inside the
        // 150 source rows 48 to 197 that are mirrored below.
        for (int line = 0; line < 8; ++line)
          r.drawText(40 + line * 12, kB + 8 + line * 17,
                     "A TEXT OVER THE WATER " + std::to_string(line), 0xFFFFFF - 0x201000u * line,
                     kNoBackColour);
        r.drawDisc(520, kB + 70, 40, 0xF0C020);
        r.endDrawing();
        DrawReflection(scene.reflection, scene.context);
      },
      kClear);
  ExpectMatchesGolden(scene.renderer.backBuffer(), "reflection-text-tint");
}

}  // namespace
}  // namespace brontavel
