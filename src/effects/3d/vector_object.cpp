/*
 * Loading fills the library's single vectorObject state: first the points and faces from the
 * description, then centre, swing, spin and outline mode. Drawing only checks the loaded flag and
 * lets the library draw from that state. Loading a second VectorObject with the same context would
 * therefore overwrite what the first one set up.
 */
#include "effects/3d/vector_object.h"

#include "core/slot_fields.h"
#include "effects/3d/object_setup.h"
#include "effects/effect_context.h"
#include "fxlib/fxlib.h"
#include "fxlib/vector_object.h"

namespace brontavel {
namespace {

VectorObjectSettings readSettings(const Slots& slots) {
  VectorObjectSettings s;
  s.x = slots.int32(VECFields::xPosition);
  s.y = slots.int32(VECFields::yPosition);
  s.z = slots.int32(VECFields::zPosition);
  s.spinX = slots.float32(VECFields::spinX);
  s.spinY = slots.float32(VECFields::spinY);
  s.spinZ = slots.float32(VECFields::spinZ);
  s.swingXStep = slots.float32(VECFields::swingXStep);
  s.swingYStep = slots.float32(VECFields::swingYStep);
  s.swingZStep = slots.float32(VECFields::swingZStep);
  s.shading = slots.int32(VECFields::shading);
  s.outlineMode = slots.int32(VECFields::outlineMode);
  s.descriptionLength = slots.int32(VECFields::descriptionLength);
  return s;
}

}  // namespace

void LoadVectorObject(VectorObject& vector, EffectContext& context) {
  vector.settings = readSettings(context.slots);
  const VectorObjectSettings& s = vector.settings;
  FXLib& fx = context.fx;
  const DescriptionBytes text =
      SlotDescription(context, VECFields::descriptionText, s.descriptionLength);
  LoadVectorDescription(fx, context.backend, context.renderer, context.objectNumbers,
                        text.begin, text.end);

  VectorObjectState& object = fx.vectorObject;
  const Screen& screen = context.screen;
  // Whole-number halves: the full-screen centre is integer arithmetic here.
  const int64_t halfWidth = screen.displayMode == kFullScreen ? screen.W / 2 : 0;
  const int64_t halfHeight = screen.displayMode == kFullScreen ? screen.H / 2 : 0;
  // Widening to 64 bits before negating keeps the smallest int32 from overflowing. In full screen
  // with W = 640, x = 100 gives -100 + 320 = 220.
  object.x.base = static_cast<float>(-int64_t{s.x} + halfWidth);
  object.y.base = static_cast<float>(-int64_t{s.y} + halfHeight);
  object.z.base = static_cast<float>(s.z);
  // With a non-zero Z step the slot's Z position serves twice, as the base set above and as the
  // swing's amplitude.
  SetCentreSwings(object.x, object.y, object.z, screen, s.swingXStep, s.swingYStep, s.swingZStep,
                  s.z);
  // The slot holds hundredths, so a spin of 2 becomes a step of 0.02 radians.
  object.spin.stepA = s.spinX / 100;
  object.spin.stepB = s.spinY / 100;
  object.spin.stepC = s.spinZ / 100;
  object.outlineMode = s.outlineMode;
  if (s.shading != 0) CreateShadeSprites(fx, context.renderer, context.objectNumbers);
  vector.loaded = true;
}

void DrawVectorObject(VectorObject& vector, EffectContext& context) {
  // The library and renderer arguments select the library's overload, so this function does not
  // call itself.
  if (vector.loaded) DrawVectorObject(context.fx, context.renderer);
}

}  // namespace brontavel
