// The 3D texture table shared by the 3D bobs (entries 0..7) and the starfield (entry 99).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/object_numbers.h"

namespace brontavel {

class Renderer;
struct FXLib;

// Frees what the entry held, decodes the image into a new 3D-texture sprite and makes its
// 3D sprite under the same number. False (entry empty) when the image does not decode or the
// index is outside 0..100.
bool SetTexture3D(FXLib& fx, Renderer& renderer, ObjectNumberAllocator& numbers, int index,
                  const uint8_t* data, size_t size);

}  // namespace brontavel
