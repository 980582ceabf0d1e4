// Font pictures for the text effects' tests: readable white glyphs on black for golden frames,
// and cells filled with a colour of their own so a test can tell which character is where.
#pragma once

#include <cstdint>
#include <vector>

#include "fxlib/fonts.h"
#include "platform/picture.h"
#include "platform/render.h"

namespace brontavel::test {

inline constexpr int kFontCells = 60;  // 32 .. 91 ("[")

// The colour filling the cell of a character; the space stays black.
inline uint32_t CellColour(char character) {
  const uint32_t cell = static_cast<uint8_t>(FontUpperCase(static_cast<uint8_t>(character))) - 32u;
  return cell == 0 ? 0u : 0x200000u + cell * 0x020304u;
}

inline std::vector<uint8_t> ColourCellFontPicture(int cellSize) {
  Renderer painter(kFontPictureWidth, kFontCells / (kFontPictureWidth / cellSize) * cellSize);
  const int perRow = kFontPictureWidth / cellSize;
  painter.beginDrawing(kBackBuffer);
  for (int cell = 1; cell < kFontCells; ++cell) {
    painter.drawBox(cell % perRow * cellSize, cell / perRow * cellSize, cellSize, cellSize,
                    CellColour(static_cast<char>(32 + cell)), true);
  }
  painter.endDrawing();
  return EncodeBmp(painter.backBuffer());
}

// The renderer's built-in 8 x 16 glyphs, white on black, centred in 16-pixel cells and
// doubled for 32-pixel cells.
inline std::vector<uint8_t> TextFontPicture(int cellSize) {
  Renderer small(kFontPictureWidth, 48);
  small.beginDrawing(kBackBuffer);
  for (int cell = 0; cell < kFontCells; ++cell) {
    const char glyph[2] = {static_cast<char>(32 + cell), 0};
    small.drawText(cell % 20 * 16 + 4, cell / 20 * 16, glyph, 0xFFFFFF, kNoBackColour);
  }
  small.endDrawing();
  if (cellSize == 16) return EncodeBmp(small.backBuffer());
  Renderer large(kFontPictureWidth, 192);
  large.beginDrawing(kBackBuffer);
  for (int cell = 0; cell < kFontCells; ++cell) {
    const Rect source{cell % 20 * 16, cell / 20 * 16, 16, 16};
    large.drawSurfaceStretched(small.backBuffer(), source, cell % 10 * 32, cell / 10 * 32, 32, 32);
  }
  large.endDrawing();
  return EncodeBmp(large.backBuffer());
}

}  // namespace brontavel::test
