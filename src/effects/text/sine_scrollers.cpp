/*
 * Runs two wavy text scrollers, told apart by their cell size. Settings are read first, the build
 * turns them into a library record, and the layer draw shows it. A plain scroller is drawn
 * straight to the screen by its layer. A colour scroller is drawn earlier, in the pre-pass, which
 * bends the text on the back buffer, grabs it and composes it with a moving gradient; its layer
 * then only shows that composite. The pre-pass must therefore come before the layer in each frame.
 */
#include "effects/text/sine_scrollers.h"

#include <algorithm>
#include <cstdlib>

#include "core/slot_fields.h"
#include "fxlib/fxlib.h"
#include "fxlib/sine_scroller.h"
#include "fxlib/slot_picture.h"
#include "platform/render.h"

namespace brontavel {

namespace {

// Both scrollers use the same record id; the cell size passed beside it keeps their records apart.
constexpr int kRecordId = 0;
constexpr int kFontNumber = 0;
constexpr uint8_t kWhite = 255;

bool validScroller(int scroller) { return scroller >= 0 && scroller < kSineScrollerCount; }

// Null for a record that does not exist or has no strip, which the pre-pass and the layer both
// take as nothing to draw.
const SineScrollerRecord* builtRecord(EffectContext& context, int scroller) {
  const SineScrollerRecord* r =
      FindSineScroller(context.fx.sineScrollers, kSineCellSizes[scroller], kRecordId);
  return r != nullptr && r->strip != kNoObjectNumber ? r : nullptr;
}

// A sprite under the number it had before, or under a fresh one.
int remake(EffectContext& context, int number, int width, int height) {
  Renderer& renderer = context.renderer;
  // Reusing a live sprite's number keeps repeated builds from taking a new one each time.
  if (number == kNoObjectNumber || !renderer.isSprite(number)) number = NextFreeObjectNumber(context);
  if (number == kNoObjectNumber || !renderer.createSprite(number, width, height))
    return kNoObjectNumber;
  return number;
}

// The gradient picture stretched over the whole band.
void paintGradient(EffectContext& context, int sprite, int width, int height) {
  Renderer& renderer = context.renderer;
  const PictureBytes picture = SlotPicture(context, FXTFields::picture);
  const int image = NextFreeObjectNumber(context);
  if (image == kNoObjectNumber || picture.data == nullptr ||
      !renderer.createImageFromPicture(image, picture.data, picture.size))
    return;
  const Surface* pixels = renderer.imageSurface(image);
  if (renderer.beginDrawing(sprite)) {
    renderer.drawImageStretched(image, Rect{0, 0, pixels->width, pixels->height}, 0, 0, width,
                                height);
    renderer.endDrawing();
  }
  // The image serves only as the source of the stretch; the sprite keeps the pixels.
  renderer.freeImage(image);
}

void buildColourBand(SineScrollers& scrollers, EffectContext& context, int scroller,
                     int32_t restY, int64_t amplitude) {
  const int s = kSineCellSizes[scroller];
  const int width = context.screen.W;
  SineColourBand& band = scrollers.bands[scroller];
  const int64_t height = 2 * amplitude + s;
  band.gradientOffset = 0;
  // Height 0 marks a band too tall for a sprite; a real height is at least the cell size.
  band.bandHeight = height <= kMaxObjectSide ? static_cast<int32_t>(height) : 0;
  band.screenY = static_cast<int32_t>(restY - amplitude);
  if (band.bandHeight == 0) return;
  band.gradient = remake(context, band.gradient, width, band.bandHeight);
  if (band.gradient != kNoObjectNumber) paintGradient(context, band.gradient, width, band.bandHeight);
  band.composite = remake(context, band.composite, width, band.bandHeight);
  // Only a number is reserved here; the grab in the pre-pass fills it. Sharing it works because
  // each scroller finishes its composite before the other grabs.
  if (scrollers.scratch == kNoObjectNumber) scrollers.scratch = NextFreeObjectNumber(context);
}

void buildScroller(SineScrollers& scrollers, EffectContext& context, int scroller) {
  const SineScrollerSettings& set = scrollers.settings[scroller];
  const int s = kSineCellSizes[scroller];
  // On a screen 600 high, a 16-pixel line centres at 300 - 8 = 292.
  const int32_t restY = set.y == -1 ? context.screen.H / 2 - s / 2 : set.y;
  const bool colour = set.colourSpeed != 0;
  // The colour band holds the whole swing, whichever sign the amplitude has.
  const int64_t swing = std::llabs(int64_t{set.amplitude});
  // A colour scroller's text is placed relative to its band, not the screen, because it is bent at
  // the top of the back buffer and moved to its place later.
  const int32_t top = colour ? static_cast<int32_t>(swing) : restY;
  SineScrollerTables& tables = context.fx.sineScrollers;
  CreateSineScroller(tables, context.renderer, context.objectNumbers, s, kRecordId,
                     kSineTextNumbers[scroller], kFontNumber, top, 0, context.screen.W);
  // The two scrollers' waves travel in opposite directions.
  const float advance = static_cast<float>(set.waveSpeed);
  // The wave and speed calls find the record by size and id, so they follow its creation.
  SetSineWave(tables, s, kRecordId, 1, 1.0f, set.amplitude, scroller == 0 ? -advance : advance);
  SetSineSpeed(tables, s, kRecordId, set.scrollSpeed);
  if (colour) buildColourBand(scrollers, context, scroller, restY, swing);
}

// The bent text on black, grabbed with white as its key, laid over the moving gradient.
void colourFrame(SineScrollers& scrollers, EffectContext& context, int scroller) {
  Renderer& renderer = context.renderer;
  SineColourBand& band = scrollers.bands[scroller];
  const int width = context.screen.W;
  // A frame nobody sees builds no composite: every frame builds it again before showing it.
  const bool unseen = renderer.screenDrawsSkipped();
  // Only the band is grabbed, and the frame clears the whole back buffer right after.
  Surface& back = renderer.backBuffer();
  // The clamp keeps the fill inside the back buffer when the band is taller than the screen.
  const int rows = std::clamp(band.bandHeight, 0, back.height);
  if (!unseen)
    std::fill(back.pixels.begin(), back.pixels.begin() + static_cast<size_t>(rows) * back.width, 0u);
  renderer.setDisplayTarget(kBackBuffer);
  DrawSineScroller(context.fx.sineScrollers, context.fx.fonts, renderer, kSineCellSizes[scroller],
                   kRecordId);
  renderer.setGrabSource(kBackBuffer);
  if (!renderer.grabSprite(scrollers.scratch, 0, 0, width, band.bandHeight)) return;
  // White becomes the see-through colour, so the letters turn into holes while the black around
  // them still covers the gradient.
  renderer.setSpriteTransparentColour(scrollers.scratch, kWhite, kWhite, kWhite);

  // A negative speed moves the gradient left; the offset stays within one screen width.
  int64_t offset = int64_t{band.gradientOffset} + scrollers.settings[scroller].colourSpeed;
  // At width 800, 798 + 5 passes the edge and restarts at 0, while 2 - 5 = -3 wraps to 797. The
  // second remainder turns an exact -800 into 0 rather than 800.
  if (offset >= width) offset = 0;
  if (offset < 0) offset = (offset % width + width) % width;
  band.gradientOffset = static_cast<int32_t>(offset);
  // Leaving only now lets the gradient keep its pace through unseen frames.
  if (unseen) return;

  renderer.setDisplayTarget(band.composite);
  // Two copies one width apart cover the band without a gap: at offset 300 the first fills from
  // column 300 rightwards, the second columns 0 to 299.
  renderer.showSprite(band.gradient, band.gradientOffset, 0);
  renderer.showSprite(band.gradient, band.gradientOffset - width, 0);
  renderer.showSpriteKeyed(scrollers.scratch, 0, 0);
  renderer.setDisplayTarget(kBackBuffer);
}

}  // namespace

void ReadSineScrollerSettings(SineScrollers& scrollers, EffectContext& context, int scroller) {
  if (!validScroller(scroller)) return;
  const Slots& slots = context.slots;
  const uint32_t record = static_cast<uint32_t>(scroller);
  SineScrollerSettings& set = scrollers.settings[scroller];
  set.amplitude = slots.int32(SINFields::amplitude, record);
  set.waveSpeed = slots.int32(SINFields::waveSpeed, record);
  set.y = slots.int32(SINFields::y, record);
  set.scrollSpeed = slots.int32(SINFields::scrollSpeed, record);
  set.colourSpeed = slots.int32(SINFields::colourSpeed, record);
  // Stored under the same text number that the build later hands to the record.
  SetScrollText(context.fx.sineScrollers, kSineTextNumbers[scroller],
                slots.text(SINFields::text, record));
}

void LoadSineScroller(SineScrollers& scrollers, EffectContext& context, int scroller) {
  if (validScroller(scroller)) buildScroller(scrollers, context, scroller);
}

void SineColourPrePass(SineScrollers& scrollers, EffectContext& context, int scroller) {
  if (!validScroller(scroller)) return;
  const SineColourBand& band = scrollers.bands[scroller];
  // All three sprite numbers and a built record are needed; otherwise the composite is left as it
  // was.
  if (scrollers.settings[scroller].colourSpeed == 0 || band.composite == kNoObjectNumber ||
      band.gradient == kNoObjectNumber || scrollers.scratch == kNoObjectNumber ||
      builtRecord(context, scroller) == nullptr)
    return;
  colourFrame(scrollers, context, scroller);
}

void DrawSineScrollerLayer(SineScrollers& scrollers, EffectContext& context, int scroller) {
  if (!validScroller(scroller) || builtRecord(context, scroller) == nullptr) return;
  Renderer& renderer = context.renderer;
  // Only plain scrollers are drawn here; a colour scroller already had its library draw for this
  // frame in the pre-pass.
  if (scrollers.settings[scroller].colourSpeed == 0) {
    DrawSineScroller(context.fx.sineScrollers, context.fx.fonts, renderer,
                     kSineCellSizes[scroller], kRecordId);
    return;
  }
  const SineColourBand& band = scrollers.bands[scroller];
  if (band.composite != kNoObjectNumber) renderer.showSpriteKeyed(band.composite, 0, band.screenY);
}

// The record and strip are the library's; the scroller's own state keeps its settings.
void FreeSineScrollerLayer(SineScrollers&, EffectContext& context, int scroller) {
  if (!validScroller(scroller)) return;
  // The colour band's sprites and the scratch number stay, ready for a rebuild to use again.
  FreeSineScroller(context.fx.sineScrollers, context.renderer, kSineCellSizes[scroller], kRecordId);
}

void SetSineScrollerSpeed(SineScrollers& scrollers, EffectContext& context, int scroller,
                          int32_t speed) {
  if (!validScroller(scroller)) return;
  // Kept in the settings too, because a rebuild sets the record's speed from there and would
  // otherwise return to the old one.
  scrollers.settings[scroller].scrollSpeed = speed;
  SetSineSpeed(context.fx.sineScrollers, kSineCellSizes[scroller], kRecordId, speed);
}

}  // namespace brontavel
