// Bitmap fonts: pictures 320 pixels wide holding square cells of 8, 16 or 32 pixels, one
// per character from code 32 on, and the library's font tables and text drawing.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/object_numbers.h"

namespace brontavel {

class Renderer;

inline constexpr int kFontPictureWidth = 320;
inline constexpr int kFontTableSize = 101;

enum TextAlignment : int { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };

// Font number 0..100 to the sprite holding the whole font picture.
struct FontTables {
  FontTables() {
    font8.fill(kNoObjectNumber);
    font16.fill(kNoObjectNumber);
    font32.fill(kNoObjectNumber);
  }
  std::array<int, kFontTableSize> font8, font16, font32;
};

struct GlyphCell {
  int x = 0;
  int y = 0;
};

// Lower-case letters and the codes 0xE0..0xFE show with the glyph 32 codes below.
uint8_t FontUpperCase(uint8_t code);

// The top-left corner of a character's cell. Codes below 32 give a corner left of or above
// the picture, which shows nothing.
GlyphCell CharacterCell(uint8_t code, int cellSize);

// Decodes the picture into a new sprite stored under the font number, freeing the one held
// there before. An undecodable picture leaves the entry empty; numbers outside 0..100 are
// ignored.
bool LoadFont8(FontTables& fonts, Renderer& renderer, ObjectNumberAllocator& numbers,
               int fontNumber, const uint8_t* data, size_t size);
bool LoadFont16(FontTables& fonts, Renderer& renderer, ObjectNumberAllocator& numbers,
                int fontNumber, const uint8_t* data, size_t size);
bool LoadFont32(FontTables& fonts, Renderer& renderer, ObjectNumberAllocator& numbers,
                int fontNumber, const uint8_t* data, size_t size);

// Colour-keyed text into the renderer's display target, aligned on x by `alignment`.
void DrawText8(const FontTables& fonts, Renderer& renderer, int fontNumber, int x, int y,
               std::string_view text, int alignment);
void DrawText16(const FontTables& fonts, Renderer& renderer, int fontNumber, int x, int y,
                std::string_view text, int alignment);
void DrawText32(const FontTables& fonts, Renderer& renderer, int fontNumber, int x, int y,
                std::string_view text, int alignment);

// Opaque text along the top of the display target: the cells' background overwrites what
// was there, which clears a strip behind its text.
void DrawTextStrip16(const FontTables& fonts, Renderer& renderer, int fontNumber, int x,
                     std::string_view text);
void DrawTextStrip32(const FontTables& fonts, Renderer& renderer, int fontNumber, int x,
                     std::string_view text);

// The x of the first character of a text of `length` characters drawn at x.
int AlignedTextStart(int x, int length, int cellSize, int alignment);

// The cell of the text's first character, grabbed from the font sprite into a new 3D-texture
// sprite under glyphSprite. An empty text makes no glyph.
bool GrabGlyph(Renderer& renderer, int fontSprite, int glyphSprite, int size,
               std::string_view text);

}  // namespace brontavel
