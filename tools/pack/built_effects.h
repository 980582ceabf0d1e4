// Which layer effects this player draws, so that a demo maker who switches on one it does not
// draw hears of it when packing instead of wondering at a blank screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brontavel::pack {

// True when the player's effect table has a row that draws the layer type.
bool PlayerDrawsLayer(int layerType);

// One warning per velqdat switch that is on while the player does not draw its effect.
std::vector<std::string> UnbuiltEffectWarnings(const uint8_t* block);

}  // namespace brontavel::pack
