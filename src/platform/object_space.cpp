/*
 * Splits a packed colour into channels, red lowest, for a sprite's transparent colour: 0x030201
 * gives 1, 2, 3.
 */
#include "platform/object_space.h"

namespace brontavel {

void SetTransparentColour(ObjectSpace& space, int sprite, uint32_t colour) {
  if (colour == 0) return;
  space.setSpriteTransparentColour(sprite, colour & 255, (colour >> 8) & 255, (colour >> 16) & 255);
}

}  // namespace brontavel
