// brontavel-assetgen: draws the default demo's pictures and writes its music.
//   brontavel-assetgen FOLDER
// writes font08.png, font16.png, font32.png, gradient.png, plane.png and music.mod into
// FOLDER. The glyphs come from the renderer's built-in font, smoothed and shaded here.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/font8x16.h"
#include "platform/picture.h"
#include "output_files.h"
#include "tracker_music.h"

namespace {

using namespace brontavel;

constexpr int kFontWidth = 320;
constexpr int kFirstCharacter = 32;
// Texts are upper-cased before they meet a font, so no cell past '_' is ever used.
constexpr int kLastCharacter = 95;

uint32_t Rgb(int r, int g, int b) {
  auto clamp = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  return clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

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

// One size of the demo's fonts: the glyph mask of a character and where it sits in its cell.
struct FontStyle {
  int cell;
  int rows;        // of cells in the sheet
  int smoothings;  // how often the 5 x 8 design is doubled
  int left, top;   // glyph corner inside the cell
  GlyphStyle paint;
};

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

// The textured plane's picture: the demo's name in the big font on a chequered copper band.
Surface PlanePicture() {
  Surface picture(292, 102);
  for (int y = 0; y < picture.height; ++y) {
    const double band = std::sin(M_PI * y / (picture.height - 1));
    for (int x = 0; x < picture.width; ++x) {
      const bool light = ((x + y) / 12 + (x - y + 1200) / 12) % 2 == 0;
      const int lift = light ? 22 : 0;
      picture.row(y)[x] = Rgb(16 + static_cast<int>(60 * band) + lift, 8 + static_cast<int>(14 * band) + lift,
                              50 + static_cast<int>(50 * band) + lift);
    }
  }
  const uint32_t frame = Rgb(255, 196, 40), inner = Rgb(60, 20, 30);
  for (int x = 0; x < picture.width; ++x)
    for (int y : {0, 1, picture.height - 2, picture.height - 1}) picture.row(y)[x] = frame;
  for (int y = 0; y < picture.height; ++y)
    for (int x : {0, 1, picture.width - 2, picture.width - 1}) picture.row(y)[x] = frame;
  for (int x = 2; x < picture.width - 2; ++x) picture.row(2)[x] = picture.row(picture.height - 3)[x] = inner;
  for (int y = 2; y < picture.height - 2; ++y) picture.row(y)[2] = picture.row(y)[picture.width - 3] = inner;

  const FontStyle small = {8, 2, 0, 0, 0,
                           {[](const Mask&, int, int) { return Rgb(255, 255, 255); }, 1, Rgb(20, 10, 40)}};
  auto centred = [&](const FontStyle& style, int top, const std::string& text) {
    DrawText(picture, style, (picture.width - static_cast<int>(text.size()) * style.cell) / 2, top, text);
  };
  centred(small, 11, "THE BRONTAVEL CREW PRESENTS");
  centred(kFont32, 33, "BRONTAVEL");
  centred(small, 82, "A DEMO MADE HERE IN 2026");
  return picture;
}

void WritePicture(const std::string& path, const Surface& picture) {
  if (!WritePngFile(path, picture)) throw std::runtime_error("cannot write '" + path + "'");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  try {
    WritePicture(folder + "font08.png", FontSheet(kFont8));
    WritePicture(folder + "font16.png", FontSheet(kFont16));
    WritePicture(folder + "font32.png", FontSheet(kFont32));
    WritePicture(folder + "gradient.png", Gradient());
    WritePicture(folder + "plane.png", PlanePicture());
    using namespace brontavel::musicgen;
    pack::WriteFileAtomically(folder + "music.mod", WriteMod(DemoTune()), false);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "brontavel-assetgen: %s\n", error.what());
    return 1;
  }
  return 0;
}
