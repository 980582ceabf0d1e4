// The showcase demo's pictures and music: the logo, the background tile, the frame of the
// mask, eight bobs, the picture band, the bouncing stars, the cube's texture, the fonts and
// an XM tune. Black is the see-through colour of every one of them.
#include "showcase.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "drawing.h"
#include "output_files.h"
#include "showcase_tune.h"

namespace brontavel::assetgen {

namespace {

// A colour with every channel scaled by f (clamped), never pure black, which would be see-through.
uint32_t Shade(uint32_t colour, double f) {
  auto channel = [&](int shift) { return static_cast<int>(std::lround(((colour >> shift) & 0xFF) * f)); };
  const uint32_t shaded = Rgb(channel(16), channel(8), channel(0));
  return shaded == 0 ? Rgb(0, 0, 1) : shaded;
}

// Light blue sky at the top of a letter, white at its horizon, deep blue below, lighter at the
// foot again: a chrome face over letters height pixels high, edges lit and shaded.
auto ChromeFace(int height) {
  return [height](const Mask& mask, int x, int y) {
    const double t = static_cast<double>(y) / (height - 1);
    const double lift = t < 0.5 ? 0.55 + 0.45 * t / 0.5 : 0.35 + 0.5 * (t - 0.5) / 0.5;
    uint32_t colour = t < 0.5 ? Rgb(150, 200, 255) : Rgb(40, 90, 230);
    if (t > 0.47 && t < 0.53) colour = Rgb(255, 255, 255);
    double f = t < 0.5 ? lift * 1.1 : lift + 0.35;
    if (!mask.at(x, y - 1) || !mask.at(x - 1, y)) f += 0.3;
    else if (!mask.at(x, y + 1) || !mask.at(x + 1, y)) f -= 0.3;
    return Shade(colour, f);
  };
}

// The demo's name in chrome letters of 40 x 64 pixels, and a gold line under it.
Surface LogoPicture() {
  const std::string name = "BRONTAVEL", line = "* SHOWCASE *";
  Surface logo(448, 112);
  const GlyphStyle chrome{ChromeFace(64), 3, Rgb(20, 10, 60)};
  const Rect whole{0, 0, logo.width, logo.height};
  const int left = (logo.width - static_cast<int>(name.size()) * 48) / 2 + 4;
  for (size_t i = 0; i < name.size(); ++i)
    DrawGlyph(logo, whole, left + static_cast<int>(i) * 48, 6, GlyphMask(name[i], 3), chrome);
  DrawText(logo, kFont32, (logo.width - static_cast<int>(line.size()) * 32) / 2, 76, line);
  return logo;
}

// Soft diamonds in deep blue and violet; the neighbouring copies are mirrored, so any tile
// meets itself without a seam.
Surface BackgroundTile() {
  Surface tile(320, 240);
  for (int y = 0; y < tile.height; ++y)
    for (int x = 0; x < tile.width; ++x) {
      const double u = std::abs(std::fmod(x + y, 80.0) - 40) / 40, v = std::abs(std::fmod(x - y + 480, 80.0) - 40) / 40;
      const double ridge = std::max(0.0, 1 - std::min(u, v) * 4);
      const double glow = 0.5 + 0.5 * std::sin(x * 0.03) * std::cos(y * 0.04);
      tile.row(y)[x] = Rgb(static_cast<int>(18 + 40 * ridge + 20 * glow), static_cast<int>(10 + 18 * ridge),
                           static_cast<int>(40 + 70 * ridge + 30 * glow));
    }
  return tile;
}

// A steel frame around the playfield between the borders, its corners riveted; everything
// inside and outside it is black, so the layers show through.
Surface MaskPicture(int borderHeight) {
  Surface mask(640, 480);
  const int top = borderHeight, bottom = 480 - borderHeight, thick = 10, radius = 24;
  auto inRoundedBox = [&](int x, int y, int inset) {
    const int l = inset, r = 639 - inset, t = top + inset, b = bottom - 1 - inset, rr = radius - inset;
    if (x < l || x > r || y < t || y > b) return false;
    const int cx = std::clamp(x, l + rr, r - rr), cy = std::clamp(y, t + rr, b - rr);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= rr * rr;
  };
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      if (!inRoundedBox(x, y, 0) || inRoundedBox(x, y, thick)) continue;
      // Steel: lit from above, with a bright line along the middle of the rim.
      const double depth = std::min({x, 639 - x, y - top, bottom - 1 - y}) / static_cast<double>(thick);
      const double f = 0.45 + 0.35 * (1 - std::abs(depth - 0.5) * 2) + 0.2 * (1 - static_cast<double>(y) / 480);
      mask.row(y)[x] = Shade(Rgb(150, 160, 190), f);
    }
  for (int cx : {34, 605})
    for (int cy : {top + 5, bottom - 6})
      for (int y = cy - 3; y <= cy + 3; ++y)
        for (int x = cx - 3; x <= cx + 3; ++x) {
          const int d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
          if (d <= 9) mask.row(y)[x] = Shade(Rgb(255, 230, 160), 1.0 - d / 20.0);
        }
  return mask;
}

// A ball of the given colour lit from the upper left, with a white highlight.
Surface Ball(int size, uint32_t colour) {
  Surface ball(size, size);
  const double r = size / 2.0 - 0.5;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const double dx = (x - r) / r, dy = (y - r) / r, d2 = dx * dx + dy * dy;
      if (d2 > 1) continue;
      const double dz = std::sqrt(1 - d2);
      const double light = std::max(0.0, (-dx - dy + dz * 1.4) / std::sqrt(1 + 1 + 1.96));
      const double shine = std::pow(light, 24);
      const uint32_t base = Shade(colour, 0.25 + 0.85 * light);
      auto lift = [&](int shift) {
        return static_cast<int>(((base >> shift) & 0xFF) + (255 - ((base >> shift) & 0xFF)) * shine);
      };
      ball.row(y)[x] = Rgb(lift(16), lift(8), lift(0));
    }
  return ball;
}

