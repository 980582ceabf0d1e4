// Text scrollers and their control codes: the build from the text slot, the motion, the wave,
// the colour gradient, every code letter with its random range, and golden frames.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "effects/text/sine_scrollers.h"
#include "core/slot_fields.h"
#include "effects/text/text_scroller.h"
#include "loop/effect_table.h"
#include "loop/engine.h"
#include "loop/layers.h"
#include "platform/headless/headless_backend.h"
#include "platform/picture.h"
#include "support/golden.h"
#include "support/headless_run.h"

namespace brontavel {
namespace {

// Start and wrap positions in the tests follow from this width. With 16-pixel cells a new text
// starts two cells past the right edge, at x = 640 + 32 = 672.
constexpr int kW = 640, kH = 480;
// Offset into the DAT slot. The tests that run the whole player write 1 there to switch the text
// scrollers on.
constexpr size_t kTextScrollersSwitch = 36;

// The built-in 8 x 16 glyphs of characters 32..95 stretched into square cells, in one colour
// on black, 320 wide and `height` high (cell 32: 6 rows of 10).
std::vector<uint8_t> FontPicture(int cell, int height, uint32_t colour = 0xFFFFFF) {
  // The 64 glyphs are first drawn side by side as one line of text, so that glyph i can be cut out
  // at x = i * kFontWidth without a lookup.
  Renderer glyphs(kFontWidth * 64, kFontHeight);
  std::string all;
  for (int c = 32; c < 96; ++c) all += static_cast<char>(c);
  glyphs.beginDrawing(kBackBuffer);
  glyphs.drawText(0, 0, all, colour, kNoBackColour);
  glyphs.endDrawing();
  Renderer font(kFontPictureWidth, height);
  const int perRow = kFontPictureWidth / cell;
  font.beginDrawing(kBackBuffer);
  for (int i = 0; i < 64; ++i) {
    // Glyph i goes to column i % perRow and row i / perRow. With cell 32 there are 10 to a row, so
    // "A", i = 65 - 32 = 33, lands in column 3 of row 3, at (96, 96). Cells 16 and 32 have room
    // for 60 glyphs at their usual heights, so i = 60..63 fall below the picture's edge.
    font.drawSurfaceStretched(glyphs.backBuffer(), {i * kFontWidth, 0, kFontWidth, kFontHeight},
                              i % perRow * cell, i / perRow * cell, cell, cell);
  }
  font.endDrawing();
  return EncodeBmp(font.backBuffer());
}

// Rows times cell size: 2 rows of 40 glyphs for cell 8, 3 rows of 20 for cell 16, 6 rows of 10 for
// cell 32. A size other than 8 or 16 gets the 192 of the largest font.
int FontHeight(int cell) { return cell == 8 ? 16 : cell == 16 ? 48 : 192; }

// A 160 x 8 rainbow, darker towards its middle rows, so both directions of motion show.
std::vector<uint8_t> GradientPicture() {
  Surface gradient(160, 8);
  for (int x = 0; x < 160; ++x) {
    // The width is split into six ramps of 256 steps: `part` picks the ramp and `f` the place in
    // it. For x = 80 the phase is 768, so part = 3 and f = 0, which gives 0x00FFFF, cyan. The last
    // column, x = 159, reaches phase 1526 and so stays inside part 5.
    const int phase = x * 6 * 256 / 160, part = phase / 256, f = phase % 256;
    const uint32_t up = static_cast<uint32_t>(f), down = 255u - up;
    const uint32_t rgb[6] = {0xFF0000u | up << 8,   down << 16 | 0xFF00u, 0xFF00u | up,
                             down << 8 | 0xFFu,    up << 16 | 0xFFu,     0xFF0000u | down};
    for (int y = 0; y < 8; ++y) {
      // The level is 256 on rows 0 and 7 and falls to 160 on rows 3 and 4, where a channel of 255
      // becomes 255 * 160 >> 8 = 159. As the first and last rows are equal, the picture repeats
      // downwards without a seam.
      const uint32_t level = 256 - 32 * static_cast<uint32_t>(y < 4 ? y : 7 - y);
      const uint32_t c = rgb[part];
      gradient.row(y)[x] = ((c >> 16 & 255) * level >> 8) << 16 |
                           ((c >> 8 & 255) * level >> 8) << 8 | ((c & 255) * level >> 8);
    }
  }
  return EncodeBmp(gradient);
}

// The result is made from the vector's raw pointer and size, so callers keep the picture in a
// named local that outlives the build call.
PictureBytes Bytes(const std::vector<uint8_t>& picture) { return {picture.data(), picture.size()}; }

// An engine on a 640 x 480 screen with a renderer, as the load leaves it.
struct ScrollerEngine {
  // Members are initialised in the order they are declared, and the engine is constructed from
  // image.data() and the backend. Both must therefore stay above it.
  test::SlotImage image = test::MinimalDemo();
  HeadlessBackend backend;
  Engine engine{image.data(), backend};

  explicit ScrollerEngine(uint32_t seed = 7) {
    // A fixed seed makes the codes with random parameters choose the same values on each run of
    // the test.
    backend.seedRandom(seed);
    engine.renderer = std::make_unique<Renderer>(kW, kH);
    engine.screen.W = kW;
    engine.screen.H = kH;
    // The renderer and the screen size are set before the context is opened, because the builds
    // and draws of the tests go through engine.context.
    OpenEffectContext(engine);
    // Fonts of the three cell sizes and a gradient are put in their slots, so a test that goes
    // through LoadTextScrollers can use kinds 1 to 9 without further set-up. The engine was
    // constructed before these writes and still sees them.
    image.setBytes(SlotId::F08, 0, FontPicture(8, 16), true)
        .setBytes(SlotId::F16, 0, FontPicture(16, 48), true)
        .setBytes(SlotId::F32, 0, FontPicture(32, 192), true)
        .setBytes(SlotId::FXT, 0, GradientPicture());
  }

