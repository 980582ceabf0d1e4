/*
 * Loading turns one picture into a keyed 3D sprite and, for axes that move, into copies of it;
 * drawing moves a single position and places the copies from it. A reversed speed gets its sign
 * once at load, so the frame step only has to tell steady motion from wave motion. Position and
 * angles persist in the Background between frames. If the main tile cannot be made its number
 * stays unset, and the draw returns at once.
 */
#include "effects/picture/background.h"

#include <cstdint>

#include "core/slot_fields.h"
#include "effects/effect_context.h"
#include "fxlib/mirror.h"
#include "fxlib/numeric.h"
#include "platform/render.h"

namespace brontavel {

namespace {

BackgroundSettings readSettings(const Slots& slots) {
  BackgroundSettings s;
  s.xMode = slots.int32(BAKFields::xMode);
  s.yMode = slots.int32(BAKFields::yMode);
  s.mirror = slots.int32(BAKFields::mirror);
  s.placement = slots.int32(BAKFields::placement);
  if (s.xMode != 0) s.xSpeed = slots.int32(BAKFields::xSpeed);
  if (s.yMode != 0) s.ySpeed = slots.int32(BAKFields::ySpeed);
  return s;
}

bool reversed(int32_t mode) { return mode == 2 || mode == 4; }

// The speed with the sign of the mode, kept off the one value that cannot be negated.
int32_t signedSpeed(int32_t speed, int32_t mode) {
  if (!reversed(mode)) return speed;
  return speed == INT32_MIN ? INT32_MAX : -speed;
}

// A copy of the main tile's sprite under a fresh number, with the screen's transparent colour.
int copyMainTile(EffectContext& context, int mainTile) {
  Renderer& renderer = context.renderer;
  const int number = NextFreeObjectNumber(context);
  if (number == kNoObjectNumber || !renderer.copySprite(mainTile, number, true))
    return kNoObjectNumber;
  SetTransparentColour(renderer, number, context.screen.transparentColour);
  return number;
}

// One axis's move: modes 1 and 2 by the speed, 3 and 4 by the speed times the cosine or
// sine of an angle that turns 1 degree a frame.
int32_t axisStep(int32_t mode, int32_t speed, int32_t& angle, bool modeThreeUsesCosine) {
  if (mode == 1 || mode == 2) return speed;
  if (mode != 3 && mode != 4) return 0;
  // The angle turns before it is used, so the first frame works with 1, and 359 is followed by 0.
  angle += 1;
  if (angle > 359) angle = 0;
  // X passes true and Y false, so mode 3 on both axes pairs a cosine with a sine, a quarter turn
  // apart. Mode 4 swaps the two functions.
  const bool cosine = (mode == 3) == modeThreeUsesCosine;
  const float wave = cosine ? dcos(static_cast<float>(angle)) : dsin(static_cast<float>(angle));
  // This is the step for one frame, not a position: speed 10 at a cosine of 0.5 moves the tile 5
  // pixels.
  return rnd(wave * static_cast<float>(speed));
}

// Past the far edge the tile starts again a whole tile before the near one, and back.
int32_t wrap(int64_t position, int32_t edge, int32_t tile) {
  // With edge and tile both 640, 645 becomes -640 and -645 becomes 640; the overshoot of 5 is
  // dropped. The position comes in as 64 bits so that adding a large step cannot overflow before
  // these tests.
  if (position > edge) position = -int64_t{tile};
  if (position < -int64_t{tile}) position = edge;
  return static_cast<int32_t>(position);
}

}  // namespace

void LoadBackground(Background& background, EffectContext& context) {
  background.settings = readSettings(context.slots);
  const BackgroundSettings& s = background.settings;
  Renderer& renderer = context.renderer;
  const Screen& screen = context.screen;

  const int main = NextFreeObjectNumber(context);
  const PictureBytes picture =
      SlotPicture(context, BAKFields::picture);
  if (main == kNoObjectNumber ||
      !renderer.createSpriteFromPicture(main, picture.data, picture.size, true))
    return;
  SetTransparentColour(renderer, main, screen.transparentColour);
  renderer.createSprite3D(main);
  // The number is recorded only once the sprite exists, since DrawBackground takes a set main tile
  // as proof of a usable background.
  background.tiles[kMainTile] = main;

  background.tileWidth = screen.W;
  background.tileHeight = screen.H;
  if (s.placement == 1) {
    background.x = 0, background.y = 0;
  } else if (s.placement == 2) {
    background.x = 0, background.y = screen.B;
  } else {
    // Each half is rounded down by itself: W = 640 and a picture 101 wide give 320 - 50 = 270. A
    // picture wider than the screen starts at a negative x.
    background.x = screen.W / 2 - renderer.spriteWidth(main) / 2;
    background.y = screen.H / 2 - renderer.spriteHeight(main) / 2;
  }

  // A copy that fails leaves just its own tile unset, and the draw skips it. Mirroring is done on
  // the sprite before its 3D sprite is created.
  const auto neighbour = [&](BackgroundTile tile, int mirrorFlags) {
    const int number = copyMainTile(context, main);
    if (number == kNoObjectNumber) return;
    if (s.mirror != 0) MirrorSprite(renderer, number, mirrorFlags);
    renderer.createSprite3D(number);
    background.tiles[tile] = number;
  };
  if (s.xMode != 0) {
    background.xSpeed = signedSpeed(s.xSpeed, s.xMode);
    neighbour(kHorizontalTile, kMirrorLeftRight);
  }
  if (s.yMode != 0) {
    background.ySpeed = signedSpeed(s.ySpeed, s.yMode);
    neighbour(kVerticalTile, kMirrorUpsideDown);
    // The corner copy is needed only when both axes move. The test reads the X speed set just
    // above, so X has to be handled before Y.
    if (background.xSpeed != 0) neighbour(kDiagonalTile, kMirrorLeftRight | kMirrorUpsideDown);
  }

  if (s.placement == 1 || s.placement == 2) {
    // Zooming waits until the copies exist, so that they get the same size as the main tile. For
    // placement 2, H = 480 and B = 40 give a height of 400.
    const int height = s.placement == 1 ? screen.H : screen.H - 2 * screen.B;
    for (int tile : background.tiles)
      if (tile != kNoObjectNumber) renderer.zoomSprite3D(tile, screen.W, height);
  }
}

void DrawBackground(Background& background, EffectContext& context) {
  if (background.tiles[kMainTile] == kNoObjectNumber) return;
  const BackgroundSettings& s = background.settings;
  const Screen& screen = context.screen;
  Background& b = background;
  // An axis with speed 0 is skipped whatever its mode, which leaves its position and angle
  // untouched.
  if (b.xSpeed != 0) {
    const int32_t dx = axisStep(s.xMode, b.xSpeed, b.xAngle, true);
    b.x = wrap(int64_t{b.x} + dx, screen.W, b.tileWidth);
  }
  if (b.ySpeed != 0) {
    const int32_t dy = axisStep(s.yMode, b.ySpeed, b.yAngle, false);
    b.y = wrap(int64_t{b.y} + dy, screen.H, b.tileHeight);
  }

  // Neighbours sit on the side of the main tile the screen still shows.
  const int32_t otherX = b.x > 0 ? b.x - b.tileWidth : b.x + b.tileWidth;
  // With a tile height of 480, y = 100 puts the neighbour at -380 and y = -100 puts it at 380. At
  // y = 0 it lands on 480, directly below the main tile.
  const int32_t otherY = b.y > 0 ? b.y - b.tileHeight : b.y + b.tileHeight;
  Renderer& renderer = context.renderer;
  renderer.showSprite3D(b.tiles[kMainTile], b.x, b.y, 255);
  if (b.tiles[kHorizontalTile] != kNoObjectNumber)
    renderer.showSprite3D(b.tiles[kHorizontalTile], otherX, b.y, 255);
  if (b.tiles[kVerticalTile] != kNoObjectNumber)
    renderer.showSprite3D(b.tiles[kVerticalTile], b.x, otherY, 255);
  if (b.tiles[kDiagonalTile] != kNoObjectNumber)
    renderer.showSprite3D(b.tiles[kDiagonalTile], otherX, otherY, 255);
}

}  // namespace brontavel
