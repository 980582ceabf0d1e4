/*
 * Bounces a lens over the playfield and enlarges what lies under its centre. Loading prepares a
 * cut-out mask once. Every frame then moves the lens, grabs a small square from the back buffer,
 * stamps the mask onto it and draws the result zoomed, so what it shows depends on what was drawn
 * before it.
 */
#include "effects/picture/lens.h"

#include <cmath>

#include "core/slot_fields.h"
#include "effects/effect_context.h"
#include "fxlib/numeric.h"
#include "platform/render.h"

namespace brontavel {

namespace {

constexpr uint32_t kMagentaPixel = 0xFF00FF;
// Comes to 0xFF00FF, the same number as the pixel constant, though the two are used in different
// encodings.
constexpr uint32_t kMagentaColour = 255 | 255 << 16;  // slot encoding

LensSettings readSettings(const Slots& slots) {
  LensSettings s;
  s.size = slots.int32(FGLFields::size);
  s.x = slots.int32(FGLFields::x);
  s.y = slots.int32(FGLFields::y);
  s.opacity = slots.int32(FGLFields::opacity);
  s.xSpeed = slots.float32(FGLFields::xSpeed);
  s.ySpeed = slots.float32(FGLFields::ySpeed);
  return s;
}

// Magenta corners around a black disc; black is the cut-out's own key, so drawn keyed onto
// the grab it lets the disc through and makes the corners magenta.
bool makeCutOut(Renderer& renderer, int number) {
  if (!renderer.createSprite(number, kLensSource, kLensSource) ||
      !renderer.beginDrawing(number))
    return false;
  renderer.drawBox(0, 0, kLensSource, kLensSource, kMagentaPixel, true);
  renderer.drawDisc(kLensSource / 2, kLensSource / 2, kLensSource / 2, 0);
  renderer.endDrawing();
  return true;
}

// An axis of 0 centres the lens on it.
float start(int32_t position, int32_t screenSide, int32_t size) {
  if (position != 0) return static_cast<float>(position);
  // On a screen 640 wide a lens of 128 starts at 320 - 64 = 256.
  return static_cast<float>(screenSide) / 2 - static_cast<float>(size) / 2;
}

}  // namespace

void LoadLens(Lens& lens, EffectContext& context) {
  Renderer& renderer = context.renderer;
  lens.lens = NextFreeObjectNumber(context);
  lens.cutOut = NextFreeObjectNumber(context);
  // Returning here leaves loaded false, and DrawLens then does nothing.
  if (lens.lens == kNoObjectNumber || lens.cutOut == kNoObjectNumber ||
      !makeCutOut(renderer, lens.cutOut))
    return;
  lens.settings = readSettings(context.slots);
  const LensSettings& s = lens.settings;
  lens.x = start(s.x, context.screen.W, s.size);
  lens.y = start(s.y, context.screen.H, s.size);
  lens.xSpeed = s.xSpeed;
  lens.ySpeed = s.ySpeed;
  lens.loaded = true;
}

void DrawLens(Lens& lens, EffectContext& context) {
  if (!lens.loaded) return;
  const Screen& screen = context.screen;
  const float size = static_cast<float>(lens.settings.size);
  if (lens.x + size >= static_cast<float>(screen.W)) lens.xSpeed = -lens.xSpeed;
  // The left and top tests come second and force a positive speed, so they win over the right and
  // bottom ones.
  if (lens.x <= 0) lens.xSpeed = std::fabs(lens.xSpeed);
  if (lens.y + size >= static_cast<float>(screen.H - screen.B)) lens.ySpeed = -lens.ySpeed;
  if (lens.y <= static_cast<float>(screen.B)) lens.ySpeed = std::fabs(lens.ySpeed);
  lens.x += lens.xSpeed;
  lens.y += lens.ySpeed;

  Renderer& renderer = context.renderer;
  // From the centre (whole-number halves) back by half the source square.
  const float offset = static_cast<float>(lens.settings.size / 2 - kLensSource / 2);
  renderer.setGrabSource(kBackBuffer);
  if (!renderer.grabSprite(lens.lens, rnd(lens.x + offset), rnd(lens.y + offset), kLensSource,
                           kLensSource, true))
    return;
  SetTransparentColour(renderer, lens.lens, kMagentaColour);
  // The target is saved and put back, or all later drawing would land in the lens sprite.
  const int target = renderer.displayTarget();
  renderer.setDisplayTarget(lens.lens);
  renderer.showSpriteKeyed(lens.cutOut, 0, 0);
  renderer.setDisplayTarget(target);

  // Made anew each frame, and only after the mask is stamped, so that the magenta corners are part
  // of the picture and its colour key can hide them.
  renderer.createSprite3D(lens.lens);
  renderer.zoomSprite3D(lens.lens, lens.settings.size, lens.settings.size);
  renderer.showSprite3D(lens.lens, rnd(lens.x), rnd(lens.y), lens.settings.opacity);
}

}  // namespace brontavel
