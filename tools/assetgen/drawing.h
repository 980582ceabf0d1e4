// Drawing helpers of brontavel-assetgen that both demos' pictures use: glyph masks made from
// the renderer's built-in font, smoothed and painted, the three font sheets, the scrollers'
// colour wheel, and writing a picture as PNG.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/picture.h"

namespace brontavel::assetgen {

constexpr int kFontWidth = 320;
constexpr int kFirstCharacter = 32;
// Texts are upper-cased before they meet a font, so no cell past '_' is ever used.
constexpr int kLastCharacter = 95;

uint32_t Rgb(int r, int g, int b);

// A glyph's set pixels.
struct Mask {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bits;
  Mask(int w, int h) : width(w), height(h), bits(static_cast<size_t>(w) * h, 0) {}
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && bits[static_cast<size_t>(y) * width + x];
  }
  void set(int x, int y, bool on) { bits[static_cast<size_t>(y) * width + x] = on; }
};

// The built-in glyph as its 5 x 8 design.
Mask DesignOf(int character);
// Doubles a mask, rounding its diagonal steps.
Mask Smooth2x(const Mask& in);
// The design of a character doubled the given number of times.
Mask GlyphMask(int character, int smoothings);

struct Rect {
  int x, y, width, height;
  bool holds(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// How a glyph is painted: the face colour at a pixel of the mask (given the mask and the
// pixel), and an outline of the given thickness around it.
struct GlyphStyle {
  std::function<uint32_t(const Mask&, int, int)> face;
  int outline = 0;
  uint32_t outlineColour = 0;
};

void DrawGlyph(Surface& target, const Rect& clip, int left, int top, const Mask& mask,
               const GlyphStyle& style);

// One size of the demo's fonts: the glyph mask of a character and where it sits in its cell.
struct FontStyle {
  int cell;
  int rows;        // of cells in the sheet
  int smoothings;  // how often the 5 x 8 design is doubled
  int left, top;   // glyph corner inside the cell
  GlyphStyle paint;
};

// The fonts both demos scroll: plain white 8 and 16 pixels (the scrollers' colour variants
// show the gradient where a letter is white) and gold 32 pixels.
extern const FontStyle kFont8, kFont16, kFont32;
// Gold running to red from the top of a capital to its foot, its upper and left edges lit.
uint32_t GoldFace(const Mask& mask, int x, int y);

Surface FontSheet(const FontStyle& style);
// One turn of the colour wheel, so the scrollers' moving gradient wraps without a seam.
Surface Gradient();
void DrawText(Surface& target, const FontStyle& style, int left, int top, const std::string& text);

// Throws when the file cannot be written.
void WritePicture(const std::string& path, const Surface& picture);
// font08.png, font16.png, font32.png and gradient.png into the folder (ending in "/").
void WriteFontsAndGradient(const std::string& folder);

}  // namespace brontavel::assetgen
