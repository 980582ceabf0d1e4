/*
 * Decodes font pictures into sprites and draws strings by showing one square of such a sprite per
 * character. Loading goes through loadFont, aligned text through drawText to drawCells, and strips
 * straight to drawCells; the public functions add the cell size. The sprite numbers live in the
 * caller's FontTables, so a font must be loaded under its number and size before text in it shows.
 * GrabGlyph works apart from those tables, on a font sprite it is handed.
 */
#include "fxlib/fonts.h"

#include <algorithm>

#include "platform/render.h"

namespace brontavel {

namespace {

// A template so that one lookup serves both loading, which writes the entry, and drawing, which
// holds the tables const.
template <typename Tables>
auto& tableOfSize(Tables& fonts, int cellSize) {
  return cellSize == 8 ? fonts.font8 : cellSize == 16 ? fonts.font16 : fonts.font32;
}

bool validFontNumber(int fontNumber) { return fontNumber >= 0 && fontNumber < kFontTableSize; }

// The rows the drawing operations can reach: 80 cells of 8 or 16 pixels, 60 of 32.
int wrappableRows(int cellSize) { return cellSize == 8 ? 1 : cellSize == 16 ? 3 : 5; }

// The drawing operations find a cell by taking 320 off its offset once per row, for the rows
// their font can hold; a cell past those keeps an offset beyond the picture.
GlyphCell drawingCell(uint8_t code, int cellSize) {
  // For 'A' at 32 pixels the offset is 33 x 32 = 1056; three rows come off, leaving x = 96 in row
  // 3, so y = 96.
  int offset = (FontUpperCase(code) - 32) * cellSize;
  int row = 0;
  for (int r = 0; r < wrappableRows(cellSize) && offset >= kFontPictureWidth; ++r) {
    offset -= kFontPictureWidth;
    ++row;
  }
  return {offset, row * cellSize};
}

bool loadFont(FontTables& fonts, Renderer& renderer, ObjectNumberAllocator& numbers,
              int cellSize, int fontNumber, const uint8_t* data, size_t size) {
  if (!validFontNumber(fontNumber)) return false;
  int& entry = tableOfSize(fonts, cellSize)[fontNumber];
  if (entry != kNoObjectNumber) renderer.freeSprite(entry);
  // Emptied before the new picture is tried, so a failure leaves no number of a freed sprite
  // behind.
  entry = kNoObjectNumber;
  const int sprite = NextFreeObjectNumber(numbers, renderer);
  if (sprite == kNoObjectNumber || !data || !renderer.createSpriteFromPicture(sprite, data, size))
    return false;
  entry = sprite;
  return true;
}

// One character after another, each from its cell; cells outside the picture show nothing.
void drawCells(const FontTables& fonts, Renderer& renderer, int cellSize, int fontNumber,
               int x, int y, std::string_view text, bool keyed) {
  if (!validFontNumber(fontNumber)) return;
  const int sprite = tableOfSize(fonts, cellSize)[fontNumber];
  const int width = renderer.spriteWidth(sprite), height = renderer.spriteHeight(sprite);
  if (width == 0) return;
  for (size_t i = 0; i < text.size(); ++i) {
    const GlyphCell cell = drawingCell(static_cast<uint8_t>(text[i]), cellSize);
    // A skipped character still takes up its width, since the position comes from i.
    if (cell.x < 0 || cell.x >= width || cell.y >= height) continue;
    renderer.clipSprite(sprite, cell.x, cell.y, cellSize, cellSize);
    const int cellX = x + static_cast<int>(i) * cellSize;
    if (keyed)
      renderer.showSpriteKeyed(sprite, cellX, y);
    else
      renderer.showSprite(sprite, cellX, y);
  }
  // Takes the last cell's clip off again, so the shared font sprite is whole for its next use.
  renderer.unclipSprite(sprite);
}

void drawText(const FontTables& fonts, Renderer& renderer, int cellSize, int fontNumber, int x,
              int y, std::string_view text, int alignment) {
  const int start = AlignedTextStart(x, static_cast<int>(text.size()), cellSize, alignment);
  drawCells(fonts, renderer, cellSize, fontNumber, start, y, text, true);
}

}  // namespace

uint8_t FontUpperCase(uint8_t code) {
  // 'a' (97) becomes 65 and 0xE0 becomes 0xC0; 0xFF is left alone.
  if ((code >= 'a' && code <= 'z') || (code >= 0xE0 && code <= 0xFE)) return code - 32;
  return code;
}

// Divides where drawingCell subtracts, so it sets no limit on rows. 'A' at 32 pixels has index 33
// with 10 cells a row: column 3, row 3, corner (96, 96).
GlyphCell CharacterCell(uint8_t code, int cellSize) {
  const int index = FontUpperCase(code) - 32;
  const int perRow = kFontPictureWidth / std::max(1, cellSize);
  return {index % perRow * cellSize, index / perRow * cellSize};
}

int AlignedTextStart(int x, int length, int cellSize, int alignment) {
  // Five characters of 16 pixels extend 80: at x = 160 centred text starts at 120 and
  // right-aligned text at 80. An unknown alignment counts as left.
  const int extent = length * cellSize;
  if (alignment == kAlignCentre) return x - extent / 2;
  if (alignment == kAlignRight) return x - extent;
  return x;
}

bool LoadFont8(FontTables& fonts, Renderer& renderer, ObjectNumberAllocator& numbers,
               int fontNumber, const uint8_t* data, size_t size) {
  return loadFont(fonts, renderer, numbers, 8, fontNumber, data, size);
}
bool LoadFont16(FontTables& fonts, Renderer& renderer, ObjectNumberAllocator& numbers,
                int fontNumber, const uint8_t* data, size_t size) {
  return loadFont(fonts, renderer, numbers, 16, fontNumber, data, size);
}
bool LoadFont32(FontTables& fonts, Renderer& renderer, ObjectNumberAllocator& numbers,
                int fontNumber, const uint8_t* data, size_t size) {
  return loadFont(fonts, renderer, numbers, 32, fontNumber, data, size);
}

void DrawText8(const FontTables& fonts, Renderer& renderer, int fontNumber, int x, int y,
               std::string_view text, int alignment) {
  drawText(fonts, renderer, 8, fontNumber, x, y, text, alignment);
}
void DrawText16(const FontTables& fonts, Renderer& renderer, int fontNumber, int x, int y,
                std::string_view text, int alignment) {
  drawText(fonts, renderer, 16, fontNumber, x, y, text, alignment);
}
void DrawText32(const FontTables& fonts, Renderer& renderer, int fontNumber, int x, int y,
                std::string_view text, int alignment) {
  drawText(fonts, renderer, 32, fontNumber, x, y, text, alignment);
}

void DrawTextStrip16(const FontTables& fonts, Renderer& renderer, int fontNumber, int x,
                     std::string_view text) {
  drawCells(fonts, renderer, 16, fontNumber, x, 0, text, false);
}
void DrawTextStrip32(const FontTables& fonts, Renderer& renderer, int fontNumber, int x,
                     std::string_view text) {
  drawCells(fonts, renderer, 32, fontNumber, x, 0, text, false);
}

bool GrabGlyph(Renderer& renderer, int fontSprite, int glyphSprite, int size,
               std::string_view text) {
  if (text.empty() || size <= 0 || !renderer.isSprite(fontSprite)) return false;
  const GlyphCell cell = CharacterCell(static_cast<uint8_t>(text[0]), size);
  renderer.setGrabSource(fontSprite);
  const bool grabbed = renderer.grabSprite(glyphSprite, cell.x, cell.y, size, size, true);
  // Runs whether or not the grab worked, and selects the back buffer rather than the earlier
  // source and target; a caller drawing elsewhere must select its target again.
  renderer.setGrabSource(kBackBuffer);
  renderer.setDisplayTarget(kBackBuffer);
  return grabbed;
}

}  // namespace brontavel
