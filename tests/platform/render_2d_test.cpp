// Sprites, blits, grabbing and drawing blocks of the software renderer.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <iterator>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/picture.h"
#include "platform/render.h"

namespace brontavel {
namespace {

constexpr uint32_t kBackground = 0x102030;

// Pixel (x, y) of the test sprites: distinct, never black and never the background.
uint32_t patternPixel(int x, int y) { return 0x400000u + (static_cast<uint32_t>(y) << 8) + x + 1; }

// Gives every pixel a value that names its place: (3, 1) holds 0x400104. A wrong offset, row or
// mirror therefore shows up as a wrong colour.
void makePatternSprite(Renderer& r, int number, int width, int height) {
  // On failure this leaves only the helper, before the surface is dereferenced; the calling test
  // goes on.
  ASSERT_TRUE(r.createSprite(number, width, height));
  Surface& s = *r.spriteSurface(number);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) s.row(y)[x] = patternPixel(x, y);
}

struct BlitCase {
  // Also the suffix of the generated test's name, so it may hold only letters, digits and
  // underscores.
  const char* name;
  int x, y;
};

class BlitClipping : public testing::TestWithParam<BlitCase> {};

TEST_P(BlitClipping, CopiesExactlyThePartInsideTheTarget) {
  const BlitCase c = GetParam();
  Renderer r(8, 6);
  r.clear(kBackground);
  makePatternSprite(r, 1, 4, 3);
  r.showSprite(1, c.x, c.y);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) {
      // 64 bits, because the extreme cases overflow int: 0 - INT32_MIN is 2147483648. These are
      // the sprite's coordinates for target pixel (x, y).
      const int64_t sx = int64_t{x} - c.x, sy = int64_t{y} - c.y;
      // The expected picture comes from this test per pixel, not from clipping. For top_left at
      // (-2, -1) the target pixel (0, 0) is sprite pixel (2, 1), and only x 0..1 and y 0..1 are
      // covered.
      const bool covered = sx >= 0 && sx < 4 && sy >= 0 && sy < 3;
      EXPECT_EQ(r.backBuffer().row(y)[x],
                covered ? patternPixel(static_cast<int>(sx), static_cast<int>(sy)) : kBackground)
          << "at " << x << ", " << y;
    }
}

// The sprite is 4 x 3 and the target 8 x 6, so (6, 4) leaves a corner of 2 x 2 and (7, 2) a single
// column. The far and extreme rows must leave the background whole.
INSTANTIATE_TEST_SUITE_P(
    EveryEdgeAndCorner, BlitClipping,
    testing::Values(BlitCase{"inside", 2, 2}, BlitCase{"top_left", -2, -1},
                    BlitCase{"top_right", 6, -1}, BlitCase{"bottom_left", -2, 4},
                    BlitCase{"bottom_right", 6, 4}, BlitCase{"top", 2, -2},
                    BlitCase{"bottom", 2, 5}, BlitCase{"left", -3, 2}, BlitCase{"right", 7, 2},
                    BlitCase{"far_left", -100, 0}, BlitCase{"far_below", 0, 1000000},
                    BlitCase{"int_minimum", INT32_MIN, INT32_MIN},
                    BlitCase{"int_maximum", INT32_MAX, INT32_MAX}),
    [](const testing::TestParamInfo<BlitCase>& info) { return std::string(info.param.name); });

TEST(Sprites, NewSpritesAreBlackAndUndecodablePicturesMakeNone) {
  Renderer r(4, 4);
  ASSERT_TRUE(r.createSprite(7, 3, 2, true));
  for (uint32_t pixel : r.spriteSurface(7)->pixels) EXPECT_EQ(pixel, 0u);
  const uint8_t garbage[] = {1, 2, 3, 4, 5};
  EXPECT_FALSE(r.createSpriteFromPicture(8, garbage, sizeof garbage));
  // A picture that cannot be decoded must not leave an empty sprite under its number.
  EXPECT_FALSE(r.isSprite(8));
  // Numbers have an upper limit below 70000, and a width of 0 is refused as well.
  EXPECT_FALSE(r.createSprite(70000, 2, 2));
  EXPECT_FALSE(r.createSprite(9, 0, 2));
}

