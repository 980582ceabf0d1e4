// The `RasterBar` table: bars drawn where the caller says, or bobbing on a sine wave.
#pragma once

#include <array>
#include <cstdint>

#include "core/object_numbers.h"

namespace brontavel {

inline constexpr int kRasterBarTableSize = 101;  // `BarNumber` 0..100

struct RasterBar {
  int sprite = kNoObjectNumber;  // DW x height
  int32_t kind = 0;              // 0 static, 1 moving
  int32_t amplitude = 0;
  float speed = 0;  // library angle units per draw
  int32_t startAngle = 0;
  int32_t waveMode = 0;
  float angle = 0;
  int32_t halfHeight = 0;
};

using RasterBarTable = std::array<RasterBar, kRasterBarTableSize>;

}  // namespace brontavel
