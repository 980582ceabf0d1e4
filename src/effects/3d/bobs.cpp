/*
 * Loads the 3D bobs from their slots into the effects library's shared state and passes drawing
 * and freeing on to the library. Loading reads the settings, hands over the description and the
 * pictures, then sets the group's position, swing and spin. The loaded flag ties the three entry
 * points together: drawing and freeing do nothing until a load has run to its end.
 */
#include "effects/3d/bobs.h"

#include "core/slot_fields.h"
#include "effects/3d/object_setup.h"
#include "effects/effect_context.h"
#include "fxlib/bobs.h"
#include "fxlib/fxlib.h"
#include "fxlib/textures.h"

namespace brontavel {
namespace {

Bobs3DSettings readSettings(const Slots& slots) {
  Bobs3DSettings s;
  s.x = slots.int32(Bobs3DOFields::xPosition);
  s.y = slots.int32(Bobs3DOFields::yPosition);
  s.z = slots.int32(Bobs3DOFields::zPosition);
  s.spinZ = slots.float32(Bobs3DOFields::spinZ);
  s.spinY = slots.float32(Bobs3DOFields::spinY);
  s.spinX = slots.float32(Bobs3DOFields::spinX);
  s.swingXStep = slots.float32(Bobs3DOFields::swingXStep);
  s.swingYStep = slots.float32(Bobs3DOFields::swingYStep);
  s.swingZStep = slots.float32(Bobs3DOFields::swingZStep);
  s.descriptionLength = slots.int32(Bobs3DOFields::descriptionLength);
  return s;
}

}  // namespace

void LoadBobs3D(Bobs3D& bobs, EffectContext& context) {
  bobs.settings = readSettings(context.slots);
  const Bobs3DSettings& s = bobs.settings;
  FXLib& fx = context.fx;
  const DescriptionBytes text =
      SlotDescription(context, Bobs3DOFields::descriptionText, s.descriptionLength);
  LoadBobDescription(fx, text.begin, text.end);
  for (int k = 0; k < kBobPictureCount; ++k) {
    const PictureBytes picture =
        SlotPicture(context, Bobs3DBFields::picture, static_cast<uint32_t>(k));
    // The loop index k is both the picture's number in the slot and the texture number passed to
    // the library.
    SetTexture3D(fx, context.renderer, context.objectNumbers, k, picture.data, picture.size);
  }

  BobGroupState& group = fx.bobGroup;
  const Screen& screen = context.screen;
  group.x.base = -static_cast<float>(s.x);
  group.y.base = -static_cast<float>(s.y);
  if (screen.displayMode == kFullScreen) {
    // Full screen replaces the plain negated position with one measured from the surface's middle:
    // at W 640 an x of 10 gives -10 + 320 - 80 = 230.
    group.x.base = static_cast<float>(-static_cast<double>(s.x) + screen.W / 2.0 - 80);
    group.y.base = static_cast<float>(-static_cast<double>(s.y) + screen.H / 2.0 - 60);
  }
  group.z.base = static_cast<float>(s.z);
  SetCentreSwings(group.x, group.y, group.z, screen, s.swingXStep, s.swingYStep, s.swingZStep,
                  s.z);
  // The slot holds hundredths, so a spinZ of 2 turns the group by 0.02 radians per frame. Z goes
  // to stepC, Y to stepB and X to stepA.
  group.spin.stepC = s.spinZ / 100;
  group.spin.stepB = s.spinY / 100;
  group.spin.stepA = s.spinX / 100;
  bobs.loaded = true;
}

void DrawBobs3D(Bobs3D& bobs, EffectContext& context) {
  if (bobs.loaded) DrawBobs(context.fx, context.renderer);
}

void FreeBobs3D(Bobs3D& bobs, EffectContext& context) {
  if (bobs.loaded) FreeBobs(context.fx);
}

}  // namespace brontavel