TEST(Sprites, KeyedDisplayLeavesTransparentPixelsAndClipShowsOnlyItsRectangle) {
  Renderer r(6, 3);
  r.clear(kBackground);
  makePatternSprite(r, 1, 6, 3);
  Surface& s = *r.spriteSurface(1);
  s.row(1)[2] = 0xFF00FF;
  s.row(0)[0] = 0xFF00FF;
  // The key is given as red, green and blue and matches the two pixels set to 0xFF00FF above.
  r.setSpriteTransparentColour(1, 255, 0, 255);
  r.showSpriteKeyed(1, 0, 0);
  EXPECT_EQ(r.backBuffer().row(1)[2], kBackground);
  EXPECT_EQ(r.backBuffer().row(0)[0], kBackground);
  EXPECT_EQ(r.backBuffer().row(1)[3], patternPixel(3, 1));

  r.clear(kBackground);
  r.clipSprite(1, 4, 1, 5, 5);  // cut to the sprite: 2 x 2 from (4, 1)
  r.showSprite(1, 0, 0);
  // The clip's top left corner, not the sprite's, lands on the display position.
  EXPECT_EQ(r.backBuffer().row(0)[0], patternPixel(4, 1));
  EXPECT_EQ(r.backBuffer().row(1)[1], patternPixel(5, 2));
  // Just outside the 2 x 2 rectangle: the 5 x 5 asked for must not reach beyond the sprite.
  EXPECT_EQ(r.backBuffer().row(0)[2], kBackground);
  EXPECT_EQ(r.backBuffer().row(2)[0], kBackground);
}

// The reference is built the slow way, with one clip and one display per column, and the combined
// call must leave identical pixels.
TEST(Sprites, ColumnDisplaysEqualOneClippedDisplayPerColumn) {
  // Columns inside, overlapping, cut on every side of the sprite and of the target, past the
  // int range, onto the sprite itself (each column then reads what the ones before wrote),
  // and rows starting above or below the sprite; keyed and not.
  // Then columns from left to right, as a sine scroller gives them: apart when one pixel
  // wide, overlapping when wider, and side by side, which one-pixel keyed columns copy eight
  // at a time.
  const std::vector<SpriteColumn> columnSets[] = {
      {{0, 3, 2}, {5, 10, -3}, {-2, 0, 4}, {9, 18, 1}, {11, 4, 4}, {2, -1, 13}, {3, INT32_MAX, 0},
       {4, 2, INT32_MIN}, {1, 7, 5}, {6, 1, 0}},
      {{1, 0, 1}, {2, 1, 0}, {3, 2, 2}, {4, 3, -1}, {5, 5, 3}, {6, 6, 1}, {8, 7, 12}, {9, 19, 0}},
      {{0, 2, 3}, {1, 3, 4}, {2, 4, 4}, {3, 5, 5}, {4, 6, 11}, {5, 7, -2}, {6, 8, 0}, {7, 9, 13},
       {8, 10, 6}, {9, 11, 6}}};
  struct Case {
    int target, sourceY, width, height;
  };
  // The rows vary the target, the first source row and the size, including a width of 0. In the
  // last two, target 1 is the source sprite itself.
  const Case cases[] = {{kBackBuffer, 0, 1, 5}, {kBackBuffer, 1, 3, 3}, {kBackBuffer, -2, 2, 9},
                        {kBackBuffer, 4, 1, 2}, {kBackBuffer, 5, 1, 2}, {kBackBuffer, 0, 0, 5},
                        {1, 0, 1, 5},           {1, 1, 2, 4}};
  for (const std::vector<SpriteColumn>& columns : columnSets)
  for (const bool keyed : {true, false})
  for (const Case& c : cases) {
    // Two renderers with the same setup, so the two ways of drawing cannot affect each other.
    Renderer columnWise(20, 14), oneByOne(20, 14);
    for (Renderer* r : {&columnWise, &oneByOne}) {
      r->clear(kBackground);
      makePatternSprite(*r, 1, 10, 5);
      // The key is a colour that occurs once in the sprite, at (1, 1), so the keyed and the plain
      // runs differ.
      r->setSpriteKey(1, patternPixel(1, 1));
      r->setDisplayTarget(c.target);
    }
    columnWise.showSpriteColumns(1, c.sourceY, c.width, c.height, columns.data(), columns.size(), keyed);
    // The order matters when the sprite is its own target, since a later column can read pixels
    // that an earlier one wrote.
    for (const SpriteColumn& column : columns) {
      oneByOne.clipSprite(1, column.sourceX, c.sourceY, c.width, c.height);
      if (keyed)
        oneByOne.showSpriteKeyed(1, column.x, column.y);
      else
        oneByOne.showSprite(1, column.x, column.y);
    }
    const std::string what = std::string(keyed ? "keyed, " : "") + "target " + std::to_string(c.target) + " rows from " +
                             std::to_string(c.sourceY) + ", " + std::to_string(c.width) + " x " +
                             std::to_string(c.height);
    EXPECT_EQ(columnWise.backBuffer().pixels, oneByOne.backBuffer().pixels) << what;
    // Compared in every case: it is the target in the last two rows, and in the others it shows
    // whether the source was changed.
    EXPECT_EQ(columnWise.spriteSurface(1)->pixels, oneByOne.spriteSurface(1)->pixels) << what;
  }
}

