// A frame in four coloured quarters, for the window tests: a stretch shows where each
// quarter ends up.
#pragma once

#include "platform/surface.h"

namespace brontavel::test {

// Red top left, blue top right, green bottom left, white bottom right.
Surface Quarters(int width, int height);

}  // namespace brontavel::test
