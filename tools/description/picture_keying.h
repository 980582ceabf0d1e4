// Pictures with transparent pixels: the player draws a picture without its alpha and leaves
// out only the pixels of one transparent colour, so the pack gives a keyed slot's transparent
// pixels that colour, and warns of transparent pixels in a slot that has none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "demo_warnings.h"

namespace brontavel::pack {

// A pixel counts as transparent below half opacity.
inline constexpr uint8_t kTransparentBelow = 128;

// Gives the transparent pixels of every keyed picture in the block (a whole slot block) its
// slot's transparent colour and stores the picture again as a PNG (packed again when it was
// packed). One note for each picture changed; throws PackError when one no longer fits.
std::vector<std::string> KeyTransparentPixels(uint8_t* block);

// A warning for each picture with transparent pixels in a slot that keys none.
void WarnOfUnkeyedTransparency(const uint8_t* block, std::vector<PackWarning>& warnings);

}  // namespace brontavel::pack