TEST(Sprites, DisplayTargetAndGrabSourceCanBeSprites) {
  Renderer r(8, 8);
  makePatternSprite(r, 1, 2, 2);
  ASSERT_TRUE(r.createSprite(2, 4, 4));
  r.setDisplayTarget(2);
  r.showSprite(1, 1, 1);
  r.setDisplayTarget(kBackBuffer);
  // Sprite 1 was shown at (1, 1), so its pixel (1, 1) lands at (2, 2) of sprite 2. The back buffer
  // must stay black.
  EXPECT_EQ(r.spriteSurface(2)->row(2)[2], patternPixel(1, 1));
  EXPECT_EQ(r.backBuffer().row(1)[1], 0u);

  r.setGrabSource(2);
  // Made at 1 x 1 on purpose: the grab below has to replace it with one of 5 x 2 and still keep
  // the key.
  ASSERT_TRUE(r.createSprite(3, 1, 1));
  r.setSpriteKey(3, 0x00FF00);
  // The source is 4 wide, so from x = 1 only three columns exist; columns 3 and 4 of the grab lie
  // outside it.
  ASSERT_TRUE(r.grabSprite(3, 1, 1, 5, 2));  // runs past the right edge
  EXPECT_EQ(r.spriteWidth(3), 5);
  EXPECT_EQ(r.spriteKey(3), 0x00FF00u) << "a grab into a sprite keeps its colour key";
  EXPECT_EQ(r.spriteSurface(3)->row(0)[0], patternPixel(0, 0));
  EXPECT_EQ(r.spriteSurface(3)->row(0)[4], 0u) << "outside the source is black";
}

