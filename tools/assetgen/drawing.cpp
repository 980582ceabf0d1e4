// Drawing helpers shared by the default demo's and the showcase's pictures.
#include "drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "platform/font8x16.h"

namespace brontavel::assetgen {

uint32_t Rgb(int r, int g, int b) {
  auto clamp = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  return clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

// The built-in glyph as its 5 x 8 design: its rows are doubled and its leftmost column is
// blank in the 8 x 16 cell.
Mask DesignOf(int character) {
  const uint8_t* rows = GlyphRows(static_cast<unsigned char>(character));
  Mask design(5, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 5; ++x) design.set(x, y, rows[2 * y] & (0x40 >> x));
  return design;
}

// Doubles a mask, rounding its diagonal steps (each pixel becomes four, a corner taking the
// colour of the two neighbours it touches when they agree and the other two differ).
Mask Smooth2x(const Mask& in) {
  Mask out(in.width * 2, in.height * 2);
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) {
      const bool p = in.at(x, y), up = in.at(x, y - 1), right = in.at(x + 1, y),
                 left = in.at(x - 1, y), down = in.at(x, y + 1);
      out.set(2 * x, 2 * y, left == up && left != down && up != right ? up : p);
      out.set(2 * x + 1, 2 * y, up == right && up != left && right != down ? right : p);
      out.set(2 * x, 2 * y + 1, down == left && down != right && left != up ? left : p);
      out.set(2 * x + 1, 2 * y + 1, right == down && right != up && down != left ? down : p);
    }
  return out;
}

void DrawGlyph(Surface& target, const Rect& clip, int left, int top, const Mask& mask,
               const GlyphStyle& style) {
  const int reach = style.outline;
  for (int y = -reach; y < mask.height + reach; ++y)
    for (int x = -reach; x < mask.width + reach; ++x) {
      const int px = left + x, py = top + y;
      if (!clip.holds(px, py)) continue;
      if (mask.at(x, y)) {
        target.row(py)[px] = style.face(mask, x, y);
        continue;
      }
      bool near = false;
      for (int dy = -reach; dy <= reach && !near; ++dy)
        for (int dx = -reach; dx <= reach && !near; ++dx) near = mask.at(x + dx, y + dy);
      if (near) target.row(py)[px] = style.outlineColour;
    }
}

Mask GlyphMask(int character, int smoothings) {
  Mask mask = DesignOf(character);
  for (int i = 0; i < smoothings; ++i) mask = Smooth2x(mask);
  return mask;
}

// Plain white letters: the scrollers' colour variants show the gradient where a letter is white.
const FontStyle kFont8 = {8, 2, 0, 1, 0, {[](const Mask&, int, int) { return Rgb(255, 255, 255); }}};
const FontStyle kFont16 = {
    16, 3, 1, 3, 1, {[](const Mask&, int, int) { return Rgb(255, 255, 255); }, 1, Rgb(30, 50, 170)}};

// Gold running to red from the top of a capital (row 0) to its foot (row 27), its upper and
// left edges lit, its lower and right edges shaded.
uint32_t GoldFace(const Mask& mask, int x, int y) {
  const double t = std::min(1.0, y / 27.0);
  static const std::array<std::array<double, 4>, 4> stops = {{
      {0.0, 255, 250, 200}, {0.45, 255, 196, 40}, {0.75, 235, 90, 20}, {1.0, 170, 30, 90}}};
  size_t k = 1;
  while (k + 1 < stops.size() && t > stops[k][0]) ++k;
  const double f = (t - stops[k - 1][0]) / (stops[k][0] - stops[k - 1][0]);
  auto mix = [&](int channel) {
    return static_cast<int>(std::lround(stops[k - 1][channel] + (stops[k][channel] - stops[k - 1][channel]) * f));
  };
  int r = mix(1), g = mix(2), b = mix(3);
  int light = 0;
  if (!mask.at(x, y - 1) || !mask.at(x - 1, y)) light = 50;
  else if (!mask.at(x, y + 1) || !mask.at(x + 1, y)) light = -60;
  return Rgb(r + light, g + light, b + light);
}

const FontStyle kFont32 = {32, 6, 2, 6, 2, {GoldFace, 2, Rgb(40, 14, 70)}};

Surface FontSheet(const FontStyle& style) {
  const int perRow = kFontWidth / style.cell;
  Surface sheet(kFontWidth, style.rows * style.cell);
  const int cells = std::min(style.rows * perRow, kLastCharacter - kFirstCharacter + 1);
  for (int c = kFirstCharacter; c < kFirstCharacter + cells; ++c) {
    const int index = c - kFirstCharacter;
    const Rect cell{index % perRow * style.cell, index / perRow * style.cell, style.cell, style.cell};
    DrawGlyph(sheet, cell, cell.x + style.left, cell.y + style.top, GlyphMask(c, style.smoothings),
              style.paint);
  }
  return sheet;
}

// One turn of the colour wheel, so the scrollers' moving gradient wraps without a seam.
Surface Gradient() {
  Surface strip(640, 1);
  for (int x = 0; x < strip.width; ++x) {
    const double hue = 6.0 * x / strip.width;
    auto channel = [&](double offset) {
      double h = std::fmod(hue + offset, 6.0);
      double v = std::clamp(std::min(h, 4.0 - h), 0.0, 1.0);  // rise, hold, fall, off
      return static_cast<int>(std::lround(70 + 185 * v));
    };
    strip.row(0)[x] = Rgb(channel(2.0), channel(0.0), channel(4.0));
  }
  return strip;
}

void DrawText(Surface& target, const FontStyle& style, int left, int top, const std::string& text) {
  const Rect whole{0, 0, target.width, target.height};
  for (size_t i = 0; i < text.size(); ++i) {
    DrawGlyph(target, whole, left + static_cast<int>(i) * style.cell + style.left, top + style.top,
              GlyphMask(text[i], style.smoothings), style.paint);
  }
}

void WritePicture(const std::string& path, const Surface& picture) {
  if (!WritePngFile(path, picture)) throw std::runtime_error("cannot write '" + path + "'");
}

void WriteFontsAndGradient(const std::string& folder) {
  WritePicture(folder + "font08.png", FontSheet(kFont8));
  WritePicture(folder + "font16.png", FontSheet(kFont16));
  WritePicture(folder + "font32.png", FontSheet(kFont32));
  WritePicture(folder + "gradient.png", Gradient());
}

}  // namespace brontavel::assetgen