  // This returns the live state, not a copy. A reference taken once keeps showing the current x,
  // rawPos and speed while frames() moves the scroller.
  TextScroller& scroller(int k = 0) { return EffectState<TextScrollers>(engine).scrollers[k]; }

  void setBlock(int k, int kind, int speed, int y, int colourSpeed, const std::string& text) {
    // The blocks of the TXT slot lie one stride apart, and the field offsets count from the start
    // of a block. Block 3, for example, begins at 3 * stride.
    const size_t block = k * TXTFields::kind.stride;
    // This writes the slot and nothing else. The scroller state changes when LoadTextScrollers is
    // called afterwards.
    image.setInt32(SlotId::TXT, block + TXTFields::kind.offset, kind)
        .setInt32(SlotId::TXT, block + TXTFields::speed.offset, speed)
        .setInt32(SlotId::TXT, block + TXTFields::y.offset, y)
        .setInt32(SlotId::TXT, block + TXTFields::colourSpeed.offset, colourSpeed)
        .setText(SlotId::TXT, block + TXTFields::text.offset, text, TXTFields::text.width);
  }

  // Builds scroller 0 straight from font bytes, past the TXT slot, with its text at y = 100. The
  // defaults give 16-pixel cells and a motion of 2 pixels a frame.
  void buildPlain(const std::string& text, int speed = 2, int cell = 16) {
    const std::vector<uint8_t> font = FontPicture(cell, FontHeight(cell));
    BuildTextScroller(EffectState<TextScrollers>(engine), *engine.context, 0, Bytes(font), speed, 100, 0, text);
  }