TEST(Sprites, GrabbingAgainAtTheSameSizeGivesAFreshGrab) {
  // The source's pixels carry bits above the colour, which a grab drops.
  Renderer r(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) r.backBuffer().row(y)[x] = patternPixel(x, y) | 0x7F000000u;
  const struct {
    int x, y;
  } grabs[] = {{1, 1}, {5, 6}, {-2, 0}};  // inside, past the bottom right, past the left
  // Kept aside because each round ends by clearing the back buffer, which is also what the grabs
  // read.
  const Surface source = r.backBuffer();
  for (const auto& at : grabs) {
    r.backBuffer() = source;
    // The reference grabs into a number that held no sprite, so nothing old can show through.
    Renderer fresh(8, 8);
    fresh.backBuffer() = source;
    ASSERT_TRUE(fresh.grabSprite(1, at.x, at.y, 4, 3));
    // The sprite exists at exactly the size of the grab, the case in which its old storage could
    // be reused. The key, the filler pixels and the clip set below are leftovers for the grab to
    // deal with.
    ASSERT_TRUE(r.createSprite(1, 4, 3));
    r.setSpriteKey(1, 0x00FF00);
    // Twelve values for 4 x 3 keep the surface at its size. From (5, 6) only 3 x 2 pixels lie
    // inside the 8 x 8 source, so any filler the grab forgot to blacken would show in the rest.
    r.spriteSurface(1)->pixels.assign(12, 0x123456);
    r.clipSprite(1, 1, 1, 2, 1);
    ASSERT_TRUE(r.grabSprite(1, at.x, at.y, 4, 3));
    EXPECT_EQ(r.spriteSurface(1)->pixels, fresh.spriteSurface(1)->pixels) << at.x << "," << at.y;
    EXPECT_EQ(r.spriteKey(1), 0x00FF00u);
    // The clip went with the old pixels: the whole sprite shows.
    r.clear(0);
    // With the old clip still in force, the corner would show the grab's pixel (1, 1) instead of
    // (0, 0).
    r.showSprite(1, 0, 0);
    EXPECT_EQ(r.backBuffer().row(0)[0], fresh.spriteSurface(1)->row(0)[0]);
  }
}

TEST(Sprites, SavedBmpDecodesToTheSamePixels) {
  Renderer r(3, 2);
  makePatternSprite(r, 5, 3, 2);
  const std::string path = std::string(BRONTAVEL_BINARY_DIR) + "/render-save-test.bmp";
  ASSERT_TRUE(r.saveBmp(5, path));
  FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::vector<uint8_t> bytes(4096);
  // The number of bytes read trims the buffer to the file's length; 4096 is far more than a
  // picture of 3 x 2 needs.
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  // Removed before the checks that follow, so a failed decode leaves no file behind.
  std::remove(path.c_str());
  Surface decoded;
  ASSERT_TRUE(DecodePicture(bytes.data(), bytes.size(), decoded));
  EXPECT_EQ(decoded.pixels, r.spriteSurface(5)->pixels);
  // There is no sprite 6, so nothing can be saved.
  EXPECT_FALSE(r.saveBmp(6, path));
}

TEST(Images, DecodedPicturesResizeAndStretchIntoSprites) {
  Renderer r(2, 2);
  Surface picture(2, 1);
  // One red and one blue pixel, so that the two ends can be told apart after resizing and
  // stretching.
  picture.pixels = {0xFF0000, 0x0000FF};
  const std::vector<uint8_t> file = EncodeBmp(picture);
  ASSERT_TRUE(r.createImageFromPicture(4, file.data(), file.size()));
  ASSERT_TRUE(r.createSpriteFromPicture(4, file.data(), file.size()));
  EXPECT_TRUE(r.isImage(4) && r.isSprite(4)) << "an image and a sprite may share a number";
  EXPECT_EQ(r.spriteSurface(4)->pixels, picture.pixels);

  ASSERT_TRUE(r.resizeImage(4, 4, 2));
  EXPECT_EQ(r.imageSurface(4)->width, 4);
  ASSERT_TRUE(r.createSprite(5, 8, 2));
  ASSERT_TRUE(r.beginDrawing(5));
  // Stretches the resized 4 x 2 image to 8 x 2. Only the outermost columns are checked, so the
  // test does not fix how the colours meet in the middle.
  r.drawImageStretched(4, {0, 0, 4, 2}, 0, 0, 8, 2);
  r.endDrawing();
  EXPECT_EQ(r.spriteSurface(5)->row(1)[0], 0xFF0000u);
  EXPECT_EQ(r.spriteSurface(5)->row(1)[7], 0x0000FFu);

  // Images have their own call to open a drawing block, because the number 4 alone would also fit
  // the sprite.
  ASSERT_TRUE(r.beginDrawingOnImage(4));
  r.plot(0, 0, 0x00FF00);
  r.endDrawing();
  EXPECT_EQ(r.imageSurface(4)->row(0)[0], 0x00FF00u);
  // Frees the image only; the sprite with the same number must survive, as the last check shows.
  r.freeImage(4);
  EXPECT_FALSE(r.isImage(4));
  EXPECT_FALSE(r.resizeImage(4, 2, 2));
  EXPECT_TRUE(r.isSprite(4));
}

