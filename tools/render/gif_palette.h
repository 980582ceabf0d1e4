// One palette for a whole GIF, made from the colours of all its frames: frames are kept at
// 5 bits per channel, the colours counted, and the palette cut from the counts by median cut.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace brontavel {

// 0x00RRGGBB to 5 bits per channel, red highest.
inline uint16_t ToRgb555(uint32_t pixel) {
  return static_cast<uint16_t>(((pixel >> 9) & 0x7c00) | ((pixel >> 6) & 0x03e0) | ((pixel >> 3) & 0x001f));
}

struct GifPalette {
  std::array<uint32_t, 256> colours{};  // 0x00RRGGBB
  int size = 0;
  std::vector<uint8_t> indexOf;  // palette index of each 15-bit colour
};

// counts holds how often each 15-bit colour occurs (32,768 entries).
GifPalette MakeGifPalette(const std::vector<uint32_t>& counts);

}  // namespace brontavel
