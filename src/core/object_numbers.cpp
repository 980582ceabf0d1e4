#include "core/object_numbers.h"

namespace brontavel {

int NextFreeObjectNumber(ObjectNumberAllocator& allocator, const ObjectSpace& space) {
  if (allocator.lastNumber == 0) {
    allocator.lastNumber = kFirstObjectNumber;
    return kFirstObjectNumber;
  }
  for (int n = allocator.lastNumber + 1; n <= kLastObjectNumber; ++n) {
    if (!space.isSprite(n) && !space.isSprite3D(n) && !space.isImage(n)) {
      allocator.lastNumber = n;
      return n;
    }
  }
  return kNoObjectNumber;
}

void SetTransparentColour(ObjectSpace& space, int sprite, uint32_t colour) {
  if (colour == 0) return;
  space.setSpriteTransparentColour(sprite, colour & 255, (colour >> 8) & 255, (colour >> 16) & 255);
}

}  // namespace brontavel
