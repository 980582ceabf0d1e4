// The `RasterBar` table: bars drawn where the caller says, or bobbing on a sine wave.
#pragma once

#include <array>
#include <cstdint>

#include "core/object_numbers.h"

namespace brontavel {

class Backend;
class Renderer;
struct FXLib;

inline constexpr int kRasterBarTableSize = 101;  // `BarNumber` 0..100

inline constexpr int32_t kStaticBar = 0, kMovingBar = 1;
// How a moving bar swings about its line: fully, on the lower half only, on the upper half.
inline constexpr int32_t kFullSwing = 0, kLowerSwing = 1, kUpperSwing = 2;

struct RasterBar {
  int sprite = kNoObjectNumber;  // DW x height
  int32_t kind = kStaticBar;
  int32_t amplitude = 0;
  float speed = 0;  // library angle units per draw
  int32_t startAngle = 0;
  int32_t waveMode = kFullSwing;
  float angle = 0;
  int32_t halfHeight = 0;
};

using RasterBarTable = std::array<RasterBar, kRasterBarTableSize>;

// The height a bar is drawn with: below 1 becomes 2.
int32_t BarHeight(int32_t height);

// Where a moving bar's angle starts: the upper swing starts at 720 below 360, the lower
// swing at 0 above 360.
int32_t AdjustedStartAngle(int32_t startAngle, int32_t waveMode);

// Keeps the angle in its swing's range after a step; an angle that went down stays as it is.
float WrappedBarAngle(float angle, int32_t waveMode);

// The bar picture, DW x BarHeight(height), brightest on its middle row and fading to black
// towards its top and bottom. colour is in slot encoding. Numbers outside the table do
// nothing.
void CreateMovingBar(FXLib& fx, Renderer& renderer, Backend& backend,
                     ObjectNumberAllocator& numbers, int barNumber, uint32_t colour,
                     int32_t height, int32_t amplitude, int32_t speed, int32_t startAngle,
                     int32_t waveMode);
void CreateStaticBar(FXLib& fx, Renderer& renderer, Backend& backend,
                     ObjectNumberAllocator& numbers, int barNumber, uint32_t colour,
                     int32_t height);

// Shows the bar opaque with its middle row on y (plus the wave offset of a moving bar,
// whose angle then takes one step).
void DrawBar(FXLib& fx, Renderer& renderer, int barNumber, int32_t y);

}  // namespace brontavel
