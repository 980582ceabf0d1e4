/*
 * Stretches a picture into a band sprite once, then shows it still or moves it through a
 * half-height sprite. For a moving mode, each frame MovePictureBand turns the running position p
 * into two offsets, the band is drawn at both into the half sprite, and that half is shown upright
 * and then mirrored below. LoadPictureBand has to succeed first: loaded is set only when every
 * sprite the mode needs exists.
 */
#include "effects/picture/picture_band.h"

#include "core/slot_fields.h"
#include "effects/effect_context.h"
#include "fxlib/mirror.h"
#include "fxlib/numeric.h"
#include "platform/platform.h"
#include "platform/render.h"

namespace brontavel {

namespace {

// No case of its own in MovePictureBand: until the first pick the band stands at offset 0 with p
// still 0.
constexpr int32_t kRandomMode = 5;

PictureBandSettings readSettings(const Slots& slots) {
  PictureBandSettings s;
  s.mode = slots.int32(C64Fields::mode);
  s.y = slots.int32(C64Fields::y);
  s.height = slots.int32(C64Fields::height);
  s.speed = slots.float32(C64Fields::speed);
  return s;
}

// The picture decoded as an image and stretched once into a W x height sprite of the same
// number; the image is freed again.
bool makeBand(EffectContext& context, int number, int32_t height) {
  Renderer& renderer = context.renderer;
  const PictureBytes picture =
      SlotPicture(context, C64Fields::picture);
  if (!renderer.createImageFromPicture(number, picture.data, picture.size)) return false;
  const Surface& image = *renderer.imageSurface(number);
  const Rect whole{0, 0, image.width, image.height};
  // Short-circuiting matters here: drawing is opened only on a sprite that was made, and closed
  // only if it was opened. The image is freed on either outcome.
  const bool made = renderer.createSprite(number, context.screen.W, height) &&
                    renderer.beginDrawing(number);
  if (made) {
    renderer.drawImageStretched(number, whole, 0, 0, context.screen.W, height);
    renderer.endDrawing();
  }
  renderer.freeImage(number);
  return made;
}

}  // namespace

void LoadPictureBand(PictureBand& band, EffectContext& context) {
  band.settings = readSettings(context.slots);
  const PictureBandSettings& s = band.settings;
  const Screen& screen = context.screen;
  band.mode = s.mode;
  // Centred example: H 480 and height 100 give 240 - 50 = 190.
  band.y = s.y < 0 ? screen.H / 2 - s.height / 2 : s.y;
  band.randomMode = s.mode == kRandomMode;

  const int first = NextFreeObjectNumber(context);
  const int second = NextFreeObjectNumber(context);
  if (first == kNoObjectNumber || !makeBand(context, first, s.height)) return;
  band.band = first;
  // A still band is shown straight from its own sprite, so only the other modes need the half.
  if (s.mode != 0) {
    Renderer& renderer = context.renderer;
    if (second == kNoObjectNumber || !renderer.createSprite(second, screen.W, s.height / 2))
      return;
    SetTransparentColour(renderer, second, screen.transparentColour);
    band.half = second;
  }
  band.loaded = true;
}

PictureBandOffsets MovePictureBand(PictureBand& band, Backend& backend) {
  // p is 0 at the start and after each wrap, so a mode change does not cut into a running
  // movement. The loop draws again until the mode differs from the present one.
  if (band.randomMode && band.p == 0 && backend.Random(1) == 1) {
    int32_t mode = band.mode;
    while (mode == band.mode) mode = backend.Random(3) + 1;
    band.mode = mode;
  }
  const float height = static_cast<float>(band.settings.height);
  const float speed = band.settings.speed;
  float& p = band.p;
  switch (band.mode) {
    case 1:
      p += 2 * speed;
      if (p > height) p = 0;
      // The two copies lie exactly one height apart, so together they leave no gap in the half:
      // with height 100 and p 30 they start at 30 and -70.
      return {p, p - height};
    case 2:
      p -= 2 * speed;
      if (p < -height) p = 0;
      return {p, p + height};
    case 3:
      p += speed;
      if (p > height) p = 0;
      // Here p is the angle as well as the counter, and the swing reaches at most half the height
      // either way.
      return {dsin(p) * height / 2, dsin(p - height) * height / 2};
    case 4:
      p -= speed / 2;
      if (p < -height) p = 0;
      return {dcos(p) * height, dcos(p + height) * height};
    default:
      return {};
  }
}

void DrawPictureBand(PictureBand& band, EffectContext& context) {
  if (!band.loaded) return;
  Renderer& renderer = context.renderer;
  // Kept so that drawing returns to the caller's target after the detour into the half sprite.
  const int target = renderer.displayTarget();
  if (band.mode == 0) {
    renderer.showSpriteKeyed(band.band, 0, band.y);
    return;
  }
  const PictureBandOffsets offsets = MovePictureBand(band, context.backend);
  renderer.setDisplayTarget(band.half);
  renderer.showSprite(band.band, 0, rnd(offsets.first));
  renderer.showSprite(band.band, 0, rnd(offsets.second));
  renderer.setDisplayTarget(target);

  renderer.showSpriteKeyed(band.half, 0, band.y);
  // The upright half must already be on screen, because the flip changes the same sprite that is
  // shown again below it.
  MirrorSprite(renderer, band.half, kMirrorUpsideDown);
  // Summed in 64 bits and saturated, so a large y from the slot cannot overflow. With y 190 and
  // height 100 the lower half starts at 240.
  renderer.showSpriteKeyed(band.half, 0,
                           saturateToInt32(int64_t{band.y} + band.settings.height / 2));
}

}  // namespace brontavel