// Mirror copies of a sprite onto itself, as the effects turn their pictures.
struct MirrorCase {
  const char* name;
  Rect source;
  // A negative width or height runs left or up from x or y.
  int x, y, width, height;
  // What the result should look like, used only to work out the expected pixels.
  bool flipX, flipY;
};

class Mirroring : public testing::TestWithParam<MirrorCase> {};

TEST_P(Mirroring, NegativeExtentsTurnTheSprite) {
  const MirrorCase c = GetParam();
  const int w = 5, h = 4;
  // The back buffer is not used here, so the smallest size will do.
  Renderer r(1, 1);
  makePatternSprite(r, 1, w, h);
  ASSERT_TRUE(r.beginDrawing(1));
  // Source and target are the same sprite, so a plain pixel by pixel copy would read places it has
  // already overwritten.
  r.drawSpriteStretched(1, c.source, c.x, c.y, c.width, c.height);
  r.endDrawing();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      EXPECT_EQ(r.spriteSurface(1)->row(y)[x],
                patternPixel(c.flipX ? w - 1 - x : x, c.flipY ? h - 1 - y : y))
          << "at " << x << ", " << y;
}

// Extents are one larger than the sprite because the first step falls outside it. For left_right,
// six steps run from x = 5 down to 0 and step i shows source column i * 5 / 6 rounded down: 0, 0,
// 1, 2, 3, 4. Column 5 does not exist, so columns 4 to 0 show 0 to 4, an exact mirror.
INSTANTIATE_TEST_SUITE_P(
    SelfCopies, Mirroring,
    testing::Values(MirrorCase{"left_right", {0, 0, 5, 4}, 5, 0, -6, 4, true, false},
                    MirrorCase{"upside_down", {0, 0, 5, 4}, 0, 4, 5, -5, false, true},
                    MirrorCase{"plain_copy", {0, 0, 5, 4}, 0, 0, 5, 4, false, false}),
    [](const testing::TestParamInfo<MirrorCase>& info) { return std::string(info.param.name); });

// Rows that do not trade places, onto the same sprite: each reads its source row as it was
// before the stretch began, whether the copy runs down (rows spread) or up (one row short).
TEST(Stretch, OntoItselfReadsTheRowsAsTheyWere) {
  const int w = 5, h = 4;
  struct Case {
    Rect source;
    int y, height;
    int sourceRows[h];  // the row each row shows
  };
  // Step i shows source row i * rows / height rounded down. Spreading 3 rows over 4 gives 0, 0, 1,
  // 2; copied from the top in place, row 0 would smear over everything. With y = 4 and height -3
  // the steps fall on rows 4, 3 and 2: row 4 is cut off, row 3 shows 1, row 2 shows 2, and rows 0
  // and 1 stay. In the last case the rows move up by one and row 3 stays.
  const Case cases[] = {{{0, 0, w, 3}, 0, 4, {0, 0, 1, 2}},
                        {{0, 0, w, 3}, 4, -3, {0, 1, 2, 1}},
                        {{0, 1, w, 3}, 0, 3, {1, 2, 3, 3}}};
  for (const Case& c : cases) {
    // Each case overwrites the sprite, so each needs a new one.
    Renderer r(1, 1);
    makePatternSprite(r, 1, w, h);
    ASSERT_TRUE(r.beginDrawing(1));
    r.drawSpriteStretched(1, c.source, 0, c.y, w, c.height);
    r.endDrawing();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        EXPECT_EQ(r.spriteSurface(1)->row(y)[x], patternPixel(x, c.sourceRows[y]))
            << "source row " << c.source.y << " to " << c.y << ", " << c.height << " at " << x
            << ", " << y;
  }
}

