// The border bars: a thin raster bar, or a scrolling picture strip, on the inner edge of
// the top border and another on the inner edge of the bottom border.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/object_numbers.h"

namespace brontavel {

struct EffectContext;

// Payload fields of the border bar slot.
struct BorderBarsSettings {
  int32_t colour = 0;  // 0 or more: two bars of this colour (slot encoding); below: the picture
  int32_t scrollSpeed = 0;  // picture: pixels per frame
};

inline constexpr int32_t kBorderBarHeight = 8;

struct BorderBars {
  BorderBarsSettings settings;
  bool loaded = false;
  int barNumber = 0;
  int strip = kNoObjectNumber;  // W x picture height
  int32_t pictureHeight = 0;
  int16_t top = 0, bottom = 0;  // where the frame loop's start put them
  int32_t scroll = 0;
};

void LoadBorderBars(BorderBars& bars, EffectContext& context);

// Once when the frame loop starts: the bars' places and the strips' scroll position.
void StartBorderBars(BorderBars& bars, EffectContext& context);

// One frame at layer type 4.
void DrawBorderBars(BorderBars& bars, EffectContext& context);

}  // namespace brontavel
