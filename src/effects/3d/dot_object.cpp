#include "effects/3d/dot_object.h"

#include "effects/effect_context.h"
#include "fxlib/fxlib.h"
#include "fxlib/numeric.h"

namespace brontavel {
namespace {

constexpr size_t kShapeNameWidth = 12;

DotObjectSettings readSettings(const Slots& slots) {
  DotObjectSettings s;
  s.shapeName = slots.text(SlotId::T3D, 0, kShapeNameWidth);
  s.swingXAmplitude = slots.int32(SlotId::T3D, 12);
  s.swingYAmplitude = slots.int32(SlotId::T3D, 16);
  s.colourMode = slots.int32(SlotId::T3D, 20);
  s.swingXStep = slots.float32(SlotId::T3D, 24);
  s.swingYStep = slots.float32(SlotId::T3D, 28);
  s.spinX = slots.float32(SlotId::T3D, 32);
  s.spinY = slots.float32(SlotId::T3D, 36);
  s.spinZ = slots.float32(SlotId::T3D, 40);
  return s;
}

}  // namespace

void LoadDotObject(DotObject& dots, EffectContext& context) {
  dots.settings = readSettings(context.slots);
  dots.swing = DotSwing{};
  GenerateShape(context.fx, context.backend, dots.settings.shapeName);
  dots.loaded = true;
}

void DrawDotObject(DotObject& dots, EffectContext& context) {
  if (!dots.loaded) return;
  const DotObjectSettings& s = dots.settings;
  StepDotSwing(dots.swing, s.swingXAmplitude, s.swingYAmplitude, s.swingXStep, s.swingYStep);
  DrawDotCloud(context.fx, context.renderer, rnd(dots.swing.xo), rnd(dots.swing.yo), s.spinX,
               s.spinY, s.spinZ, s.colourMode);
}

}  // namespace brontavel
