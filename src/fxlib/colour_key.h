// A key colour for textures that must show every texel: the renderer leaves out a texture's
// key colour, so it gets one that none of its pixels can hold.
#pragma once

#include <cstdint>
#include <vector>

namespace brontavel {

// The smallest 0x00RRGGBB colour not among pixels (the top byte of each is ignored).
uint32_t UnusedColour(std::vector<uint32_t> pixels);

}  // namespace brontavel
