// Frames of the preview stream as JPEG: a tenth of a PNG's bytes and quick to make, and the
// browser decodes them off its main thread. Exact pixels come from GET /api/frame as PNG.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/surface.h"

namespace brontavel::studio {

std::vector<uint8_t> EncodeJpeg(const Surface& frame, int quality);

}  // namespace brontavel::studio
