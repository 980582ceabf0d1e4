// Colours in slot encoding (red in the low byte, then green, then blue) taken apart into
// their channels and put together from them.
#pragma once

#include <cstdint>

namespace brontavel {

inline int32_t Red(uint32_t colour) { return static_cast<int32_t>(colour & 255); }
inline int32_t Green(uint32_t colour) { return static_cast<int32_t>((colour >> 8) & 255); }
inline int32_t Blue(uint32_t colour) { return static_cast<int32_t>((colour >> 16) & 255); }

// Channels are taken modulo 256, as the low byte of each.
inline uint32_t ColourFromChannels(int32_t red, int32_t green, int32_t blue) {
  return (static_cast<uint32_t>(red) & 255) | (static_cast<uint32_t>(green) & 255) << 8 |
         (static_cast<uint32_t>(blue) & 255) << 16;
}

}  // namespace brontavel
