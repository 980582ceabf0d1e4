#include "effects/text/sine_scrollers.h"

#include <algorithm>
#include <cstdlib>

#include "core/engine.h"
#include "fxlib/sine_scroller.h"
#include "fxlib/slot_picture.h"
#include "platform/render.h"

namespace brontavel {

namespace {

constexpr int kRecordId = 0;
constexpr int kFontNumber = 0;
constexpr uint8_t kWhite = 255;

bool switchedOn(const Engine& engine, int scroller) {
  return (scroller == 0 ? engine.switches.sineScroller1Enabled
                        : engine.switches.sineScroller2Enabled) != 0;
}

bool validScroller(int scroller) { return scroller >= 0 && scroller < kSineScrollerCount; }

const SineScrollerRecord* builtRecord(Engine& engine, int scroller) {
  const SineScrollerRecord* r =
      FindSineScroller(engine.fx.sineScrollers, kSineCellSizes[scroller], kRecordId);
  return r != nullptr && r->strip != kNoObjectNumber ? r : nullptr;
}

// A sprite under the number it had before, or under a fresh one.
int remake(Engine& engine, int number, int width, int height) {
  Renderer& renderer = *engine.renderer;
  if (number == kNoObjectNumber || !renderer.isSprite(number)) number = NextFreeObjectNumber(engine);
  if (number == kNoObjectNumber || !renderer.createSprite(number, width, height))
    return kNoObjectNumber;
  return number;
}

// The gradient picture stretched over the whole band.
void paintGradient(Engine& engine, int sprite, int width, int height) {
  Renderer& renderer = *engine.renderer;
  const PictureBytes picture = SlotPicture(engine.slotData, engine.arena, engine.slots,
                                           SlotId::FXT, 0, payloadCapacity(SlotId::FXT));
  const int image = NextFreeObjectNumber(engine);
  if (image == kNoObjectNumber || picture.data == nullptr ||
      !renderer.createImageFromPicture(image, picture.data, picture.size))
    return;
  const Surface* pixels = renderer.imageSurface(image);
  if (renderer.beginDrawing(sprite)) {
    renderer.drawImageStretched(image, Rect{0, 0, pixels->width, pixels->height}, 0, 0, width,
                                height);
    renderer.endDrawing();
  }
  renderer.freeImage(image);
}

void buildColourBand(Engine& engine, int scroller, int32_t restY, int64_t amplitude) {
  const int s = kSineCellSizes[scroller];
  const int width = engine.screen.W;
  SineColourBand& band = engine.sineScrollers.bands[scroller];
  const int64_t height = 2 * amplitude + s;
  band.gradientOffset = 0;
  band.bandHeight = height <= kMaxObjectSide ? static_cast<int32_t>(height) : 0;
  band.screenY = static_cast<int32_t>(restY - amplitude);
  if (band.bandHeight == 0) return;
  band.gradient = remake(engine, band.gradient, width, band.bandHeight);
  if (band.gradient != kNoObjectNumber) paintGradient(engine, band.gradient, width, band.bandHeight);
  band.composite = remake(engine, band.composite, width, band.bandHeight);
  if (engine.sineScrollers.scratch == kNoObjectNumber)
    engine.sineScrollers.scratch = NextFreeObjectNumber(engine);
}

void buildScroller(Engine& engine, int scroller) {
  const SineScrollerSettings& set = engine.sineScrollers.settings[scroller];
  const int s = kSineCellSizes[scroller];
  const int32_t restY = set.y == -1 ? engine.screen.H / 2 - s / 2 : set.y;
  const bool colour = set.colourSpeed != 0;
  // The colour band holds the whole swing, whichever sign the amplitude has.
  const int64_t swing = std::llabs(int64_t{set.amplitude});
  const int32_t top = colour ? static_cast<int32_t>(swing) : restY;
  SineScrollerTables& tables = engine.fx.sineScrollers;
  CreateSineScroller(tables, *engine.renderer, engine.objectNumbers, s, kRecordId,
                     kSineTextNumbers[scroller], kFontNumber, top, 0, engine.screen.W);
  // The two scrollers' waves travel in opposite directions.
  const float advance = static_cast<float>(set.waveSpeed);
  SetSineWave(tables, s, kRecordId, 1, 1.0f, set.amplitude, scroller == 0 ? -advance : advance);
  SetSineSpeed(tables, s, kRecordId, set.scrollSpeed);
  if (colour) buildColourBand(engine, scroller, restY, swing);
}

// The bent text on black, grabbed with white as its key, laid over the moving gradient.
void colourFrame(Engine& engine, int scroller) {
  Renderer& renderer = *engine.renderer;
  SineScrollers& scrollers = engine.sineScrollers;
  SineColourBand& band = scrollers.bands[scroller];
  const int width = engine.screen.W;
  // Only the band is grabbed, and the frame clears the whole back buffer right after.
  Surface& back = renderer.backBuffer();
  const int rows = std::clamp(band.bandHeight, 0, back.height);
  std::fill(back.pixels.begin(), back.pixels.begin() + static_cast<size_t>(rows) * back.width, 0u);
  renderer.setDisplayTarget(kBackBuffer);
  DrawSineScroller(engine.fx.sineScrollers, engine.fx.fonts, renderer, kSineCellSizes[scroller],
                   kRecordId);
  renderer.setGrabSource(kBackBuffer);
  if (!renderer.grabSprite(scrollers.scratch, 0, 0, width, band.bandHeight)) return;
  renderer.setSpriteTransparentColour(scrollers.scratch, kWhite, kWhite, kWhite);

  // A negative speed moves the gradient left; the offset stays within one screen width.
  int64_t offset = int64_t{band.gradientOffset} + scrollers.settings[scroller].colourSpeed;
  if (offset >= width) offset = 0;
  if (offset < 0) offset = (offset % width + width) % width;
  band.gradientOffset = static_cast<int32_t>(offset);

  renderer.setDisplayTarget(band.composite);
  renderer.showSprite(band.gradient, band.gradientOffset, 0);
  renderer.showSprite(band.gradient, band.gradientOffset - width, 0);
  renderer.showSpriteKeyed(scrollers.scratch, 0, 0);
  renderer.setDisplayTarget(kBackBuffer);
}

}  // namespace

void ReadSineScrollerSettings(SineScrollers& scrollers, SineScrollerTables& tables,
                              const Slots& slots) {
  for (int k = 0; k < kSineScrollerCount; ++k) {
    const size_t block = k * kSineBlockBytes;
    SineScrollerSettings& set = scrollers.settings[k];
    set.amplitude = slots.int32(SlotId::SIN, block + 0);
    set.waveSpeed = slots.int32(SlotId::SIN, block + 4);
    set.y = slots.int32(SlotId::SIN, block + 8);
    set.scrollSpeed = slots.int32(SlotId::SIN, block + 12);
    set.colourSpeed = slots.int32(SlotId::SIN, block + 16);
    SetScrollText(tables, kSineTextNumbers[k],
                  slots.text(SlotId::SIN, block + kSineTextOffset, kSineTextBytes));
  }
}

void BuildSineScrollers(Engine& engine, int mask) {
  if (!engine.renderer) return;
  for (int k = 0; k < kSineScrollerCount; ++k) {
    if ((mask & kSineScrollerBits[k]) != 0 && switchedOn(engine, k)) buildScroller(engine, k);
  }
}

void SineColourPrePass(Engine& engine) {
  const SineScrollers& scrollers = engine.sineScrollers;
  for (int k = 0; k < kSineScrollerCount; ++k) {
    const SineColourBand& band = scrollers.bands[k];
    if (scrollers.settings[k].colourSpeed == 0 || band.composite == kNoObjectNumber ||
        band.gradient == kNoObjectNumber || scrollers.scratch == kNoObjectNumber ||
        builtRecord(engine, k) == nullptr)
      continue;
    colourFrame(engine, k);
  }
}

void DrawSineScrollerLayer(Engine& engine, int scroller) {
  if (!validScroller(scroller) || !engine.renderer || builtRecord(engine, scroller) == nullptr)
    return;
  Renderer& renderer = *engine.renderer;
  if (engine.sineScrollers.settings[scroller].colourSpeed == 0) {
    DrawSineScroller(engine.fx.sineScrollers, engine.fx.fonts, renderer,
                     kSineCellSizes[scroller], kRecordId);
    return;
  }
  const SineColourBand& band = engine.sineScrollers.bands[scroller];
  if (band.composite != kNoObjectNumber) renderer.showSpriteKeyed(band.composite, 0, band.screenY);
}

void FreeSineScrollerLayer(Engine& engine, int scroller) {
  if (!validScroller(scroller) || !engine.renderer) return;
  FreeSineScroller(engine.fx.sineScrollers, *engine.renderer, kSineCellSizes[scroller], kRecordId);
}

void SetSineScrollerSpeed(Engine& engine, int scroller, int32_t speed) {
  if (!validScroller(scroller)) return;
  engine.sineScrollers.settings[scroller].scrollSpeed = speed;
  SetSineSpeed(engine.fx.sineScrollers, kSineCellSizes[scroller], kRecordId, speed);
}

void FreeSineScrollers(Engine& engine) {
  for (int k = 0; k < kSineScrollerCount; ++k) FreeSineScrollerLayer(engine, k);
}

}  // namespace brontavel
