#include "fxlib/mirror.h"

#include "platform/render.h"

namespace brontavel {

void MirrorSprite(Renderer& renderer, int sprite, int flags) {
  const int w = renderer.spriteWidth(sprite), h = renderer.spriteHeight(sprite);
  if (w == 0 || !renderer.beginDrawing(sprite)) return;
  // The extents reach one pixel past the sprite, so the copies' nearest pixels land
  // exactly row for row (column for column) reversed.
  if (flags & kMirrorUpsideDown)
    renderer.drawSpriteStretched(sprite, {0, 0, w, h}, 0, h, w, -(h + 1));
  if (flags & kMirrorLeftRight)
    renderer.drawSpriteStretched(sprite, {0, 0, w, h}, w, 0, -(w + 1), h);
  if (flags & kMirrorLeftRightShort)
    renderer.drawSpriteStretched(sprite, {0, 0, w - 1, h}, w, 0, -(w - 1), h);
  renderer.endDrawing();
}

}  // namespace brontavel
