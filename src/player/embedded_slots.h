// The slot block carried by the player executable itself.
#pragma once

#include <cstdint>

namespace brontavel {

uint8_t* EmbeddedSlotBlock();

}  // namespace brontavel
