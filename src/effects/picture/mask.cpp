/*
 * Gives the mask one sprite at load time and shows it at the origin on each draw. LoadMask picks
 * the source, a grab of the desktop or the slot's picture, and records which in desktopSnapshot;
 * DrawMask uses that flag to choose between the plain sprite and the zoomed 3D one. A failed load
 * leaves the sprite at kNoObjectNumber, and drawing then does nothing.
 */
#include "effects/picture/mask.h"

#include "core/slot_fields.h"
#include "effects/effect_context.h"
#include "platform/fields.h"
#include "platform/platform.h"
#include "platform/render.h"

namespace brontavel {

namespace {

bool windowOfConfiguredSize(const Screen& screen) {
  return screen.displayMode != kFullScreen && screen.nativeSurface != 0;
}

// The grab covers the window's own rectangle, so the snapshot drawn at (0, 0) lines up with the
// desktop behind it. A failed grab stops before any sprite is made.
bool loadDesktopSnapshot(int number, EffectContext& context) {
  const WindowGeometry window = context.backend.windowGeometry(kDemoWindow);
  Surface desktop;
  return context.backend.grabDesktop(window.x, window.y, context.screen.windowWidth,
                                     context.screen.windowHeight, desktop) &&
         context.renderer.createSpriteFromSurface(number, desktop, true);
}

bool loadPicture(int number, EffectContext& context) {
  Renderer& renderer = context.renderer;
  const PictureBytes picture =
      SlotPicture(context, MSKFields::picture);
  if (!renderer.createSpriteFromPicture(number, picture.data, picture.size, true)) return false;
  SetTransparentColour(renderer, number, context.screen.transparentColour);
  renderer.createSprite3D(number);
  renderer.zoomSprite3D(number, context.screen.W, context.screen.H);
  return true;
}

}  // namespace

void LoadMask(Mask& mask, EffectContext& context) {
  const int number = NextFreeObjectNumber(context);
  if (number == kNoObjectNumber) return;
  if (windowOfConfiguredSize(context.screen)) {
    if (loadDesktopSnapshot(number, context)) mask.sprite = number;
    // Set even after a failed grab; DrawMask tests the sprite first, so the flag is not read then.
    mask.desktopSnapshot = true;
  } else if (readUint32(context.slots.data(MSKFields::picture)) != 0) {  // 0: no picture
    if (loadPicture(number, context)) mask.sprite = number;
  }
}

void DrawMask(Mask& mask, EffectContext& context) {
  if (mask.sprite == kNoObjectNumber) return;
  // The snapshot is the desktop itself, so it keeps every pixel; the picture keys its own.
  if (mask.desktopSnapshot)
    context.renderer.showSprite(mask.sprite, 0, 0);
  else
    context.renderer.showSprite3D(mask.sprite, 0, 0, 255);
}

}  // namespace brontavel
