// Object numbers for new sprites, 3D sprites and images, handed out in the renderer's number
// space after the numbers it already holds.
#pragma once

#include "platform/object_space.h"

namespace brontavel {

struct ObjectNumberAllocator {
  int lastNumber = 0;  // 0: nothing handed out yet
};

// kNoObjectNumber once every number up to 65535 is taken.
int NextFreeObjectNumber(ObjectNumberAllocator& allocator, const ObjectSpace& space);

}  // namespace brontavel
