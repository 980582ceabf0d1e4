// The renderer's built-in 8 x 16 text font.
#pragma once

#include <cstdint>

namespace brontavel {

inline constexpr int kFontGlyphRows = 16;

// 16 rows of the glyph, top first; bit 7 is the leftmost pixel. Characters outside 32..126
// give a blank glyph.
const uint8_t* GlyphRows(unsigned char character);

}  // namespace brontavel
