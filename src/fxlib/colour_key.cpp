/*
 * Masks off the top bytes, sorts, then climbs from 0 past each match; 0, 0, 1, 3 gives 2.
 */
#include "fxlib/colour_key.h"

#include <algorithm>

namespace brontavel {

uint32_t UnusedColour(std::vector<uint32_t> pixels) {
  for (uint32_t& colour : pixels) colour &= 0xFFFFFF;
  std::sort(pixels.begin(), pixels.end());
  uint32_t candidate = 0;
  for (uint32_t colour : pixels) {
    if (colour > candidate) break;
    if (colour == candidate) ++candidate;
  }
  return candidate;
}

}  // namespace brontavel
