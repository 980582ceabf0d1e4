/*
 * Loading copies the slot's fields into the layer's own settings and has the library build the
 * named shape. Each draw then advances the swing held in the DotObject and passes its offsets on
 * with the spin and colour mode, so the load must have run first.
 */
#include "effects/3d/dot_object.h"

#include "core/slot_fields.h"
#include "effects/effect_context.h"
#include "fxlib/fxlib.h"
#include "fxlib/numeric.h"

namespace brontavel {
namespace {

DotObjectSettings readSettings(const Slots& slots) {
  DotObjectSettings s;
  s.shapeName = slots.text(T3DFields::shapeName);
  s.swingXAmplitude = slots.int32(T3DFields::swingXAmplitude);
  s.swingYAmplitude = slots.int32(T3DFields::swingYAmplitude);
  s.colourMode = slots.int32(T3DFields::colourMode);
  s.swingXStep = slots.float32(T3DFields::swingXStep);
  s.swingYStep = slots.float32(T3DFields::swingYStep);
  s.spinX = slots.float32(T3DFields::spinXStep);
  s.spinY = slots.float32(T3DFields::spinYStep);
  s.spinZ = slots.float32(T3DFields::spinZStep);
  return s;
}

}  // namespace

void LoadDotObject(DotObject& dots, EffectContext& context) {
  dots.settings = readSettings(context.slots);
  // A fresh swing makes a repeated load start the motion again from its initial state.
  dots.swing = DotSwing{};
  GenerateShape(context.fx, context.backend, dots.settings.shapeName);
  dots.loaded = true;
}

void DrawDotObject(DotObject& dots, EffectContext& context) {
  if (!dots.loaded) return;
  const DotObjectSettings& s = dots.settings;
  StepDotSwing(dots.swing, s.swingXAmplitude, s.swingYAmplitude, s.swingXStep, s.swingYStep);
  // Only the values passed on are rounded to whole pixels; the swing keeps its unrounded offsets.
  DrawDotCloud(context.fx, context.renderer, rnd(dots.swing.xo), rnd(dots.swing.yo), s.spinX,
               s.spinY, s.spinZ, s.colourMode);
}

}  // namespace brontavel