constexpr std::array<uint32_t, 8> kBobColours = {0xFF3030, 0xFF9020, 0xFFE040, 0x40E060,
                                                 0x30D0E0, 0x4060FF, 0xB050FF, 0xE0E0E0};

// Chunky diamonds in eight colours on black: stretched to the band's full width and mirrored
// in its middle.
Surface BandPicture() {
  Surface band(128, 48);
  for (int y = 0; y < band.height; ++y)
    for (int x = 0; x < band.width; ++x) {
      const int cell = x / 16, cx = cell * 16 + 8;
      const int reach = 22 - std::abs(y - 24);
      if (std::abs(x - cx) * 3 > reach) continue;
      band.row(y)[x] = Shade(kBobColours[cell % 8], 0.55 + 0.45 * reach / 22.0);
    }
  return band;
}

// Eight frames of a golden five-pointed star turning a fifth of a turn, side by side.
Surface StarFrames() {
  constexpr int kSize = 32, kFrames = 8;
  Surface strip(kSize * kFrames, kSize);
  for (int f = 0; f < kFrames; ++f) {
    const double turn = 2 * M_PI / 5 * f / kFrames;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const double dx = x - 15.5, dy = y - 15.5, r = std::hypot(dx, dy);
        const double a = std::atan2(dy, dx) - turn + M_PI / 2;
        // The star's edge runs between radius 15 at a point and 6 between two points.
        const double sector = std::abs(std::remainder(a, 2 * M_PI / 5)) / (M_PI / 5);
        const double edge = 15 - 9 * sector;
        if (r > edge) continue;
        const double light = 0.6 + 0.4 * (1 - r / 15) + 0.2 * std::cos(a * 5);
        strip.row(y)[f * kSize + x] = Shade(Rgb(255, 200, 60), light);
      }
  }
  return strip;
}

// The cube's faces: the demo's initials in gold on a framed blue panel.
Surface CubeTexture() {
  Surface texture(128, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const int edge = std::min({x, y, 127 - x, 127 - y});
      const bool checker = (x / 16 + y / 16) % 2 == 0;
      texture.row(y)[x] = edge < 4 ? Rgb(255, 196, 40) : edge < 6 ? Rgb(60, 20, 30)
                                   : checker ? Rgb(30, 50, 140) : Rgb(20, 30, 100);
    }
  const GlyphStyle gold{GoldFace, 2, Rgb(40, 14, 70)};
  const Rect whole{0, 0, 128, 128};
  DrawGlyph(texture, whole, 20, 32, GlyphMask('B', 3), gold);
  DrawGlyph(texture, whole, 68, 32, GlyphMask('V', 3), gold);
  return texture;
}

}  // namespace

void WriteShowcase(const std::string& folder, int borderHeight) {
  WriteFontsAndGradient(folder);
  WritePicture(folder + "logo.png", LogoPicture());
  WritePicture(folder + "background.png", BackgroundTile());
  WritePicture(folder + "mask.png", MaskPicture(borderHeight));
  for (size_t k = 0; k < kBobColours.size(); ++k)
    WritePicture(folder + "bob" + std::to_string(k) + ".png", Ball(32, kBobColours[k]));
  WritePicture(folder + "band.png", BandPicture());
  WritePicture(folder + "stars.png", StarFrames());
  WritePicture(folder + "cube.png", CubeTexture());
  pack::WriteFileAtomically(folder + "music.xm", musicgen::WriteXm(musicgen::ShowcaseTune()), false);
}

}  // namespace brontavel::assetgen
