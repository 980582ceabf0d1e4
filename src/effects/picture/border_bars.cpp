#include "effects/picture/border_bars.h"

#include "core/slot_fields.h"
#include "effects/effect_context.h"
#include "effects/picture/moving_bars.h"
#include "fxlib/fxlib.h"
#include "fxlib/numeric.h"
#include "fxlib/raster_bars.h"
#include "platform/render.h"

namespace brontavel {

namespace {

// A colour bar's middle row lies this far out from the playfield's edge row.
constexpr int32_t kBarOutset = 3;

BorderBarsSettings readSettings(const Slots& slots) {
  return {static_cast<int32_t>(slots.colour(RASFields::colour)), slots.int32(RASFields::scrollSpeed)};
}

bool usesPicture(const BorderBarsSettings& s) { return s.colour < 0; }

// The picture stretched to the screen's width, as high as it is.
void loadStrip(BorderBars& bars, EffectContext& context) {
  Renderer& renderer = context.renderer;
  const int number = NextFreeObjectNumber(context);
  const PictureBytes picture = SlotPicture(context, RASFields::picture);
  if (number == kNoObjectNumber || picture.data == nullptr ||
      !renderer.createImageFromPicture(number, picture.data, picture.size))
    return;
  const Surface& image = *renderer.imageSurface(number);
  const int width = image.width, height = image.height;
  if (renderer.createSprite(number, context.screen.W, height) && renderer.beginDrawing(number)) {
    renderer.drawImageStretched(number, {0, 0, width, height}, 0, 0, context.screen.W, height);
    renderer.endDrawing();
    bars.strip = number;
    bars.pictureHeight = height;
  }
  renderer.freeImage(number);
}

// Positions far outside the screen must not overflow on the way to the renderer.
int at(int64_t position) { return saturateToInt32(static_cast<double>(position)); }

void drawStrips(BorderBars& bars, EffectContext& context) {
  Renderer& renderer = context.renderer;
  const int64_t s = bars.scroll, w = context.screen.W;
  // The top strip runs right, the bottom strip left.
  renderer.showSprite(bars.strip, at(s), bars.top);
  renderer.showSprite(bars.strip, at(s - w), bars.top);
  renderer.showSprite(bars.strip, at(-s), bars.bottom);
  renderer.showSprite(bars.strip, at(w - s), bars.bottom);
  // Only a strip running right wraps; one running left leaves the screen for good.
  bars.scroll = at(s + bars.settings.scrollSpeed);
  if (bars.scroll > w) bars.scroll = 0;
}

}  // namespace

void LoadBorderBars(BorderBars& bars, EffectContext& context) {
  bars.settings = readSettings(context.slots);
  if (usesPicture(bars.settings)) {
    loadStrip(bars, context);
  } else {
    bars.barNumber = context.switches.movingBarsEnabled != 0 ? MovingBarCount(context) + 1 : 1;
    CreateStaticBar(context.fx, context.renderer, context.backend, context.objectNumbers,
                    bars.barNumber, static_cast<uint32_t>(bars.settings.colour),
                    kBorderBarHeight);
  }
  bars.loaded = true;
}

void StartBorderBars(BorderBars& bars, EffectContext& context) {
  const Screen& screen = context.screen;
  const int32_t colour = bars.settings.colour;
  int32_t top = 0, bottom = 0;
  // A black bar (colour exactly 0) stays at the top of the screen.
  if (colour != 0) {
    top = screen.B - 1;
    bottom = screen.H - screen.B;
  }
  if (colour > 0) {
    top -= kBarOutset;
    bottom += kBarOutset;
  } else if (colour < 0) {
    top -= bars.pictureHeight / 2;
    bottom -= bars.pictureHeight / 2;
  }
  bars.top = static_cast<int16_t>(top);
  bars.bottom = static_cast<int16_t>(bottom);
  bars.scroll = 0;
}

void DrawBorderBars(BorderBars& bars, EffectContext& context) {
  if (!bars.loaded) return;
  if (usesPicture(bars.settings)) {
    drawStrips(bars, context);
    return;
  }
  DrawBar(context.fx, context.renderer, bars.barNumber, bars.top);
  DrawBar(context.fx, context.renderer, bars.barNumber, bars.bottom);
}

}  // namespace brontavel