TEST(Stretch, UpsideDownOntoAnotherSpriteLeavesTheSourceAsItWas) {
  const int w = 5, h = 4;
  Renderer r(1, 1);
  makePatternSprite(r, 1, w, h);
  r.createSprite(2, w, h);
  ASSERT_TRUE(r.beginDrawing(2));
  // The same extents as an upside-down self copy: from row 4 upwards in 5 steps, the first of
  // which is cut off.
  r.drawSpriteStretched(1, {0, 0, w, h}, 0, h, w, -(h + 1));
  r.endDrawing();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      EXPECT_EQ(r.spriteSurface(2)->row(y)[x], patternPixel(x, h - 1 - y)) << "at " << x << ", " << y;
      // Turning a sprite onto itself may trade rows in place; with a separate target the source
      // must not be touched.
      EXPECT_EQ(r.spriteSurface(1)->row(y)[x], patternPixel(x, y)) << "at " << x << ", " << y;
    }
}

TEST(Stretch, DoublesEachPixelAndClipsAtTheEdges) {
  Renderer r(6, 4);
  r.clear(kBackground);
  makePatternSprite(r, 1, 2, 2);
  ASSERT_TRUE(r.beginDrawing(kBackBuffer));
  // The 4 x 4 result would cover x 3..6 and y 1..4 of a 6 x 4 target, so its last column and last
  // row are cut. Clipping must not shift the scale: target (5, 3) is two steps in, which is source
  // pixel (1, 1).
  r.drawSpriteStretched(1, {0, 0, 2, 2}, 3, 1, 4, 4);
  r.endDrawing();
  const Surface& b = r.backBuffer();
  EXPECT_EQ(b.row(0)[3], kBackground);
  EXPECT_EQ(b.row(1)[3], patternPixel(0, 0));
  EXPECT_EQ(b.row(2)[4], patternPixel(0, 0));
  EXPECT_EQ(b.row(1)[5], patternPixel(1, 0));
  EXPECT_EQ(b.row(3)[5], patternPixel(1, 1));
}

// Renders primitives and compares with a picture written as text: '#' front, '.' back.
void expectPicture(const Renderer& r, const std::vector<std::string>& rows, uint32_t front) {
  // Only the cells written in rows are compared. '.' expects 0, so callers draw on a new, still
  // black renderer.
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      EXPECT_EQ(r.backBuffer().row(static_cast<int>(y))[x], rows[y][x] == '#' ? front : 0u)
          << "at " << x << ", " << y;
}

TEST(Drawing, LineLeavesOutItsEndPoint) {
  Renderer r(6, 3);
  ASSERT_TRUE(r.beginDrawing(kBackBuffer));
  // Five steps in x with y rounded from x * 2 / 5: 0, 0, 1, 1, 2. The sixth pixel, (5, 2), would
  // be the end point.
  r.drawLine(0, 0, 5, 2, 0xFFFFFF);
  r.drawLine(5, 0, 5, 0, 0xFFFFFF);  // empty
  r.endDrawing();
  expectPicture(r, {"##....", "..##..", "....#."}, 0xFFFFFF);
}

