/*
 * Builds a field of stars through the effects library and draws one frame of it at a time, as flat
 * 2D layers or as a rotating 3D field, with plain pixels or a picture for each star. Settings are
 * read from the slot first, the load then builds the star set they select, and each draw shows it
 * and afterwards hands the library the direction or rotation for the frame to come.
 */
#include "effects/picture/starfield.h"

#include "core/slot_fields.h"
#include "fxlib/fxlib.h"
#include "fxlib/slot_picture.h"
#include "fxlib/textures.h"
#include "platform/render.h"

namespace brontavel {

namespace {

constexpr float kBaseSpeed = 0.5f;

// Load and draw both branch on this test, so mode must keep its side of 2 once the stars are
// built; otherwise the draw would ask for a star set the load did not create.
bool is3D(const StarfieldSettings& settings) { return settings.mode >= 2; }

void load2D(Starfield& starfield, EffectContext& context, const PictureBytes& picture) {
  const StarfieldSettings& s = starfield.settings;
  FXLib& fx = context.fx;
  Renderer& renderer = context.renderer;
  const Screen& screen = context.screen;
  const bool withPicture = s.usePicture != 0;
  const StarArea area = Stars2DArea(screen.W, screen.H, screen.B, withPicture);
  CreateStars2D(fx, context.backend, s.starCount, s.layers, kBaseSpeed, area.x, area.y, area.width,
                area.height);
  if (!withPicture) {
    SetStars2DLayerGreys(fx, s.layers);
    return;
  }
  SetStars2DPicture(fx, renderer, context.objectNumbers, 0, picture.data, picture.size);
  // Comes after SetStars2DPicture, because the sprite number is read from the library's picture
  // entry.
  SetTransparentColour(renderer, fx.stars2D.pictures[0].sprite, screen.transparentColour);
}

void load3D(Starfield& starfield, EffectContext& context, const PictureBytes& picture) {
  const StarfieldSettings& s = starfield.settings;
  FXLib& fx = context.fx;
  Renderer& renderer = context.renderer;
  const Screen& screen = context.screen;
  CreateStars3D(fx, context.backend, s.starCount, static_cast<float>(s.layers) * 10.0f, 0,
                screen.B + 5, screen.W, screen.H - screen.B);
  if (s.usePicture == 0) return;
  SetTexture3D(fx, renderer, context.objectNumbers, kStarfieldTexture, picture.data, picture.size);
  SetTransparentColour(renderer, fx.textures[kStarfieldTexture].sprite, screen.transparentColour);
}

}  // namespace

void ReadStarfieldSettings(Starfield& starfield, EffectContext& context) {
  const Slots& slots = context.slots;
  StarfieldSettings& s = starfield.settings;
  s.starCount = slots.int32(STAFields::starCount);
  s.layers = slots.int32(STAFields::layers);
  s.mode = slots.int32(STAFields::mode);
  s.speed = slots.float32(STAFields::speed);
  s.rotateX = slots.int32(STAFields::rotateX);
  s.rotateY = slots.int32(STAFields::rotateY);
  s.rotateZ = slots.int32(STAFields::rotateZ);
  s.usePicture = slots.int32(STAFields::usePicture);
}

void LoadStarfield(Starfield& starfield, EffectContext& context) {
  PictureBytes picture;
  // Without a picture the bytes stay empty; both loaders return before using them in that case.
  if (starfield.settings.usePicture != 0)
    picture = SlotPicture(context, STAFields::picture);
  if (is3D(starfield.settings))
    load3D(starfield, context, picture);
  else
    load2D(starfield, context, picture);
  starfield.direction = 0;
  starfield.loaded = true;
}

void DrawStarfield(Starfield& starfield, EffectContext& context) {
  if (!starfield.loaded) return;
  FXLib& fx = context.fx;
  Renderer& renderer = context.renderer;
  const StarfieldSettings& s = starfield.settings;
  if (!is3D(s)) {
    if (s.usePicture != 0)
      DrawStars2DPicture(fx, renderer, context.backend, 0);
    else
      DrawStars2DPixels(fx, renderer, context.backend);
    // The draw uses the direction set a frame before.
    if (s.mode == 1) {
      // With speed 2 the successive frames set 0, 2, 4 and so on, starting from the 0 that
      // LoadStarfield stores.
      SetStars2DDirection(fx, starfield.direction);
      starfield.direction += s.speed;
    }
    return;
  }
  if (s.usePicture != 0)
    DrawStars3DTextured(fx, renderer, kStarfieldTexture, 1);
  else
    DrawStars3DPixels(fx, renderer);
  // All three axes share one speed. A zero flag skips the call, so that axis keeps whatever step
  // the library holds.
  if (s.rotateX != 0) SetStars3DStepX(fx, s.speed);
  if (s.rotateY != 0) SetStars3DStepY(fx, s.speed);
  if (s.rotateZ != 0) SetStars3DStepZ(fx, s.speed);
}

}  // namespace brontavel
