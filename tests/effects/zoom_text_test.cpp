// The zoom text through the whole player: which characters become letters and in which
// order, the swing, the zoom sizes, the opacity ramp, and a golden frame.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "display/screen.h"
#include "core/slot_fields.h"
#include "effects/text/zoom_text.h"
#include "effects/text_font_pictures.h"
#include "loop/effect_table.h"
#include "loop/engine.h"
#include "loop/layers.h"
#include "support/golden.h"
#include "support/headless_run.h"
#include "support/slot_image.h"

namespace brontavel {
namespace {

namespace Field {
// Byte offsets inside the ZIN slot. Each number is four bytes wide, so the offsets climb by 4 and
// the text starts at 44, after eleven numbers.
constexpr size_t fontSize = 0, rotateMode = 4, alphaRamp = 8, zoomMode = 12, step = 16, gap = 20,
                 amplitude = 24, x0 = 28, y0 = 32, xScale = 36, yScale = 40, text = 44;
}
constexpr size_t kZoomTextSwitch = 92;
// Must stay equal to the clear colour ZoomDemo writes (0x10, 0x20, 0x30), because a test compares
// whole frames with it to show that nothing was drawn.
constexpr uint32_t kClear = 0x102030;

// The defaults describe a plain run: 16-pixel cells, no turning, no opacity ramp, zoom mode 0. A
// test changes just the fields it is about.
struct ZoomSetting {
  int fontSize = 1, rotateMode = 0, alphaRamp = 0, zoomMode = 0;
  float step = 2;
  int gap = 0, amplitude = 50, x0 = 10, y0 = 200;
  float xScale = 1, yScale = 1;
  std::string text = "HELLO";
};

// Builds on the minimal demo, switches the zoom text on and fills its slot from the setting. With
// colourCells a glyph can be recognised by the colour of one pixel; without it the cells hold
// drawn letters, as the golden frame needs.
test::SlotImage ZoomDemo(const ZoomSetting& s, bool colourCells) {
  test::SlotImage image = test::MinimalDemo();
  image.setColour(SlotId::SCR, SCRFields::clearColour.offset, 0x10, 0x20, 0x30);
  image.setInt32(SlotId::DAT, kZoomTextSwitch, 1);
  const SlotId fonts[] = {SlotId::F08, SlotId::F16, SlotId::F32};
  for (int size = 1; size <= 2; ++size) {
    // Font size 1 gives 8 << 1 = 16 pixels and size 2 gives 32. The loop skips size 0, so F08 gets
    // no picture here and tests that look at glyphs use size 1 or 2.
    const int cell = 8 << size;
    image.setBytes(fonts[size], 0,
                   colourCells ? test::ColourCellFontPicture(cell) : test::TextFontPicture(cell),
                   true);
  }
  image.setInt32(SlotId::ZIN, Field::fontSize, s.fontSize)
      .setInt32(SlotId::ZIN, Field::rotateMode, s.rotateMode)
      .setInt32(SlotId::ZIN, Field::alphaRamp, s.alphaRamp)
      .setInt32(SlotId::ZIN, Field::zoomMode, s.zoomMode)
      .setFloat(SlotId::ZIN, Field::step, s.step)
      .setInt32(SlotId::ZIN, Field::gap, s.gap)
      .setInt32(SlotId::ZIN, Field::amplitude, s.amplitude)
      .setInt32(SlotId::ZIN, Field::x0, s.x0)
      .setInt32(SlotId::ZIN, Field::y0, s.y0)
      .setFloat(SlotId::ZIN, Field::xScale, s.xScale)
      .setFloat(SlotId::ZIN, Field::yScale, s.yScale)
      .setText(SlotId::ZIN, Field::text, s.text, 20);
  // RGI entries are 16 bytes apart from byte 16. The layer's type number both picks the entry and
  // is stored in it, so the two uses must agree.
  image.setInt32(SlotId::RGI, 16 + 16 * LayerType::ZoomText, LayerType::ZoomText)
      .setInt32(SlotId::RGI, 20 + 16 * LayerType::ZoomText, 1)
      .setInt32(SlotId::RGI, 4, 40);
  return image;
}

// Runs the demo for frames and hands the last frame and the engine to check.
void RunZoom(const ZoomSetting& s, int frames, bool colourCells,
             const std::function<void(const Surface&, Engine&)>& check) {
  test::SlotImage image = ZoomDemo(s, colourCells);
  test::HeadlessRun run;
  run.frames = frames;
  run.onFrame = [&](const Surface& frame, int number, Engine& engine) {
    // Frames are numbered from 0, so the last one is frames - 1. Earlier frames only move the
    // state on.
    if (number == frames - 1) check(frame, engine);
  };
  test::RunHeadless(image, run);
}

// Letter i is character n - 1 - i of the shown text: for HELLO, letter 0 is O and letter 4 is H.
// The limit has a step in it: 17 characters all become letters, while 18 or more leave just the
// first 16.
TEST(ZoomText, LettersHoldTheTextBackwardsAndLongTextsShowSixteen) {
  struct Case {
    const char* text;
    int letters;
    std::string shown;  // letter 0 first
  };
  const Case cases[] = {
      {"HELLO", 5, "OLLEH"},
      {"ABCDEFGHIJKLMNOPQ", 17, "QPONMLKJIHGFEDCBA"},
      {"ABCDEFGHIJKLMNOPQR", 16, "PONMLKJIHGFEDCBA"},
      {"ABCDEFGHIJKLMNOPQRS", 16, "PONMLKJIHGFEDCBA"},
      {"z", 1, "Z"},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ZoomSetting setting;
    setting.text = c.text;
    RunZoom(setting, 1, true, [&](const Surface&, Engine& engine) {
      ASSERT_EQ(EffectState<ZoomText>(engine).letterCount, c.letters);
      for (int i = 0; i < c.letters; ++i) {
        const Surface* glyph = engine.renderer->spriteSurface(EffectState<ZoomText>(engine).letters[i].glyph);
        // A failed ASSERT leaves only this lambda, so the remaining table rows still run.
        ASSERT_NE(glyph, nullptr) << i;
        EXPECT_EQ(glyph->width, 16);
        // Pixel (8, 8) lies in the middle of the 16-pixel cell, and its colour tells which
        // character the glyph was cut for. The row with "z" expects the capital's cell.
        EXPECT_EQ(glyph->row(8)[8], test::CellColour(c.shown[i])) << "letter " << i;
        EXPECT_TRUE(engine.renderer->isSprite3D(EffectState<ZoomText>(engine).letters[i].glyph));
      }
    });
  }
}

// Letter i starts at i * (step + gap) degrees and then makes one move. Letter 9 with step 2 and
// gap 18 starts at 180 and reaches 182. With step 5 and gap 40 it starts at 405, already past the
// top, and falls to 400, while letter 8 starts at exactly 360 and spends the frame turning.
TEST(ZoomText, LettersStartApartByStepAndGapAndThoseBeyond360StartFalling) {
  struct Case {
    const char* name;
    float step;
    int gap;
    int letter;
    float angleAfterOneFrame;
    int rising;
  };
  const Case cases[] = {
      {"close chain: 2 degrees apart", 2, 0, 9, 20, 1},
      {"gap 18: 20 degrees apart", 2, 18, 9, 182, 1},
      {"starting at 405 it falls", 5, 40, 9, 400, 0},
      {"starting at 360 it turns at once", 5, 40, 8, 360, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZoomSetting setting;
    setting.text = "ABCDEFGHIJ";
    setting.step = c.step;
    setting.gap = c.gap;
    RunZoom(setting, 1, true, [&](const Surface&, Engine& engine) {
      const ZoomLetter& letter = EffectState<ZoomText>(engine).letters[c.letter];
      EXPECT_FLOAT_EQ(letter.angle, c.angleAfterOneFrame);
      EXPECT_EQ(letter.rising, c.rising);
    });
  }
}

// A turn costs a frame of its own: the angle stays at 360 or 0 while rising flips, and moves again
// on the next frame. On the way down the sine changes sign, so 270 gives -100 while rising but 100
// while falling.
TEST(ZoomText, AngleClimbsTo360AndFallsBackWhileTheOffsetFollowsItsSine) {
  struct Frame {
    float angle;
    int rising;
    float offset;
  };
  // Step 90, amplitude 100; the offset holds its value at each turn.
  const Frame frames[] = {
      {90, 1, 100},  {180, 1, 0},  {270, 1, -100}, {360, 1, 0}, {360, 0, 0},
      {270, 0, 100}, {180, 0, 0},  {90, 0, -100},  {0, 0, 0},   {0, 1, 0},
      {90, 1, 100},
  };
  ZoomSetting setting;
  setting.text = "A";
  setting.step = 90;
  setting.amplitude = 100;
  test::SlotImage image = ZoomDemo(setting, true);
  test::HeadlessRun run;
  // One frame per table row, which keeps frames[number] within the table.
  run.frames = static_cast<int>(std::size(frames));
  run.onFrame = [&](const Surface&, int number, Engine& engine) {
    const ZoomLetter& letter = EffectState<ZoomText>(engine).letters[0];
    EXPECT_FLOAT_EQ(letter.angle, frames[number].angle) << number;
    EXPECT_EQ(letter.rising, frames[number].rising) << number;
    // The sine of 180 degrees is not exactly zero in floating point, hence a tolerance instead of
    // equality.
    EXPECT_NEAR(letter.offset, frames[number].offset, 1e-3) << number;
  };
  test::RunHeadless(image, run);
}

// Opaque letters of one colour each, standing still 50 pixels apart: the width of each
// letter on its middle row is its zoomed size.
TEST(ZoomText, ZoomModeOneGrowsTwoPixelsPerLetter) {
  ZoomSetting setting;
  setting.text = "FEDCBA";
  setting.zoomMode = 1;
  // Step 0 stops the motion and leaves the gap alone to space the letters. Amplitude 0 keeps them
  // in one row, and the widest letter, 26 pixels, fits the 50-pixel spacing without covering its
  // neighbour.
  setting.step = 0;
  setting.gap = 50;
  setting.amplitude = 0;
  setting.x0 = 20;
  setting.y0 = 100;
  RunZoom(setting, 1, true, [&](const Surface& frame, Engine&) {
    const std::string letters = "ABCDEF";  // letter i holds letters[i]
    for (int i = 0; i < 6; ++i) {
      int width = 0;
      for (int x = 0; x < frame.width; ++x)
        if (frame.row(100 + 8)[x] == test::CellColour(letters[i])) ++width;
      // Letter 0 keeps its 16 pixels and letter 5 reaches 16 + 10 = 26.
      EXPECT_EQ(width, 16 + 2 * i) << "letter " << i;
    }
  });
}

TEST(ZoomText, ZoomSizesByMode) {
  struct Case {
    int mode, cell, index;
    float offset;
    float size;
  };
  // Mode 1 adds two pixels per letter index: 16 + 2 * 5 = 26. Mode 2 adds half the offset without
  // its sign, so -20 gives 16 + 10 = 26, and 7 gives 35.5, unrounded. Modes 0 and 9 yield size 0.
  for (const Case& c : {Case{1, 16, 0, 0, 16}, Case{1, 16, 5, 0, 26}, Case{2, 16, 3, -20, 26},
                        Case{2, 32, 0, 7, 35.5f}, Case{3, 8, 4, 0, 16}, Case{4, 32, 1, 0, 96},
                        Case{0, 16, 3, 0, 0}, Case{9, 16, 3, 0, 0}}) {
    EXPECT_FLOAT_EQ(ZoomLetterSize(c.mode, c.cell, c.index, c.offset), c.size)
        << "mode " << c.mode << " letter " << c.index;
  }
}

// The ramp runs from 55 to 255 in n - 1 equal parts and drops the fraction: with 16 letters,
// letter 2 gets 55 + 400 / 15 = 81. A single letter has no parts to divide by and gets 255.
TEST(ZoomText, OpacityRampsFromTheLastCharacterToTheFirst) {
  struct Case {
    int letters;
    bool ramp;
    std::vector<int> opacities;
  };
  const Case cases[] = {
      {5, true, {55, 105, 155, 205, 255}},
      {16, true, {55, 68, 81}},  // and up to 255 for letter 15, checked below
      {1, true, {255}},
      {5, false, {255, 255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    for (size_t i = 0; i < c.opacities.size(); ++i)
      EXPECT_EQ(ZoomLetterOpacity(static_cast<int>(i), c.letters, c.ramp), c.opacities[i])
          << c.letters << " letters, letter " << i;
  }
  // These two catch a step cut to a whole number too early: 15 steps of 13 would end at 250, and
  // 16 steps of 12 at 247.
  EXPECT_EQ(ZoomLetterOpacity(15, 16, true), 255);
  EXPECT_EQ(ZoomLetterOpacity(16, 17, true), 255);
}

TEST(ZoomText, FontSizeOutsideTheThreeGivesLettersWithoutGlyphs) {
  // The values just below and just above the range 0 to 2, and one far outside it.
  for (int fontSize : {-1, 3, 100}) {
    ZoomSetting setting;
    setting.fontSize = fontSize;
    RunZoom(setting, 2, true, [&](const Surface& frame, Engine& engine) {
      EXPECT_EQ(EffectState<ZoomText>(engine).letterCount, 5);
      EXPECT_FALSE(engine.renderer->isSprite(EffectState<ZoomText>(engine).letters[0].glyph));
      // ASSERT stops at the first wrong pixel instead of reporting each one in the frame.
      for (uint32_t pixel : frame.pixels) ASSERT_EQ(pixel, kClear);
    });
  }
}

// Only the count of shown frames is checked, since such settings have no meaningful picture.
TEST(ZoomText, ExtremeSettingsRunSafely) {
  struct Case {
    const char* name;
    float step, xScale;
    int amplitude, x0, zoomMode, rotateMode;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float huge = std::numeric_limits<float>::max();
  // The limits push float and integer arithmetic to overflow, and comparisons with NaN are false.
  // In the last row, mode 2 can add up to half of 1000000 pixels to a 16-pixel cell.
  const Case cases[] = {
      {"largest values", huge, huge, INT_MAX, INT_MAX, 2, 2},
      {"smallest values", -huge, -huge, INT_MIN, INT_MIN, 2, 1},
      {"not a number", nan, nan, 10, 0, 1, 1},
      {"letters zoomed by a huge offset", 7, 1, 1000000, 300, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZoomSetting setting;
    setting.step = c.step;
    setting.xScale = c.xScale;
    setting.amplitude = c.amplitude;
    setting.x0 = c.x0;
    setting.zoomMode = c.zoomMode;
    setting.rotateMode = c.rotateMode;
    test::SlotImage image = ZoomDemo(setting, true);
    test::HeadlessRun run;
    run.frames = 3;
    EXPECT_EQ(test::RunHeadless(image, run).shownFrames, 3);
  }
}

// Whole letters on their arc, growing from the last character to the first, turned by their
// vertical offset and fading in towards the first character.
TEST(ZoomTextFrames, GrowingTurningFadingLetters) {
  ZoomSetting setting;
  setting.text = "Zoom letters";
  setting.fontSize = 2;
  setting.rotateMode = 2;
  setting.alphaRamp = 1;
  setting.zoomMode = 1;
  setting.step = 2;
  setting.gap = 20;
  setting.amplitude = 100;
  setting.x0 = 640;
  setting.y0 = 220;
  setting.xScale = -2.2f;  // the first character leads, on the left
  setting.yScale = 1.0f;
  // Letters start 22 degrees apart, so after 20 frames letter 0 stands at 40 and letter 11, the Z,
  // at 242 + 40 = 282. None has reached 360, so all are still rising in the compared frame. Their
  // sizes run from 32 to 54 pixels.
  RunZoom(setting, 20, false, [&](const Surface& frame, Engine&) {
    ExpectMatchesGolden(frame, "zoom-text");
  });
}

}  // namespace
}  // namespace brontavel
