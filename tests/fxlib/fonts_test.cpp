#include "fxlib/fonts.h"

#include <gtest/gtest.h>

#include "platform/picture.h"
#include "platform/render.h"

namespace brontavel {
namespace {

// A font picture whose cell i is filled with colour i + 1 except for a black (transparent)
// one-pixel frame, so every drawn cell names itself.
std::vector<uint8_t> fontPicture(int cellSize, int rows) {
  Surface picture(kFontPictureWidth, rows * cellSize);
  const int perRow = kFontPictureWidth / cellSize;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const bool frame = x % cellSize == 0 || y % cellSize == 0;
      picture.row(y)[x] = frame ? 0 : static_cast<uint32_t>(y / cellSize * perRow + x / cellSize + 1);
    }
  return EncodeBmp(picture);
}

// The cell drawn with its top-left at (x, y), or -1 for none; 0 where the frame showed through.
int cellAt(const Renderer& renderer, int x, int y) {
  const uint32_t pixel = renderer.backBuffer().row(y + 1)[x + 1];
  return pixel == 0x123456 ? -1 : static_cast<int>(pixel) - 1;
}

struct FontFixture : ::testing::Test {
  Renderer renderer{640, 480};
  FontTables fonts;
  ObjectNumberAllocator numbers;

  void load(int cellSize, int rows) {
    const std::vector<uint8_t> picture = fontPicture(cellSize, rows);
    auto loader = cellSize == 8 ? LoadFont8 : cellSize == 16 ? LoadFont16 : LoadFont32;
    ASSERT_TRUE(loader(fonts, renderer, numbers, 0, picture.data(), picture.size()));
    renderer.clear(0x123456);
  }
};

TEST(FontCells, CharacterToCellRule) {
  struct Case {
    uint8_t code;
    int cellSize;
    int x, y;
  };
  const Case cases[] = {
      {'P', 8, 64, 8},     {'p', 8, 64, 8},     {' ', 16, 0, 0},     {'Z', 32, 256, 160},
      {'[', 32, 288, 160}, {'z', 32, 256, 160}, {'A', 16, 16 * 13, 16},
      {0xE1, 8, 8, 32},    // upper-cased to 0xC1, cell 161
      {0xFF, 8, 8 * 23, 40},  // 0xFF is not upper-cased: cell 223
      {31, 8, -8, 0},      // below the first cell: left of the picture
  };
  for (const Case& c : cases) {
    const GlyphCell cell = CharacterCell(c.code, c.cellSize);
    EXPECT_EQ(cell.x, c.x) << int(c.code) << " in " << c.cellSize;
    EXPECT_EQ(cell.y, c.y) << int(c.code) << " in " << c.cellSize;
  }
}

TEST(FontCells, UpperCasing) {
  EXPECT_EQ(FontUpperCase('a'), 'A');
  EXPECT_EQ(FontUpperCase('z'), 'Z');
  EXPECT_EQ(FontUpperCase('{'), '{');
  EXPECT_EQ(FontUpperCase('`'), '`');
  EXPECT_EQ(FontUpperCase(0xE0), 0xC0);
  EXPECT_EQ(FontUpperCase(0xFE), 0xDE);
  EXPECT_EQ(FontUpperCase(0xFF), 0xFF);
}

TEST(FontCells, AlignmentOffsets) {
  EXPECT_EQ(AlignedTextStart(400, 5, 16, kAlignLeft), 400);
  EXPECT_EQ(AlignedTextStart(400, 5, 16, kAlignCentre), 360);
  EXPECT_EQ(AlignedTextStart(400, 5, 16, kAlignRight), 320);
  EXPECT_EQ(AlignedTextStart(400, 3, 8, kAlignCentre), 388);
  EXPECT_EQ(AlignedTextStart(400, 5, 16, 7), 400);  // unknown alignments draw from x
}

TEST_F(FontFixture, TextDrawsEachCharacterFromItsCellKeyed) {
  load(16, 3);
  DrawText16(fonts, renderer, 0, 400, 100, "abZ", kAlignCentre);
  EXPECT_EQ(cellAt(renderer, 376, 100), 'A' - 32);
  EXPECT_EQ(cellAt(renderer, 392, 100), 'B' - 32);
  EXPECT_EQ(cellAt(renderer, 408, 100), 'Z' - 32);
  EXPECT_EQ(renderer.backBuffer().row(100)[376], 0x123456u);  // the black frame is keyed out
  EXPECT_EQ(renderer.backBuffer().row(100)[375], 0x123456u);
}

TEST_F(FontFixture, LowerAndUpperCaseDrawTheSameGlyphs) {
  load(8, 2);
  DrawText8(fonts, renderer, 0, 10, 10, "abc", kAlignLeft);
  DrawText8(fonts, renderer, 0, 10, 30, "ABC", kAlignLeft);
  for (int x = 10; x < 34; ++x)
    for (int dy = 0; dy < 8; ++dy)
      ASSERT_EQ(renderer.backBuffer().row(10 + dy)[x], renderer.backBuffer().row(30 + dy)[x]);
  EXPECT_EQ(cellAt(renderer, 10, 10), 'A' - 32);
}

TEST_F(FontFixture, RowsWrapOnlyAsFarAsTheFontReaches) {
  // Pictures one row taller than the drawing operations reach: cells past 80 (8 pixels) or
  // 60 (32 pixels) lie in the picture but are not drawn.
  load(8, 3);
  DrawText8(fonts, renderer, 0, 0, 0, "_{", kAlignLeft);  // cells 63 and 91
  EXPECT_EQ(cellAt(renderer, 0, 0), 63);
  EXPECT_EQ(cellAt(renderer, 8, 0), -1);

  load(32, 7);
  DrawText32(fonts, renderer, 0, 0, 0, "[\\", kAlignLeft);  // cells 59 and 60
  EXPECT_EQ(cellAt(renderer, 0, 0), 59);
  EXPECT_EQ(cellAt(renderer, 32, 0), -1);
}

TEST_F(FontFixture, CodesBelowTheFirstCellAndMissingFontsDrawNothing) {
  load(16, 3);
  DrawText16(fonts, renderer, 0, 0, 0, "\x1f", kAlignLeft);
  DrawText16(fonts, renderer, 1, 0, 40, "A", kAlignLeft);
  DrawText16(fonts, renderer, 101, 0, 80, "A", kAlignLeft);
  DrawText16(fonts, renderer, -1, 0, 120, "A", kAlignLeft);
  for (uint32_t pixel : renderer.backBuffer().pixels) ASSERT_EQ(pixel, 0x123456u);
}

TEST_F(FontFixture, StripIsOpaqueAlongTheTopOfTheTarget) {
  load(16, 3);
  ASSERT_TRUE(renderer.createSprite(5, 64, 16));
  renderer.setDisplayTarget(5);
  DrawTextStrip16(fonts, renderer, 0, 16, " A");
  renderer.setDisplayTarget(kBackBuffer);
  const Surface& strip = *renderer.spriteSurface(5);
  EXPECT_EQ(strip.row(0)[16], 0u);       // the space's frame, drawn opaque
  EXPECT_EQ(strip.row(5)[20], 1u);       // the space's cell
  EXPECT_EQ(strip.row(5)[40], 'A' - 31);  // then A
}

TEST_F(FontFixture, LoadingAgainReplacesTheSprite) {
  load(32, 6);
  const int first = fonts.font32[0];
  load(32, 6);
  EXPECT_NE(fonts.font32[0], first);
  EXPECT_FALSE(renderer.isSprite(first));
  const uint8_t garbage[] = {1, 2, 3};
  EXPECT_FALSE(LoadFont32(fonts, renderer, numbers, 0, garbage, sizeof garbage));
  EXPECT_EQ(fonts.font32[0], kNoObjectNumber);
}

TEST_F(FontFixture, GrabGlyphTakesTheCellOfTheFirstCharacter) {
  load(32, 6);
  ASSERT_TRUE(GrabGlyph(renderer, fonts.font32[0], 900, 32, "zoom"));
  const Surface& glyph = *renderer.spriteSurface(900);
  EXPECT_EQ(glyph.width, 32);
  EXPECT_EQ(glyph.row(0)[0], 0u);
  EXPECT_EQ(glyph.row(16)[16], static_cast<uint32_t>('Z' - 31));
  EXPECT_FALSE(GrabGlyph(renderer, fonts.font32[0], 901, 32, ""));
  EXPECT_FALSE(renderer.isSprite(901));
}

}  // namespace
}  // namespace brontavel
