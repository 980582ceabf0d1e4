// The moving bars: bars of one colour family bobbing up from a line below the middle of the
// screen, each brighter than the one before. Settings in the first 16 bytes of the copper
// slot; the bars themselves are the effects library's.
#pragma once

#include <cstdint>

namespace brontavel {

struct EffectContext;

// Payload fields of the copper slot that the moving bars read.
struct MovingBarsSettings {
  int32_t barCount = 0;
  int32_t speed = 0;   // library angle units per frame
  int32_t height = 0;  // of each bar
  uint32_t colour = 0;  // slot encoding; the brightest bar's
};

// The line the bars swing up from sits this far below the middle of the screen (plus one
// row less), and their swing reaches half this far below it.
inline constexpr int32_t kMovingBarsDrop = 100;

struct MovingBars {
  MovingBarsSettings settings;
  int32_t barCount = 0;  // bars 1..barCount, as the table has room for them
  int32_t baseLine = 0;  // Y0
};

// The bar count the table has room for: `BarNumber` 0 is never used, and with the border
// bars on the last number is theirs.
int32_t MovingBarCount(const EffectContext& context);

void LoadMovingBars(MovingBars& bars, EffectContext& context);

// One frame at layer type 2: every bar once, in number order, on the base line.
void DrawMovingBars(MovingBars& bars, EffectContext& context);

}  // namespace brontavel
