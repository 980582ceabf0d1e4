/*
 * Paints each bar once into a sprite of its own, as a vertical fade around the middle row, so that
 * a draw only has to place that sprite. Creation fills a table entry in FXLib with the sprite
 * number, half height and motion settings. Drawing looks the entry up again by bar number, and for
 * a moving bar it also advances the stored angle, so each draw call counts as one animation step.
 * A bar therefore has to be created before it is drawn.
 */
#include "fxlib/raster_bars.h"

#include "platform/fields.h"
#include "fxlib/colour_channels.h"
#include "fxlib/fxlib.h"
#include "fxlib/numeric.h"
#include "platform/render.h"

namespace brontavel {

namespace {

RasterBar* findBar(FXLib& fx, int barNumber) {
  if (barNumber < 0 || barNumber >= kRasterBarTableSize) return nullptr;
  return &fx.rasterBars[barNumber];
}

// Rows m - i and m + i carry the colour less i steps of start / m per channel, so the
// middle row is the full colour and rows 0 and 2m are black.
void drawBarPicture(Renderer& renderer, int sprite, int32_t width, int32_t halfHeight,
                    uint32_t colour) {
  if (!renderer.beginDrawing(sprite)) return;
  // The channels stay fractional and are rounded only for the pixel, so small steps add up. A
  // channel of 255 with a half height of 4 runs 255, 191.25, 127.5, 63.75, 0.
  float channels[3] = {static_cast<float>(Red(colour)), static_cast<float>(Green(colour)),
                       static_cast<float>(Blue(colour))};
  float steps[3] = {0, 0, 0};
  // A height of 1 halves to 0; the steps then stay 0 and the single row gets the full colour.
  if (halfHeight > 0)
    for (int c = 0; c < 3; ++c) steps[c] = channels[c] / static_cast<float>(halfHeight);
  for (int32_t i = 0; i <= halfHeight; ++i) {
    const uint32_t pixel = pixelFromColour(
        ColourFromChannels(rnd(channels[0]), rnd(channels[1]), rnd(channels[2])));
    renderer.drawLine(0, halfHeight - i, width, halfHeight - i, pixel);
    renderer.drawLine(0, halfHeight + i, width, halfHeight + i, pixel);
    for (int c = 0; c < 3; ++c) channels[c] -= steps[c];
  }
  renderer.endDrawing();
}

// Frees the bar's old picture and draws the new one; null for a number outside the table.
RasterBar* createBar(FXLib& fx, Renderer& renderer, Backend& backend,
                     ObjectNumberAllocator& numbers, int barNumber, uint32_t colour,
                     int32_t height) {
  RasterBar* bar = findBar(fx, barNumber);
  if (bar == nullptr) return nullptr;
  QueryDisplaySize(fx, backend);
  if (bar->sprite != kNoObjectNumber) renderer.freeSprite(bar->sprite);
  // Cleared before the new sprite is tried, so a failure below cannot leave the number of a freed
  // sprite in the entry.
  bar->sprite = kNoObjectNumber;
  height = BarHeight(height);
  bar->halfHeight = height / 2;
  const int number = NextFreeObjectNumber(numbers, renderer);
  // Failure still returns the entry, so the callers go on to set its kind and motion; null is kept
  // for a bad bar number.
  if (number == kNoObjectNumber || !renderer.createSprite(number, fx.displayWidth, height))
    return bar;
  bar->sprite = number;
  drawBarPicture(renderer, number, fx.displayWidth, bar->halfHeight, colour);
  return bar;
}

}  // namespace

int32_t BarHeight(int32_t height) { return height < 1 ? 2 : height; }

int32_t AdjustedStartAngle(int32_t startAngle, int32_t waveMode) {
  if (waveMode == kUpperSwing && startAngle < 360) return 720;
  if (waveMode == kLowerSwing && startAngle > 360) return 0;
  return startAngle;
}

// Takes off one span at most: 725 becomes 5 on the full swing and 365 on the upper one, and 365
// becomes 5 on the lower.
float WrappedBarAngle(float angle, int32_t waveMode) {
  if (waveMode == kFullSwing && angle > 720) return angle - 720;
  if (waveMode == kLowerSwing && angle > 360) return angle - 360;
  // The upper swing stays within 360..720, where the offset is never positive.
  if (waveMode == kUpperSwing && angle > 720) return angle - 360;
  return angle;
}

void CreateMovingBar(FXLib& fx, Renderer& renderer, Backend& backend,
                     ObjectNumberAllocator& numbers, int barNumber, uint32_t colour,
                     int32_t height, int32_t amplitude, int32_t speed, int32_t startAngle,
                     int32_t waveMode) {
  RasterBar* bar = createBar(fx, renderer, backend, numbers, barNumber, colour, height);
  if (bar == nullptr) return;
  bar->kind = kMovingBar;
  bar->amplitude = amplitude;
  bar->speed = static_cast<float>(speed);
  bar->startAngle = AdjustedStartAngle(startAngle, waveMode);
  bar->waveMode = waveMode;
  bar->angle = static_cast<float>(bar->startAngle);
}

void CreateStaticBar(FXLib& fx, Renderer& renderer, Backend& backend,
                     ObjectNumberAllocator& numbers, int barNumber, uint32_t colour,
                     int32_t height) {
  RasterBar* bar = createBar(fx, renderer, backend, numbers, barNumber, colour, height);
  // Amplitude, speed and angle of an earlier moving bar stay in the entry, but DrawBar does not
  // read them for a static one.
  if (bar != nullptr) bar->kind = kStaticBar;
}

void DrawBar(FXLib& fx, Renderer& renderer, int barNumber, int32_t y) {
  RasterBar* bar = findBar(fx, barNumber);
  if (bar == nullptr) return;
  // Subtracting in double and saturating keeps a y near the int32 limits from overflowing. With y
  // 100 and half height 4 the top is 96.
  const int32_t top = saturateToInt32(static_cast<double>(y) - bar->halfHeight);
  if (bar->kind != kMovingBar) {
    renderer.showSprite(bar->sprite, 0, top);
    return;
  }
  // The offset comes from the angle before this draw's step.
  const float offset = wave(bar->angle) * static_cast<float>(bar->amplitude);
  bar->angle = WrappedBarAngle(bar->angle + bar->speed, bar->waveMode);
  renderer.showSprite(bar->sprite, 0, rnd(static_cast<float>(top) + offset));
}

}  // namespace brontavel
