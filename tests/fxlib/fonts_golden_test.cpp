// Text of the 16-pixel font in its three alignments about a guide line, keyed over a
// coloured ground, against its golden picture.
#include <gtest/gtest.h>

#include "fxlib/fonts.h"
#include "platform/picture.h"
#include "platform/render.h"
#include "support/golden.h"

namespace brontavel {
namespace {

// A 320 x 48 font of 16-pixel cells drawn with the renderer's built-in 8 x 16 glyphs, white
// on black, doubled in width.
std::vector<uint8_t> builtInFontPicture() {
  Renderer painter(kFontPictureWidth, 48);
  painter.beginDrawing(kBackBuffer);
  for (int cell = 0; cell < 60; ++cell) {
    const char glyph[2] = {static_cast<char>(32 + cell), 0};
    painter.drawText(cell % 20 * 16 + 4, cell / 20 * 16, glyph, 0xFFFFFF, kNoBackColour);
  }
  painter.endDrawing();
  return EncodeBmp(painter.backBuffer());
}

TEST(FontFrames, AlignmentsAboutAGuideLine) {
  Renderer renderer(640, 200);
  FontTables fonts;
  ObjectNumberAllocator numbers;
  const std::vector<uint8_t> picture = builtInFontPicture();
  ASSERT_TRUE(LoadFont16(fonts, renderer, numbers, 0, picture.data(), picture.size()));
  renderer.clear(0x203050);
  renderer.beginDrawing(kBackBuffer);
  renderer.drawLine(320, 0, 320, 200, 0xFF8000);
  renderer.endDrawing();
  DrawText16(fonts, renderer, 0, 320, 20, "Left aligned", kAlignLeft);
  DrawText16(fonts, renderer, 0, 320, 60, "Centred: 5", kAlignCentre);
  DrawText16(fonts, renderer, 0, 320, 100, "right [END]", kAlignRight);
  DrawText16(fonts, renderer, 0, 320, 140, "{past the cells}", kAlignCentre);
  ExpectMatchesGolden(renderer.backBuffer(), "font-16-alignments");
}

}  // namespace
}  // namespace brontavel
