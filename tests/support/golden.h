// Golden-frame comparison: a rendered frame must match tests/golden/<name>.png exactly.
//
// After an intended change of the pictures, re-bless (rewrite) the golden files with
//   BRONTAVEL_BLESS=1 ctest --test-dir build/release
// and look at the new PNGs before committing them.
#pragma once

#include <string>

#include "platform/surface.h"

namespace brontavel {

// Fails the current test when the frame differs from the golden file (or it is missing),
// naming the first differing pixel and writing the frame to
// <build dir>/golden-actual/<name>.png for a look. With BRONTAVEL_BLESS=1 it writes the
// golden file instead.
void ExpectMatchesGolden(const Surface& frame, const std::string& name);

}  // namespace brontavel
