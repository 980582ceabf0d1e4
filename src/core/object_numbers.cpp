/*
 * Numbers only rise: the search starts above the last one handed out, so a lower number freed
 * since is not found again.
 */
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
  // lastNumber is unchanged, so a later call searches the same range again.
  return kNoObjectNumber;
}

}  // namespace brontavel