  void frames(int count) {
    // One draw call is one frame of time: it draws the text and also moves it, runs the codes that
    // are due and advances wave and gradient. The screen is not cleared here, which is enough for
    // tests that look at the state alone.
    for (int i = 0; i < count; ++i) DrawTextScrollers(EffectState<TextScrollers>(engine), *engine.context);
  }
};

TEST(ScrollText, RawTextUpperCasedAndCleanTextWithoutCodes) {
  // A caret takes the next two characters out of the clean text, and "^R" takes three, since it
  // has a layer letter before its parameter. So "^RJ0XY" leaves "XY". Codes cut short by the end
  // of the text vanish too: "GO^" leaves "GO" and "X^R" leaves "X".
  struct Case {
    const char* text;
    const char* raw;
    const char* clean;
  } cases[] = {
      {"abc", "ABC", "ABC"},
      {"a^b3c", "A^B3C", "AC"},
      {"^RJ0xy", "^RJ0XY", "XY"},
      {"^rj*xy", "^RJ*XY", "XY"},
      {"^S0", "^S0", ""},
      {"go^", "GO^", "GO"},
      {"^^^ab", "^^^AB", "AB"},
      {"x^r", "X^R", "X"},
  };
  for (const Case& c : cases) {
    const std::string raw = ScrollRawText(c.text);
    EXPECT_EQ(raw, c.raw) << c.text;
    // The clean text is made from the raw text, which is already in upper case. That is why
    // "^rj*xy" is recognised as an R code and loses four characters, not three.
    EXPECT_EQ(ScrollCleanText(raw), c.clean) << c.text;
  }
}

TEST(TextScrollerBuild, CellSizeFollowsThePictureHeight) {
  struct Case {
    // The heights stand on both sides of each limit: 8 gives no scroller, 9 to 47 give cell 8, 48
    // to 99 give cell 16, and from 100 on the cell is 32.
    int pictureHeight;
    int cell;  // 0: no scroller
  } cases[] = {{8, 0}, {9, 8}, {47, 8}, {48, 16}, {99, 16}, {100, 32}, {192, 32}};
  for (const Case& c : cases) {
    ScrollerEngine e;
    // For the height that gives no scroller the picture is still drawn with 8-pixel glyphs, so
    // that its height alone decides the outcome.
    const std::vector<uint8_t> font = FontPicture(c.cell == 0 ? 8 : c.cell, c.pictureHeight);
    // The text has seven characters, but "^S1" is a code, so four remain to be drawn. That is
    // where the width of 4 cells below comes from.
    BuildTextScroller(EffectState<TextScrollers>(e.engine), *e.engine.context, 0, Bytes(font), 2, 100, 0, "ab^S1cd");
    const TextScroller& s = e.scroller();
    EXPECT_EQ(s.built, c.cell != 0) << c.pictureHeight;
    if (c.cell == 0) continue;
    EXPECT_EQ(s.cell, c.cell);
    EXPECT_EQ(s.textWidth, 4 * c.cell);
    // The start is two cells right of the screen: 656, 672 or 704 for cells of 8, 16 or 32 pixels.
    EXPECT_EQ(s.x, kW + 2 * c.cell);
    ASSERT_EQ(s.textSprite.size(), 1u);
    EXPECT_EQ(e.engine.renderer->spriteWidth(s.textSprite[0]), 4 * c.cell);
    EXPECT_EQ(e.engine.renderer->spriteHeight(s.textSprite[0]), c.cell);
  }
}

// Pictures wider than 320 spread their 16-pixel cells over the width: the glyph of cell i is
// found at column x stride, where stride = (width - width mod 16) / 20.
TEST(TextScrollerBuild, GlyphsComeFromTheStrideOfTheFontPicture) {
  struct Case {
    // Worked out with whole numbers: 330 mod 16 = 10, so (330 - 10) / 20 = 16, while 656 is a
    // multiple of 16 and 656 / 20 gives 32. At 400 the cells stand 20 apart, with 4 unused columns
    // between them.
    int pictureWidth, stride;
  } cases[] = {{320, 16}, {330, 16}, {400, 20}, {656, 32}};
  // Each cell gets a colour of its own. Up to index 59 the green part reaches 236 and the blue
  // part 177, so neither carries into the next channel, and no cell is black.
  const auto colourOf = [](int index) { return 0x100000u + 0x000403u * static_cast<uint32_t>(index); };
  for (const Case& c : cases) {
    Surface picture(c.pictureWidth, 48);
    // There are 20 cells to a row at whatever stride. Index 33 lies in row 1, column 13, so at
    // stride 20 its cell starts at (260, 16).
    for (int index = 0; index < 60; ++index)
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
          picture.row(index / 20 * 16 + y)[index % 20 * c.stride + x] = colourOf(index);
    const std::vector<uint8_t> font = EncodeBmp(picture);
    ScrollerEngine e;
    BuildTextScroller(EffectState<TextScrollers>(e.engine), *e.engine.context, 0, Bytes(font), 2, 100, 0, "!az");
    const Surface* text = e.engine.renderer->spriteSurface(e.scroller().textSprite.at(0));
    ASSERT_NE(text, nullptr);
    // The index is the upper-case character code minus 32: "!" is 33 - 32 = 1, "A" is 65 - 32 = 33
    // and "Z" is 90 - 32 = 58.
    const int indices[] = {1, 33, 58};  // "!", "A", "Z"
    for (int j = 0; j < 3; ++j) {
      // In the finished text the glyphs stand 16 pixels apart whatever the stride of the font, so
      // the middle of glyph j is at x = j * 16 + 8, y = 8.
      EXPECT_EQ(text->row(8)[j * 16 + 8], colourOf(indices[j])) << c.pictureWidth << " " << j;
    }
  }
}

TEST(TextScrollerBuild, KindsChooseFontAndGradientDirection) {
  struct Case {
    // The kinds run in threes over the cell sizes 8, 16 and 32: 1 to 3, 4 to 6, and 7 to 9, where
    // the gradient moves vertically. Kinds outside 1 to 9 build nothing and leave the cell at 0.
    int kind;
    int cell;  // 0: no scroller
    int vertical;
  } cases[] = {{0, 0, 0}, {1, 8, 0}, {2, 16, 0}, {3, 32, 0}, {4, 8, 0}, {6, 32, 0},
               {7, 8, 1}, {9, 32, 1}, {10, 0, 0}, {-1, 0, 0}};
  for (const Case& c : cases) {
    ScrollerEngine e;
    // Block 3 is used, not block 0, so the test also depends on the right stride between the
    // blocks.
    e.setBlock(3, c.kind, 2, 50, 0, "text");
    LoadTextScrollers(EffectState<TextScrollers>(e.engine), *e.engine.context);
    EXPECT_EQ(e.scroller(3).built, c.cell != 0) << c.kind;
    EXPECT_EQ(e.scroller(3).cell, c.cell) << c.kind;
    EXPECT_EQ(e.scroller(3).vertical, c.vertical) << c.kind;
  }
}

TEST(TextScrollerBuild, RebuildKeepsWhatCodesChangedAndReplacesTheText) {
  ScrollerEngine e;
  // Kind 5 has 16-pixel cells and a gradient, so the rebuild has a gradient sprite to keep as well
  // as a text sprite to replace.
  e.setBlock(0, 5, 4, 50, 3, "ab^B2^P1cdefgh");
  LoadTextScrollers(EffectState<TextScrollers>(e.engine), *e.engine.context);
  const int gradient = e.scroller().gradientSprite;
  const int oldText = e.scroller().textSprite[0];
  e.frames(20);
  // "^B2" gives an amplitude of 2 * 8 = 16. The test must stop here if the code has not run yet,
  // because the check after the rebuild would then prove nothing.
  ASSERT_EQ(e.scroller().amplitude, 16);
  LoadTextScrollers(EffectState<TextScrollers>(e.engine), *e.engine.context);
  const TextScroller& s = e.scroller();
  EXPECT_EQ(s.gradientSprite, gradient);
  EXPECT_EQ(s.amplitude, 16);
  // Position, code counter and speed start afresh from the block, while the wave set by the code
  // goes on.
  EXPECT_EQ(s.x, kW + 32);
  EXPECT_EQ(s.rawPos, kW + 32);
  EXPECT_EQ(s.speed, 4);
  // The old text sprite must be gone after the rebuild, or each reload would leave one more
  // behind.
  EXPECT_FALSE(e.engine.renderer->isSprite(oldText));
  EXPECT_EQ(s.cleanText, "ABCDEFGH");
}

TEST(TextScrollerMotion, CodesAtPositionsOneAndTwoNeverRun) {
  struct Case {
    // Positions count from 1 in the raw text, codes included. The caret in "ab^S9cdef" stands at
    // position 3, the first at which a code runs during play. Texts that need a code early
    // therefore begin with two other characters.
    const char* text;
    int speedAfter;
  } cases[] = {{"^S9abcdef", 2}, {"a^S9bcdef", 2}, {"ab^S9cdef", 9}};
  for (const Case& c : cases) {
    ScrollerEngine e;
    e.buildPlain(c.text);
    // Two whole passes across the screen.
    e.frames(2 * (kW + 32 + 7 * 16) / 2);
    // The scroller is built with speed 2, so a 9 here shows that the code ran and a 2 that it was
    // passed over on both passes.
    EXPECT_EQ(e.scroller().speed, c.speedAfter) << c.text;
  }
}

TEST(TextScrollerMotion, FourCharactersInTheSixteenPixelFontAndTheWrap) {
  ScrollerEngine e;
  e.buildPlain("abcd", 4);
  const TextScroller& s = e.scroller();
  EXPECT_EQ(s.textWidth, 64);
  EXPECT_EQ(s.x, kW + 32);
  // x falls by 4 a frame until the text has left on the left (x < -64), then restarts.
  const int framesToLeave = (kW + 32 + 64) / 4 + 1;
  // framesToLeave is 736 / 4 + 1 = 185. After 184 frames x = 672 - 736 = -64, which is exactly the
  // text's width and does not yet count as gone, since the test for leaving is x < -64.
  e.frames(framesToLeave - 1);
  EXPECT_EQ(s.x, -64);
  e.frames(1);
  EXPECT_EQ(s.x, kW + 32);
  // The code counter restarts together with x. If the two drifted apart, the codes would run at
  // the wrong places on the next pass.
  EXPECT_EQ(s.rawPos, kW + 32);
}

TEST(TextScrollerMotion, StopAtTheEndLeavesTheTextStanding) {
  ScrollerEngine e;
  e.buildPlain("hello^S0", 4);
  std::vector<int> xs;
  for (int i = 0; i < 400; ++i) {
    e.frames(1);
    xs.push_back(e.scroller().x);
  }
  EXPECT_EQ(e.scroller().speed, 0);
  // With speed 0 neither the position nor the wrap goes on, so x at frame 399 must equal x at
  // frame 200, long after the code has been reached.
  EXPECT_EQ(xs[399], xs[200]);
  EXPECT_GT(xs[399], -e.scroller().textWidth);  // still on screen
  EXPECT_LT(xs[399], kW);
}

TEST(TextScrollerMotion, PauseHoldsTheTextThenMovesOn) {
  ScrollerEngine e;
  // The 36 characters before the code bring the text well onto the screen first, because "^P" has
  // no effect while the text is still to the right of it. Parameter 1 stands for 50 frames.
  e.buildPlain("abcdefghijklmnopqrstuvwxyz0123456789^P1xyz", 8);
  int held = 0, lastX = e.scroller().x;
  for (int i = 0; i < 250; ++i) {
    e.frames(1);
    // The comparison adds 1 for a frame in which x did not change. A restart at the right also
    // changes x, so it does not count as held.
    held += e.scroller().x == lastX;
    lastX = e.scroller().x;
  }
  EXPECT_EQ(held, 50);
}

TEST(TextScrollerWave, ThreeGivesTwentyFourPixelsWithANinetyFramePeriod) {
  ScrollerEngine e;
  // The amplitude is 8 pixels for each unit of the parameter, so 3 gives 24. At one pixel a frame
  // the text does not leave the screen within the 200 frames, so the wave is not disturbed by a
  // new pass.
  e.buildPlain("ab^B3cdefghijklmnopqrstuvwxyz", 1);
  std::vector<int> offsets;
  for (int i = 0; i < 200; ++i) {
    e.frames(1);
    offsets.push_back(e.scroller().waveOffset);
  }
  EXPECT_EQ(*std::max_element(offsets.begin(), offsets.end()), 24);
  EXPECT_EQ(*std::min_element(offsets.begin(), offsets.end()), -24);
  // Frames i and i + 90 must match exactly for i = 0 to 109, which needs a wave that returns to
  // the same angle after 90 frames.
  for (int i = 0; i + 90 < 200; ++i) EXPECT_EQ(offsets[i], offsets[i + 90]) << i;
}

TEST(TextScrollerWave, ZeroFadesARunningWaveAndDoesNothingWithoutOne) {
  ScrollerEngine e;
  e.buildPlain("ab^B0cdefghijklmnop", 1);
  // Here the code runs during play while the amplitude is 0. It must not start a fade, since there
  // is no wave to take down.
  e.frames(100);
  EXPECT_EQ(e.scroller().amplitude, 0);
  EXPECT_EQ(e.scroller().fadeCount, 0);
  EXPECT_EQ(e.scroller().waveOffset, 0);

  e.scroller().amplitude = 10;
  // The code is run a second time by hand, now with a wave of 10. The last argument is the caret's
  // position in the raw text, 3 in "ab^B0".
  RunScrollerCode(EffectState<TextScrollers>(e.engine), *e.engine.context, 0, 3);  // "^B0"
  std::vector<int> amplitudes;
  for (int i = 0; i < 12; ++i) {
    DrawTextScrollers(EffectState<TextScrollers>(e.engine), *e.engine.context);
    amplitudes.push_back(e.scroller().amplitude);
  }
  // The fade takes one pixel off the amplitude per frame, starting with the first draw after the
  // code: 10 becomes 9 at once, 0 is reached at the tenth draw, and the amplitude then stays
  // there.
  EXPECT_EQ(amplitudes, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0}));
}

