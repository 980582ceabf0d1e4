// Pictures for the picture effects' slots, painted pixel by pixel and stored as BMP files.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/picture.h"
#include "platform/surface.h"

namespace brontavel::test {

inline Surface PaintedSurface(int width, int height,
                              const std::function<uint32_t(int x, int y)>& pixel) {
  Surface surface(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) surface.row(y)[x] = pixel(x, y);
  return surface;
}

inline std::vector<uint8_t> PaintedPicture(int width, int height,
                                           const std::function<uint32_t(int x, int y)>& pixel) {
  return EncodeBmp(PaintedSurface(width, height, pixel));
}

// Rings and quarters in warm colours, never black: a picture whose every part is told apart.
inline uint32_t Rings(int x, int y, int width, int height) {
  const int dx = 2 * x - width, dy = 2 * y - height;
  const int ring = static_cast<int>((dx * dx + dy * dy) / (width * 6)) % 4;
  const uint32_t quarter = (x < width / 2 ? 0 : 1) + (y < height / 2 ? 0 : 2);
  static constexpr uint32_t kBase[4] = {0xE04030, 0xF0C040, 0x30A0E0, 0x60D060};
  const uint32_t shade = static_cast<uint32_t>(ring) * 0x101010;
  return (kBase[quarter] - shade) | 0x080808;
}

}  // namespace brontavel::test
