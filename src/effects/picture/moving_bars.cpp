#include "effects/picture/moving_bars.h"

#include <algorithm>
#include <cstdint>

#include "core/slot_fields.h"
#include "effects/effect_context.h"
#include "fxlib/colour_channels.h"
#include "fxlib/fxlib.h"
#include "fxlib/raster_bars.h"

namespace brontavel {

namespace {

MovingBarsSettings readSettings(const Slots& slots) {
  MovingBarsSettings s;
  s.barCount = slots.int32(COPFields::barCount);
  s.speed = slots.int32(COPFields::speed);
  s.height = slots.int32(COPFields::height);
  s.colour = slots.colour(COPFields::colour);
  return s;
}

// The bars start half a bar height apart; 64-bit, so no slot height can overflow it.
int32_t startAngle(int32_t baseLine, int32_t height, int32_t bar) {
  const int64_t angle = 2 * int64_t{baseLine} - height - kMovingBarsDrop / 2 +
                        int64_t{bar} * height / 2;
  return static_cast<int32_t>(std::clamp<int64_t>(angle, INT32_MIN, INT32_MAX));
}

}  // namespace

int32_t MovingBarCount(const EffectContext& context) {
  const int32_t room = kRasterBarTableSize - (context.switches.borderBarsEnabled != 0 ? 2 : 1);
  return std::clamp(context.slots.int32(COPFields::barCount), 0, room);
}

void LoadMovingBars(MovingBars& bars, EffectContext& context) {
  bars.settings = readSettings(context.slots);
  const MovingBarsSettings& s = bars.settings;
  bars.barCount = MovingBarCount(context);
  bars.baseLine = context.screen.H / 2 + kMovingBarsDrop - 1;
  const int32_t amplitude = (bars.baseLine + kMovingBarsDrop / 2) / 2;
  // Bar i carries i / count of the colour, up to the integer divisions of each step; a
  // clamped count divides by what is drawn, so the last bar still has the whole colour.
  const int32_t count = bars.barCount;
  int32_t red = 0, green = 0, blue = 0;
  for (int32_t i = 1; i <= count; ++i) {
    red += Red(s.colour) / count;
    green += Green(s.colour) / count;
    blue += Blue(s.colour) / count;
    CreateMovingBar(context.fx, context.renderer, context.backend, context.objectNumbers, i,
                    ColourFromChannels(red, green, blue), s.height, amplitude, s.speed,
                    startAngle(bars.baseLine, s.height, i), kUpperSwing);
  }
}

void DrawMovingBars(MovingBars& bars, EffectContext& context) {
  for (int32_t i = 1; i <= bars.barCount; ++i)
    DrawBar(context.fx, context.renderer, i, bars.baseLine);
}

}  // namespace brontavel