// One code at position 1 of the text, run directly, and the value it sets.
struct CodeCase {
  const char* code;
  // Runs after the scroller is built and before the code, so it can prepare the state on which the
  // code depends.
  std::function<void(Engine&)> setUp;
  std::function<int(Engine&)> value;
  int expected;
};

// The same object as scroller(0), reached from the engine, because the functions in the tables
// below receive nothing else.
TextScroller& First(Engine& engine) { return EffectState<TextScrollers>(engine).scrollers[0]; }

TEST(ControlCodes, EachLetterSetsItsValue) {
  const auto none = [](Engine&) {};
  // A sprite number in the fade state stands for an existing overlay. With it "^F" sets a fade
  // step and "^Q0" fades out first; without it the step stays 0 and "^Q0" goes straight to the
  // ending state.
  const auto overlay = [](Engine& engine) { engine.fade.sprite = 1; };
  // A freshly built text stands at x = 672, outside the screen, where "^P" is ignored. This moves
  // it inside.
  const auto onScreen = [](Engine& engine) { First(engine).x = 300; };
  // The parameter counts from "0", so "F" means 70 - 48 = 22. B, X, Y, H and V multiply it by 8, P
  // by 50 frames. "^X" also takes off two cells, so "^X5" with 16-pixel cells gives 5 * 8 - 32 =
  // 8, and it sets the speed to 0.
  const CodeCase cases[] = {
      {"^B3", none, [](Engine& g) { return First(g).amplitude; }, 24},
      {"^B3", [](Engine& g) { First(g).angle = 40; }, [](Engine& g) { return First(g).angle; }, 0},
      {"^B0", [](Engine& g) { First(g).amplitude = 16; },
       [](Engine& g) { return First(g).fadeCount; }, 16},
      {"^P4", onScreen, [](Engine& g) { return First(g).pause; }, 200},
      {"^P4", none, [](Engine& g) { return First(g).pause; }, 0},  // still right of the screen
      {"^S7", none, [](Engine& g) { return First(g).speed; }, 7},
      {"^S0", none, [](Engine& g) { return First(g).speed; }, 0},
      {"^X5", none, [](Engine& g) { return First(g).x; }, 40 - 32},
      {"^X5", none, [](Engine& g) { return First(g).speed; }, 0},
      {"^Y9", none, [](Engine& g) { return First(g).y; }, 72},
      {"^T3", [](Engine& g) { g.switches.sineScroller1Enabled = 1; },
       [](Engine& g) { return EffectState<SineScrollers>(g).settings[0].scrollSpeed; }, 3},
      {"^T3", none, [](Engine& g) { return EffectState<SineScrollers>(g).settings[0].scrollSpeed; }, 0},
      {"^Z4", [](Engine& g) { g.switches.sineScroller2Enabled = 1; },
       [](Engine& g) { return EffectState<SineScrollers>(g).settings[1].scrollSpeed; }, 4},
      {"^Z4", none, [](Engine& g) { return EffectState<SineScrollers>(g).settings[1].scrollSpeed; }, 0},
      {"^L7", [](Engine& g) { g.controls.logo.mode = 2; },
       [](Engine& g) { return g.controls.logo.mode; }, 7},
      {"^L7", none, [](Engine& g) { return g.controls.logo.mode; }, 0},
      {"^LF", [](Engine& g) { g.controls.logo.mode = 2; },  // 22: not a mode
       [](Engine& g) { return g.controls.logo.mode; }, 2},
      {"^K1", [](Engine& g) { g.controls.logo.fades = 1; },
       [](Engine& g) { return g.switches.logoEnabled; }, 1},
      {"^K1", [](Engine& g) { g.controls.logo.fades = 1; },
       [](Engine& g) { return g.schedule.entries[FindLayerEntry(g.schedule, 9)].visible; }, 1},
      {"^K0", [](Engine& g) { g.controls.logo.fades = 1; },
       [](Engine& g) { return g.switches.logoEnabled; }, -1},
      {"^K1", none, [](Engine& g) { return g.switches.logoEnabled; }, 0},
      {"^H3", none, [](Engine& g) { return g.controls.logo.driftX; }, 24},
      {"^V2", none, [](Engine& g) { return g.controls.logo.driftY; }, 16},
      {"^W4", none, [](Engine& g) { return g.spectrum.mode; }, 4},
      {"^F1", overlay, [](Engine& g) { return g.fade.step; }, -5},
      {"^F0", overlay, [](Engine& g) { return g.fade.step; }, 5},
      {"^F0", none, [](Engine& g) { return g.fade.step; }, 0},
      {"^Q0", overlay, [](Engine& g) { return g.fade.step; }, 5},
      {"^Q0", overlay, [](Engine& g) { return g.exitState; }, kFadingOut},
      {"^Q0", none, [](Engine& g) { return g.exitState; }, kEnding},
      {"^A1", none, [](Engine& g) { return First(g).speed; }, 2},  // no such letter
      // The code counter moves past the code: two cells, three for "^R".
      {"^S5", none, [](Engine& g) { return First(g).rawPos; }, kW + 32 + 32},
      {"^A1", none, [](Engine& g) { return First(g).rawPos; }, kW + 32 + 32},
      {"^RJ0", none, [](Engine& g) { return First(g).rawPos; }, kW + 32 + 48},
  };
  for (const CodeCase& c : cases) {
    // A new engine for each row keeps what one code changed out of the next check.
    ScrollerEngine e;
    e.buildPlain(std::string(c.code) + "abcd");
    c.setUp(e.engine);
    // The code is called directly because during play a code at position 1 is passed over.
    RunScrollerCode(EffectState<TextScrollers>(e.engine), *e.engine.context, 0, 1);
    EXPECT_EQ(c.value(e.engine), c.expected) << c.code;
  }
}