TEST(Drawing, BoxOutlineFilledBoxAndDisc) {
  Renderer r(7, 5);
  ASSERT_TRUE(r.beginDrawing(kBackBuffer));
  // The right and bottom coordinates are left out, so 0, 0, 4, 3 covers columns 0..3 and rows
  // 0..2.
  r.drawBox(0, 0, 4, 3, 0xFF, false);
  r.drawBox(5, 3, 9, 9, 0xFF, true);  // clipped
  r.endDrawing();
  expectPicture(r, {"####...", "#..#...", "####...", ".....##", ".....##"}, 0xFF);

  Renderer d(7, 7);
  ASSERT_TRUE(d.beginDrawing(kBackBuffer));
  // The disc also leaves out its far edge: radius 2 around 3 covers 1..4, so it is 4 pixels wide
  // and not centred on a pixel.
  d.drawDisc(3, 3, 2, 0xFF);
  d.drawDisc(6, 6, 0, 0xFF);  // radius 0 draws nothing
  d.endDrawing();
  expectPicture(d, {".......", "..##...", ".####..", ".####..", "..##...", ".......", "......."},
                0xFF);
}

TEST(Drawing, TextPaintsFrontAndBackAndPointReadsBack) {
  Renderer r(20, 16);
  r.clear(kBackground);
  ASSERT_TRUE(r.beginDrawing(kBackBuffer));
  r.drawText(0, 0, "I", 0xFFFFFF, 0x000000);
  // Drawn one cell of 8 pixels to the right, so pixel 3 of the glyph is read back at x = 11. With
  // kNoBackColour only the glyph's own pixels are written.
  r.drawText(8, 0, "I", 0xFFFFFF, kNoBackColour);
  EXPECT_EQ(r.readPoint(3, 0), 0xFFFFFFu) << "top bar of the I";
  EXPECT_EQ(r.readPoint(0, 0), 0x000000u) << "background of an opaque cell";
  EXPECT_EQ(r.readPoint(8, 0), kBackground) << "background left as it was";
  EXPECT_EQ(r.readPoint(11, 0), 0xFFFFFFu);
  // Just outside on either side of a buffer 20 pixels wide.
  EXPECT_EQ(r.readPoint(-1, 0), kInvalidColour);
  EXPECT_EQ(r.readPoint(20, 0), kInvalidColour);
  r.endDrawing();
  // The same point gave white a moment ago: reading needs an open drawing block as much as drawing
  // does.
  EXPECT_EQ(r.readPoint(3, 0), kInvalidColour) << "no block open";
}

TEST(Drawing, FarAwayPrimitivesDrawNothingAndReturn) {
  Renderer r(4, 4);
  ASSERT_TRUE(r.beginDrawing(kBackBuffer));
  // The x distance of 4,000,000,000 does not fit in 32 bits, and visiting that many pixels would
  // take far too long; the line has to be clipped first, in wider arithmetic.
  r.drawLine(-2000000000, 1, 2000000000, 2, 0xFF);
  r.drawLine(0, -2000000000, 0, 2000000000, 0xFF);
  // An outline whose sides all lie outside the target, so nothing of it may appear.
  r.drawBox(-2000000000, -2000000000, 2147483647, 2147483647, 0xFF, false);
  r.drawDisc(2000000000, 0, 2000000000, 0xFF);
  // Eight cells of 8 pixels from here pass the largest int after 47, so the x position overflows
  // unless it is widened or cut.
  r.drawText(2147483600, 0, "far away", 0xFF, 0);
  r.drawSpriteStretched(1, {0, 0, 1, 1}, 0, 0, 4, 4);  // no such sprite
  r.endDrawing();
  // The vertical line at x = 0 passes through this pixel, so clipping must shorten long lines and
  // not drop them.
  EXPECT_EQ(r.backBuffer().row(1)[0], 0xFFu) << "the line's visible part is drawn";
}

}  // namespace
}  // namespace brontavel
