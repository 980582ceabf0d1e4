// The copper background's state: a cyclic colour table bent by per-column and per-row sines.
#pragma once

#include <array>
#include <cstdint>

#include "core/object_numbers.h"

namespace brontavel {

inline constexpr int kCopperColourTableSize = 1002;

struct CopperState {
  std::array<uint32_t, kCopperColourTableSize> colourTable{};
  int32_t areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
  int colourStrip = kNoObjectNumber;  // 1 x 1512
  int tile = kNoObjectNumber;         // 256 x 256
  int texture = kNoObjectNumber;      // 256 x 256, a 3D texture
  int bandSprite3D = kNoObjectNumber;
  int areaSurface = kNoObjectNumber;
  float position = 256.0f;
  float speed = 0;
  int32_t waveHeight = 0, waveStep = 0, wavePhase = 0;
  int32_t shakeWidth = 0, shakeStep = 0, shakePhase = 0;
  int32_t widenedWidth = 0;
};

}  // namespace brontavel