// A code with a parameter below "0" (or none), run many times: the values it chose.
struct RandomCase {
  const char* code;
  // Runs before each of the repeated calls, as the code itself changes the state that it sets up.
  std::function<void(Engine&)> setUp;
  std::function<int(Engine&)> value;
  int low, high;
  int excluded;  // the current value the choice must differ from, or a value outside
};

TEST(ControlCodes, RandomChoicesCoverTheirRangeAndNothingElse) {
  const auto none = [](Engine&) {};
  // "*" lies below "0" in the character table, and so asks for a random choice; "^S" with nothing
  // after it does the same. The values are divided back to the parameter's unit: (x + 32) / 8
  // undoes the scaling of "^X", and its range ends at 640 / 8 = 80.
  const RandomCase cases[] = {
      {"^B*", none, [](Engine& g) { return First(g).amplitude / 8; }, 1, 10, -1},
      {"^P*", [](Engine& g) { First(g).x = 0; }, [](Engine& g) { return First(g).pause / 50; },
       1, 10, -1},
      {"^S*", none, [](Engine& g) { return First(g).speed; }, 1, 10, -1},
      {"^S", none, [](Engine& g) { return First(g).speed; }, 1, 10, -1},  // past the text's end
      {"^X*", none, [](Engine& g) { return (First(g).x + 32) / 8; }, 0, kW / 8, -1},
      {"^Y*", none, [](Engine& g) { return First(g).y / 8; }, 0, (kH - 16) / 8, -1},
      {"^T*",
       [](Engine& g) {
         // Without this switch "^T" leaves the sine scroller alone, and the speed would not
         // change.
         g.switches.sineScroller1Enabled = 1;
         // Set back to 3 in each round. The choice avoids the current value, so without this the
         // excluded value would move from round to round and all five speeds would turn up.
         EffectState<SineScrollers>(g).settings[0].scrollSpeed = 3;
       },
       [](Engine& g) { return EffectState<SineScrollers>(g).settings[0].scrollSpeed; }, 1, 5, 3},
      {"^Z*",
       [](Engine& g) {
         // "^Z" needs the switch of the second sine scroller, as "^T" does that of the first.
         g.switches.sineScroller2Enabled = 1;
         EffectState<SineScrollers>(g).settings[1].scrollSpeed = 5;
       },
       [](Engine& g) { return EffectState<SineScrollers>(g).settings[1].scrollSpeed; }, 1, 5, 5},
      {"^L*", [](Engine& g) { g.controls.logo.mode = 4; },
       [](Engine& g) { return g.controls.logo.mode; }, 1, 10, 4},
      {"^L*", [](Engine& g) { g.controls.logo.mode = 12; },
       [](Engine& g) { return g.controls.logo.mode; }, 1, 10, -1},
      {"^H*", none, [](Engine& g) { return g.controls.logo.driftX / 8; }, 1, 16, -1},
      {"^V*", none, [](Engine& g) { return g.controls.logo.driftY / 8; }, 1, 14, -1},
      {"^W*", [](Engine& g) { g.spectrum.mode = 2; }, [](Engine& g) { return g.spectrum.mode; },
       0, 5, 2},
  };
  for (const RandomCase& c : cases) {
    ScrollerEngine e;
    e.buildPlain(c.code);
    std::set<int> seen;
    // The widest range is that of "^X" with 81 values, so 1500 rounds give about 18 hits per value
    // on average, enough to see the whole range with this seed.
    for (int i = 0; i < 1500; ++i) {
      c.setUp(e.engine);
      RunScrollerCode(EffectState<TextScrollers>(e.engine), *e.engine.context, 0, 1);
      seen.insert(c.value(e.engine));
    }
    std::set<int> expected;
    for (int v = c.low; v <= c.high; ++v)
      if (v != c.excluded) expected.insert(v);
    // Comparing whole sets catches both a value that was not reached and one outside the range.
    // For "^L*" from mode 4 the set is 1 to 10 without 4; from mode 12, which lies outside the
    // range, nothing is left out.
    EXPECT_EQ(seen, expected) << c.code;
  }
}

