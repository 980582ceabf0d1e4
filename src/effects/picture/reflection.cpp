/*
 * Lays a band of the finished picture upside down over another band. Loading turns the slot's
 * fields into a pixel layout, then builds a source sprite and, for a non-zero tint colour, a tint
 * sprite, both already zoomed to their size on the screen. Drawing refills the source sprite from
 * the screen each frame, so it must run after the layers to be reflected. A source sprite that
 * could not be made switches the whole effect off, tint included.
 */
#include "effects/picture/reflection.h"

#include "core/slot_fields.h"
#include "platform/fields.h"
#include "effects/effect_context.h"
#include "fxlib/mirror.h"
#include "fxlib/numeric.h"
#include "platform/render.h"

namespace brontavel {

namespace {

ReflectionSettings readSettings(const Slots& slots) {
  ReflectionSettings s;
  s.autoLayout = slots.int32(COPFields::autoLayout);
  s.sourceTop = slots.int32(COPFields::sourceTop);
  s.sourceHeight = slots.int32(COPFields::sourceHeight);
  s.reflectionHeight = slots.int32(COPFields::reflectionHeight);
  s.opacity = slots.int32(COPFields::opacity);
  s.targetTop = slots.int32(COPFields::targetTop);
  s.tintColour = slots.colour(COPFields::tintColour);
  return s;
}

// A sprite of width x height under a fresh number and a 3D sprite of it zoomed to the
// reflection's size; kNoObjectNumber when either cannot be made.
int createBand(EffectContext& context, int width, int height, int zoomHeight) {
  Renderer& renderer = context.renderer;
  const int number = NextFreeObjectNumber(context);
  if (number == kNoObjectNumber || !renderer.createSprite(number, width, height, true))
    return kNoObjectNumber;
  if (!renderer.createSprite3D(number)) return kNoObjectNumber;
  renderer.zoomSprite3D(number, width, zoomHeight);
  return number;
}

int createTint(EffectContext& context, const ReflectionSettings& s) {
  Renderer& renderer = context.renderer;
  const int width = context.screen.W;
  // The tint is made at the reflection's full size, so its zoom changes nothing; only the source
  // band is really stretched.
  const int tint = createBand(context, width, s.reflectionHeight, s.reflectionHeight);
  if (tint != kNoObjectNumber && renderer.beginDrawing(tint)) {
    renderer.drawBox(0, 0, width, s.reflectionHeight, pixelFromColour(s.tintColour), true);
    renderer.endDrawing();
  }
  return tint;
}

}  // namespace

// With H 600, B 60 and a source height of 300, auto layout copies from row 60, starts the
// reflection at row 360 and makes it 180 high, ending at row 540, just above the lower border.
ReflectionSettings ReflectionLayout(ReflectionSettings s, int32_t H, int32_t B) {
  if (s.autoLayout != 0) {
    s.sourceTop = B;
    // Worked out in double and saturated, since extreme slot values could overflow 32-bit
    // arithmetic.
    s.reflectionHeight = saturateToInt32(static_cast<double>(H) - 2.0 * B - s.sourceHeight);
    s.targetTop = saturateToInt32(static_cast<double>(B) + s.sourceHeight);
  } else {
    // The product in single precision, as a percentage of the source height.
    const float height = static_cast<float>(s.sourceHeight) / 100.0f *
                         static_cast<float>(s.reflectionHeight);
    // A source height of 300 at 50 percent gives 150 rows; from here on the field holds pixels, so
    // a second layout pass would scale it again.
    s.reflectionHeight = trunc(height);
  }
  return s;
}

void LoadReflection(Reflection& reflection, EffectContext& context) {
  const Screen& screen = context.screen;
  reflection.settings = ReflectionLayout(readSettings(context.slots), screen.H, screen.B);
  const ReflectionSettings& s = reflection.settings;
  Renderer& renderer = context.renderer;
  renderer.begin3D(kBackBuffer);
  context.controls.passOpenedDuringLoad = true;
  reflection.source = createBand(context, screen.W, s.sourceHeight, s.reflectionHeight);
  renderer.end3D();
  if (s.tintColour != 0) reflection.tint = createTint(context, s);
  reflection.loaded = true;
}

void DrawReflection(Reflection& reflection, EffectContext& context) {
  if (!reflection.loaded || reflection.source == kNoObjectNumber) return;
  const ReflectionSettings& s = reflection.settings;
  Renderer& renderer = context.renderer;
  const bool grabbed =
      renderer.grabSprite(reflection.source, 0, s.sourceTop, context.screen.W, s.sourceHeight, true);
  // A grab replaces the whole band, so a frame nobody sees need not turn it over.
  if (grabbed && renderer.screenDrawsSkipped() && renderer.passTarget() == kBackBuffer) return;
  MirrorSprite(renderer, reflection.source, kMirrorUpsideDown);
  // The tint goes down opaque first, so that the translucent reflection blends with it instead of
  // the picture below.
  if (reflection.tint != kNoObjectNumber)
    renderer.showSprite3D(reflection.tint, 0, s.targetTop, 255);
  renderer.showSprite3D(reflection.source, 0, s.targetTop, s.opacity);
}

}  // namespace brontavel