TEST(ControlCodes, RSetsOrTogglesTheEntriesWaitingToStart) {
  struct Entry {
    int layerType, waitingToStart, visible;
  };
  // The entries differ in layer type, in whether they still wait, and in visibility. Entries 1 and
  // 4 have the right type for "J" but do not wait, so no code here may touch them.
  const Entry entries[] = {{9, 1, 0}, {9, 0, 1}, {9, 1, 1}, {3, 1, 0}, {9, 0, 0}};
  struct Case {
    // The letter after R names the layer type, counted from A: J is 9 and D is 3. K is 10, which
    // no entry has, so "^RK1" leaves the visibility as it was at 0, 1, 1, 0, 0. "*" turns entry 0
    // on and entry 2 off.
    const char* code;
    std::vector<int> visible;
  } cases[] = {
      {"^RJ0", {0, 1, 0, 0, 0}}, {"^RJ1", {1, 1, 1, 0, 0}}, {"^RJ*", {1, 1, 0, 0, 0}},
      {"^RD1", {0, 1, 1, 1, 0}}, {"^RK1", {0, 1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    ScrollerEngine e;
    e.buildPlain(std::string(c.code) + "ab");
    // The entries are written after the build and just before the code, so nothing else can change
    // them in between.
    for (int i = 0; i < 5; ++i) {
      ScheduleEntry& entry = e.engine.schedule.entries[i];
      entry.layerType = entries[i].layerType;
      entry.waitingToStart = entries[i].waitingToStart;
      entry.visible = entries[i].visible;
    }
    RunScrollerCode(EffectState<TextScrollers>(e.engine), *e.engine.context, 0, 1);
    std::vector<int> visible;
    for (int i = 0; i < 5; ++i) visible.push_back(e.engine.schedule.entries[i].visible);
    EXPECT_EQ(visible, c.visible) << c.code;
  }
}

// The whole player: a logo entry waiting for a far start step, shown, hidden and toggled by
// the scroll text as it runs.
TEST(ControlCodes, RCodesSwitchALayerOfTheRunningSchedule) {
  test::SlotImage image = test::MinimalDemo();
  image.setInt32(SlotId::DAT, kTextScrollersSwitch, 1)
      .setBytes(SlotId::F16, 0, FontPicture(16, 48), true)
      .setInt32(SlotId::RGI, 4, 40);
  // Schedule entries are 16 bytes long and begin at offset 16 of the RGI slot. Entry 1, for
  // example, has its layer type at 32 and its start step at 40.
  const auto entry = [&](int i, int layerType, int start) {
    image.setInt32(SlotId::RGI, 16 + 16 * i, layerType)
        .setInt32(SlotId::RGI, 20 + 16 * i, 1)
        .setInt32(SlotId::RGI, 24 + 16 * i, start);
  };
  // Step 1000 is far beyond the end of this short run, so the logo entry is still waiting whenever
  // a code runs. The R codes act on waiting entries alone.
  entry(0, LayerType::Logo, 1000);
  entry(1, LayerType::TextScrollers, 0);
  image.setInt32(SlotId::TXT, TXTFields::kind.offset, 2)
      .setInt32(SlotId::TXT, TXTFields::speed.offset, 8)
      .setText(SlotId::TXT, TXTFields::text.offset, "ab^RJ1cdef^RJ0ghij^RJ*kl", 5104);
  std::vector<int> changes;
  test::HeadlessRun run;
  run.frames = 60;
  run.onFrame = [&](const Surface&, int, Engine& engine) {
    const int visible = engine.schedule.entries[0].visible;
    // Only a change is stored, so the list does not depend on the exact frame at which a code
    // runs. The expected 1, 0, 1 are the results of "^RJ1", "^RJ0" and the toggle "^RJ*".
    if (changes.empty() || changes.back() != visible) changes.push_back(visible);
  };
  test::RunHeadless(image, run);
  EXPECT_EQ(changes, (std::vector<int>{1, 0, 1}));
}

// A text-scroller entry with a start step: the schedule's start-over builds the scrollers
// again, so the text enters from the right once more.
TEST(TextScrollerBuild, ScheduleStartOverBuildsTheScrollersAgain) {
  test::SlotImage image = test::MinimalDemo();
  image.setInt32(SlotId::DAT, kTextScrollersSwitch, 1)
      .setBytes(SlotId::F16, 0, FontPicture(16, 48), true)
      .setInt32(SlotId::RGI, 0, 2)   // start over after step 2
      .setInt32(SlotId::RGI, 4, 4)   // 100 ms steps: 10 frames
      .setInt32(SlotId::RGI, 16, LayerType::TextScrollers)
      .setInt32(SlotId::RGI, 20, 1)
      .setInt32(SlotId::RGI, 24, 1)
      .setInt32(SlotId::TXT, TXTFields::kind.offset, 2)
      .setInt32(SlotId::TXT, TXTFields::speed.offset, 1)
      .setText(SlotId::TXT, TXTFields::text.offset, "start over", 5104);
  std::vector<int> xs;
  test::HeadlessRun run;
  run.frames = 45;
  run.onFrame = [&](const Surface&, int, Engine& engine) {
    // The position is noted once per frame, after that frame's motion, so the index in the list is
    // the frame number.
    xs.push_back(EffectState<TextScrollers>(engine).scrollers[0].x);
  };
  test::RunHeadless(image, run);
  // Drawn (and moving) from step 1 at frame 10; step 3 at frame 30 starts over.
  EXPECT_EQ(xs[9], kW + 32);
  // Frames 10 to 29 are 20 draws at one pixel each.
  EXPECT_EQ(xs[29], kW + 32 - 20);
  // The start-over at frame 30 rebuilds the scroller and puts it back at the right. Its entry then
  // waits for step 1 again, so x stands still up to frame 39.
  EXPECT_EQ(xs[30], kW + 32);
  EXPECT_EQ(xs[39], kW + 32);
  // Motion resumes at frame 40, so frame 44 is the fifth draw of the second round.
  EXPECT_EQ(xs[44], kW + 32 - 5);
}

TEST(ControlCodes, QuitEndsTheRunningDemo) {
  test::SlotImage image = test::MinimalDemo();
  image.setInt32(SlotId::DAT, kTextScrollersSwitch, 1)
      .setBytes(SlotId::F16, 0, FontPicture(16, 48), true)
      .setInt32(SlotId::RGI, 16, LayerType::TextScrollers)
      .setInt32(SlotId::RGI, 20, 1)
      .setInt32(SlotId::TXT, TXTFields::kind.offset, 2)
      .setInt32(SlotId::TXT, TXTFields::speed.offset, 16)
      .setText(SlotId::TXT, TXTFields::text.offset, "abcd^Q0", 5104);
  test::HeadlessRun run;
  // Far more frames than needed, so a result of 2 can only come from the code and not from the
  // limit.
  run.frames = 100;
  // c reaches the caret at position 5 after two cells of movement: the second frame.
  EXPECT_EQ(test::RunHeadless(image, run).shownFrames, 2);
}

TEST(TextScrollerColour, GradientMovesSidewaysOrUpAndWraps) {
  struct Case {
    // A sideways gradient moves by colourSpeed pixels a frame and starts again at the screen
    // width: 319 * 2 = 638, then 640 becomes 0. A rising one moves by an eighth of colourSpeed and
    // starts again after one cell: speed 4 gives 0.5 a frame, so frame 31 stands at -15.5 and
    // frame 32 at 0.
    int kind, colourSpeed;
    int frames;
    int gradientX;
    float gradientY;
  } cases[] = {
      {4, 2, 1, 2, 0}, {4, 2, 5, 10, 0}, {4, 2, 319, 638, 0}, {4, 2, 320, 0, 0},
      {7, 8, 1, 0, -1}, {7, 8, 7, 0, -7}, {7, 8, 8, 0, 0}, {7, 8, 9, 0, -1},  // one 8-pixel cell
      {8, 4, 31, 0, -15.5f}, {8, 4, 32, 0, 0},
  };
  for (const Case& c : cases) {
    ScrollerEngine e;
    e.setBlock(0, c.kind, 1, 50, c.colourSpeed, "colour");
    LoadTextScrollers(EffectState<TextScrollers>(e.engine), *e.engine.context);
    e.frames(c.frames);
    EXPECT_EQ(e.scroller().gradientX, c.gradientX) << c.kind << " " << c.frames;
    // The steps are whole or half pixels, which a float holds exactly, so an exact comparison is
    // right here.
    EXPECT_EQ(e.scroller().gradientY, c.gradientY) << c.kind << " " << c.frames;
  }
}

// A text as long as the slot allows, in the 32-pixel font: its last letters still show.
TEST(TextScrollerBuild, LongestTextShowsToItsLastLetter) {
  ScrollerEngine e;
  const int length = static_cast<int>(TXTFields::text.width) - 1;
  std::string text(length - 2, 'a');
  text += "bc";
  const std::vector<uint8_t> fontBytes = FontPicture(32, 192);
  // Speed 0 keeps the text where the test puts it, since the draw call would otherwise move it.
  BuildTextScroller(EffectState<TextScrollers>(e.engine), *e.engine.context, 0, Bytes(fontBytes), 0, 100, 0, text);
  TextScroller& s = e.scroller();
  ASSERT_TRUE(s.built);
  EXPECT_EQ(s.textWidth, length * 32);
  // "b" has index length - 2, so this x cancels the 32 pixels of each letter before it and leaves
  // "b" at 320.
  s.x = 320 - (length - 2) * 32;  // "b" at 320, "c" at 352
  e.engine.renderer->clear(0x102030);
  DrawTextScrollers(EffectState<TextScrollers>(e.engine), *e.engine.context);

  Surface font;
  // The font is decoded again from the bytes given to the build, so the frame is compared with the
  // source picture itself and not with another sprite.
  ASSERT_TRUE(DecodePicture(fontBytes.data(), fontBytes.size(), font));
  const Surface& frame = e.engine.renderer->backBuffer();
  for (const char letter : {'B', 'C'}) {
    const GlyphCell cell = CharacterCell(static_cast<uint8_t>(letter), 32);
    const int screenX = letter == 'B' ? 320 : 352;
    int differences = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const uint32_t glyph = font.row(cell.y + y)[cell.x + x];
        // Black font pixels are left undrawn, so the ground colour must show through them.
        const uint32_t expected = glyph == 0 ? 0x102030u : glyph;
        differences += frame.row(100 + y)[screenX + x] != expected;
      }
    EXPECT_EQ(differences, 0) << letter;
  }
}

// Golden frames on a dark blue ground, the scrollers drawn every frame.
struct GoldenScrollers : ScrollerEngine {
  void run(int count) {
    for (int i = 0; i < count; ++i) {
      // The letters do not cover their black parts, so without clearing first the text of earlier
      // frames would remain as a trail.
      engine.renderer->clear(0x101838);
      DrawTextScrollers(EffectState<TextScrollers>(engine), *engine.context);
    }
  }
};

TEST(TextScrollerFrames, PlainTextOnAWave) {
  GoldenScrollers g;
  // Replaces the white 32-pixel font from the constructor, and must come before the load that
  // reads the slot.
  g.image.setBytes(SlotId::F32, 0, FontPicture(32, 192, 0xFFC840), true);
  // The two spaces put the caret at position 3, the first at which a code runs.
  g.setBlock(0, 3, 3, 200, 0, "  ^B4BRONTAVEL WAVES ITS TEXT ON A SINE");
  g.setBlock(1, 2, 2, 400, 0, "a plain line in sixteen pixels");
  g.setBlock(2, 1, 1, 440, 0, "and one of eight pixels under it");
  LoadTextScrollers(EffectState<TextScrollers>(g.engine), *g.engine.context);
  // After 190 frames the three lines have moved 570, 380 and 190 pixels. The large one has gone
  // from 704 to x = 134, well inside the screen.
  g.run(190);
  ExpectMatchesGolden(g.engine.renderer->backBuffer(), "text-scroller-plain-wave");
}

TEST(TextScrollerFrames, ColourTextOnAWave) {
  GoldenScrollers g;
  g.setBlock(0, 6, 3, 160, 2, "  ^B3COLOURS RUN THROUGH THE LETTERS");
  // Kind 8 takes the 16-pixel font with a rising gradient, here by 12 / 8 = 1.5 pixels a frame.
  g.setBlock(1, 8, 2, 320, 12, "while these colours climb upwards");
  LoadTextScrollers(EffectState<TextScrollers>(g.engine), *g.engine.context);
  g.run(190);
  ExpectMatchesGolden(g.engine.renderer->backBuffer(), "text-scroller-colour-wave");
}

// ^P holds a text in place, ^S0 stops one for good, ^X9 puts one at x = 8 and stops it.
TEST(TextScrollerFrames, AfterPauseStopAndPlace) {
  GoldenScrollers g;
  // The pause lasts 9 * 50 = 450 frames, longer than the 300 drawn, so the text is still held in
  // the golden frame.
  g.setBlock(0, 3, 4, 60, 0, "PAUSED    ^P9");
  g.setBlock(1, 3, 4, 200, 0, "STOPPED    ^S0");
  // With 32-pixel cells "^X" takes off 64: 9 * 8 - 64 = 8.
  g.setBlock(2, 3, 4, 340, 0, "PLA^X9CED");
  LoadTextScrollers(EffectState<TextScrollers>(g.engine), *g.engine.context);
  g.run(300);
  ExpectMatchesGolden(g.engine.renderer->backBuffer(), "text-scroller-codes");
}

}  // namespace
}  // namespace brontavel
