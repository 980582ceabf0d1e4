/*
 * Moves a crowd of small sprites about the screen and fades it as one. Loading reads the slot
 * fields, builds the source sprite, makes separate copies where sprites need their own size,
 * facing or animation frame, and starts each sprite at or below its floor. Each drawn frame then
 * handles the sprites in index order: probe the back buffer for floor and wall colours, settle the
 * speeds, move, show. The fade runs after the moves, so a new opacity is first seen on the next
 * frame. Drawing does nothing until a load has run to its end.
 */
#include "effects/picture/bouncing_sprites.h"

#include <algorithm>
#include <cmath>

#include "platform/fields.h"
#include "core/slot_fields.h"
#include "effects/effect_context.h"
#include "fxlib/mirror.h"
#include "fxlib/numeric.h"
#include "platform/platform.h"
#include "platform/render.h"

namespace brontavel {

namespace {

constexpr int kLayerType = 7;
constexpr int kProbeDepth = 4;  // pixels past an edge a probe looks
// A spring starts at one of these two lifts and kGravity adds to it each frame. From -3.75 the
// lift takes about 25 frames to climb back to around zero, from -2.75 about 18.
constexpr float kLandingLift = -3.75f;
constexpr float kSpringLift = -2.75f;
constexpr float kGravity = 0.15f;

BouncingSpritesSettings readSettings(const Slots& slots) {
  BouncingSpritesSettings s;
  s.count = slots.int32(FBBFields::count);
  s.size = slots.int32(FBBFields::size);
  s.opacity = slots.int32(FBBFields::opacity);
  // Kept off the one value whose negation overflows.
  s.spin = std::max(slots.int32(FBBFields::spin), -INT32_MAX);
  s.floorLift = slots.int32(FBBFields::floorLift);
  // Seen as signed, a slot colour with its top bit set is below 0, which is how moveSprite tells
  // that a probe is off.
  s.wallColour = static_cast<int32_t>(slots.colour(FBBFields::wallColour));
  s.floorColour = static_cast<int32_t>(slots.colour(FBBFields::floorColour));
  s.mirror = slots.int32(FBBFields::mirror);
  s.frames = slots.int32(FBBFields::frames);
  // A negative delay steps every frame, as 0 does; kept there so the counter cannot overflow.
  s.frameDelay = std::max(slots.int32(FBBFields::frameDelay), 0);
  return s;
}

// The renderer's 3D sprites of one crowd member: all its frame copies, or its sprite.
template <typename Each>
void forEachCopy(BouncingSprites& crowd, size_t index, Each&& each) {
  if (crowd.frames == 0) {
    if (crowd.sprites[index].sprite != kNoObjectNumber) each(crowd.sprites[index].sprite);
    return;
  }
  for (int32_t f = 0; f < crowd.frames; ++f) {
    // Copies lie frame by frame: with 10 sprites, frame 2 of sprite 3 is at 2 * 10 + 3 = 23.
    const int copy = crowd.frameCopies[f * crowd.sprites.size() + index];
    if (copy != kNoObjectNumber) each(copy);
  }
}

// Every frame of the strip grabbed for every sprite, so each can be zoomed, turned and
// mirrored alone.
void grabFrames(BouncingSprites& crowd, EffectContext& context, int32_t frameWidth) {
  Renderer& renderer = context.renderer;
  const int height = renderer.spriteHeight(crowd.picture);
  const size_t count = crowd.sprites.size();
  // Filled with kNoObjectNumber first, so that a failed grab or an early return leaves entries
  // which forEachCopy skips.
  crowd.frameCopies.assign(static_cast<size_t>(crowd.frames) * count, kNoObjectNumber);
  // The grab source is renderer state that outlives this call, so both ways out set it back to the
  // back buffer.
  renderer.setGrabSource(crowd.picture);
  for (int32_t f = 0; f < crowd.frames; ++f) {
    for (size_t i = 0; i < count; ++i) {
      const int number = NextFreeObjectNumber(context);
      if (number == kNoObjectNumber) {
        renderer.setGrabSource(kBackBuffer);
        return;
      }
      // Frame widths come from an integer division: a strip 100 wide with 3 frames is cut at 0, 33
      // and 66, and its last column is not used.
      if (!renderer.grabSprite(number, f * frameWidth, 0, frameWidth, height, true)) continue;
      renderer.createSprite3D(number);
      crowd.frameCopies[f * count + i] = number;
    }
  }
  renderer.setGrabSource(kBackBuffer);
}

// Upward, 1.8 .. 3.3 pixels a frame.
float springSpeed(Backend& backend) {
  // A draw of 0 gives -(0.5 + 1.3) = -1.8 and a draw of 3 gives -(2 + 1.3) = -3.3.
  return -(static_cast<float>(backend.Random(3) + 1) / 2.0f + 1.3f);
}

// The first r of 0..kProbeDepth - 1 at which one of the three points point(r, 0..2) of the
// back buffer holds colour (slot encoding), or -1; read in a drawing block of its own.
template <typename Point>
int probe(Renderer& renderer, int32_t colour, Point&& point) {
  int hit = -1;
  if (!renderer.beginDrawing(kBackBuffer)) return hit;
  // Distances are tried from the edge outwards, so the nearest match wins. A match leaves by the
  // loop condition and not by a return, because endDrawing must still run.
  for (int r = 0; r < kProbeDepth && hit < 0; ++r) {
    for (int i = 0; i < 3; ++i) {
      const auto [px, py] = point(r, i);
      const uint32_t pixel = renderer.readPoint(px, py);
      // The invalid reading is ruled out before the conversion, so it can't be taken for a match.
      // The pixel is converted because the wanted colour is in slot encoding.
      if (pixel != kInvalidColour && colourFromPixel(pixel) == static_cast<uint32_t>(colour)) {
        hit = r;
        break;
      }
    }
  }
  renderer.endDrawing();
  return hit;
}

struct Point {
  int32_t x, y;
};

// Both probes and the edge tests work on the position left by the previous frame. The order
// matters: a floor hit shifts y before the wall rows are computed, and all speed changes come
// before the one step that moves the sprite.
void moveSprite(BouncingSprites& crowd, size_t index, EffectContext& context) {
  const BouncingSpritesSettings& s = crowd.settings;
  Renderer& renderer = context.renderer;
  Backend& backend = context.backend;
  BouncingSprite& b = crowd.sprites[index];
  const float w = static_cast<float>(b.w), h = static_cast<float>(b.h);

  if (s.floorColour >= 0) {
    // Samples at a quarter, half and three quarters of the width: a sprite 40 wide at x = 100
    // reads columns 110, 120 and 130.
    const int32_t columns[3] = {rnd(b.x + w / 4), rnd(b.x + w / 2), rnd(b.x + w - w / 4)};
    const int32_t bottom = rnd(b.y + h);
    const int hit = probe(renderer, s.floorColour, [&](int r, int i) {
      return Point{columns[i], bottom + r};
    });
    if (hit >= 0) {
      b.vy = springSpeed(backend);
      b.lift = kSpringLift;
      // Moves the sprite down onto the matched row: a hit of 2 means that the colour began two
      // pixels below its bottom edge.
      b.y += static_cast<float>(hit);
    }
  }

  bool leftHit = false, rightHit = false;
  if (s.wallColour >= 0) {
    const int32_t rows[3] = {rnd(b.y + h / 4), rnd(b.y + h / 2), rnd(b.y + h - h / 4)};
    // Only the edge facing the direction of travel is probed, outwards from the sprite, and the
    // result goes to the flag of that side.
    const bool left = b.vx < 0;
    const int32_t edge = left ? rnd(b.x) : rnd(b.x + w);
    const int hit = probe(renderer, s.wallColour, [&](int r, int i) {
      return Point{left ? edge - r : edge + r, rows[i]};
    });
    (left ? leftHit : rightHit) = hit >= 0;
  }

  bool flip = false;
  if (b.x >= static_cast<float>(b.xLimit) || rightHit) {
    b.vx = -b.vx;
    b.turn = -s.spin;
    flip = s.mirror != 0;
  }
  // Tested after the right side and with fabs, so if both sides apply, as for a sprite wider than
  // the area, it leaves to the right.
  if (b.x <= 0 || leftHit) {
    b.vx = std::fabs(b.vx);
    b.turn = s.spin;
    flip = flip || s.mirror != 0;
  }
  // Every frame copy is mirrored, not just the one shown, so the facing stays the same when the
  // animation steps. The flag allows one mirroring per frame even if both sides were hit, since a
  // second would undo the first.
  if (flip) forEachCopy(crowd, index, [&](int copy) {
    MirrorSprite(renderer, copy, kMirrorLeftRightShort);
  });

  const float top = static_cast<float>(context.screen.B);
  // Kept in a variable because the lift and the speed variation further down belong to the same
  // landing, after the ceiling has had its say on vy.
  const bool landed = b.y >= static_cast<float>(b.floor);
  if (landed) b.vy = springSpeed(backend);
  if (b.y <= top) {
    // Off the ceiling the sprite falls at a steady speed until it next lands.
    b.vy = std::fabs(b.vy);
    b.lift = 0;
  }

  if (crowd.frames > 0) {
    b.delayCounter -= 1;
    // The counter has to fall below 0: with a delay of 2 it runs 1, 0, -1 and the animation steps
    // on every third frame.
    if (b.delayCounter < 0) {
      b.delayCounter = s.frameDelay;
      b.frame = b.frame + 1 >= crowd.frames ? 0 : b.frame + 1;
      b.sprite = crowd.frameCopies[b.frame * crowd.sprites.size() + index];
    }
  }

  if (landed) {
    // vy is negative after a landing unless the ceiling test has just turned it downward; a sprite
    // squeezed between both gets no lift.
    if (b.vy < 0) b.lift = kLandingLift;
    b.vy += backend.Random(1) == 1 ? -0.1f : 0.1f;
  }
  // Gravity acts on the lift alone and vy stays constant in flight. With vy -1.8 and a landing
  // lift of -3.75 the first move is -1.8 - 3.6 = -5.4 pixels, and the sprite starts to fall once
  // the lift passes 1.8, after about 37 frames.
  if (b.lift != 0) b.lift += kGravity;
  b.x += b.vx;
  b.y += b.vy + b.lift;
  // Holding y at the floor makes the landing test true on the next frame. The ceiling is applied
  // last, so it wins where the floor lies above it.
  b.y = std::max(std::min(b.y, static_cast<float>(b.floor)), top);

  renderer.showSprite3D(b.sprite, rnd(b.x), rnd(b.y), crowd.opacity);
  if (s.spin != 0) forEachCopy(crowd, index, [&](int copy) {
    renderer.rotateSprite3D(copy, static_cast<float>(b.turn), true);
  });
}

void fade(BouncingSprites& crowd, EffectContext& context) {
  // A reference to the switch itself: setting it to 0 at the end of a fade-out keeps the fade from
  // running again until the switch is set anew.
  int32_t& show = context.switches.bouncingSpritesEnabled;
  if (show > 0) {
    // With a largest opacity of 255 the crowd climbs in twos and rests at 254.
    if (crowd.opacity < crowd.largestOpacity - 2) crowd.opacity += 2;
  } else if (show < 0) {
    // From 254, fifty steps of 5 lead to 4; the next frame takes the other branch, clears the rest
    // and hides the entry.
    if (crowd.opacity >= 5) {
      crowd.opacity -= 5;
    } else {
      context.layers.setVisible(kLayerType, 0);
      show = 0;
      crowd.opacity = 0;
    }
  }
}

}  // namespace

void LoadBouncingSprites(BouncingSprites& crowd, EffectContext& context) {
  crowd.settings = readSettings(context.slots);
  const BouncingSpritesSettings& s = crowd.settings;
  Renderer& renderer = context.renderer;
  Backend& backend = context.backend;
  const Screen& screen = context.screen;
  // Turns percent into the 0..255 scale: 40 percent becomes 102.
  crowd.largestOpacity = rnd(static_cast<double>(s.opacity) * 2.55);
  crowd.floorHeight = saturateToInt32(int64_t{screen.B} + s.floorLift);
  if (screen.displayMode == kFullScreen) {
    const DisplayInfo display = backend.currentDisplay();
    crowd.areaWidth = display.width, crowd.areaHeight = display.height;
  } else {
    crowd.areaWidth = screen.W, crowd.areaHeight = screen.H;
  }

  crowd.picture = NextFreeObjectNumber(context);
  const PictureBytes picture = SlotPicture(context, FBBFields::picture);
  if (crowd.picture == kNoObjectNumber ||
      !renderer.createSpriteFromPicture(crowd.picture, picture.data, picture.size, true))
    return;
  const int32_t pictureWidth = renderer.spriteWidth(crowd.picture);
  const int32_t pictureHeight = renderer.spriteHeight(crowd.picture);

  // A frame is at least one column wide, and no sprite can own more copies than there are
  // numbers.
  crowd.frames = std::clamp(s.frames, 0, pictureWidth);
  int32_t count = std::clamp(s.count, 0, kMaxBouncingSprites);
  if (crowd.frames > 0) count = std::min(count, kMaxBouncingSprites / crowd.frames);
  // Must come before grabFrames, which takes the number of sprites from this vector.
  crowd.sprites.assign(static_cast<size_t>(count), BouncingSprite{});

  float baseWidth = static_cast<float>(pictureWidth);
  if (crowd.frames > 0) {
    const int32_t frameWidth = pictureWidth / crowd.frames;
    grabFrames(crowd, context, frameWidth);
    baseWidth = static_cast<float>(frameWidth);
  }
  const float baseHeight = static_cast<float>(pictureHeight);
  // Zoom and mirroring change a sprite itself, so one shared picture will do only while all
  // members have the same size and facing.
  const bool ownCopies = s.size < 0 || s.mirror > 0;
  if (crowd.frames == 0 && !ownCopies) renderer.createSprite3D(crowd.picture);

  for (size_t i = 0; i < crowd.sprites.size(); ++i) {
    BouncingSprite& b = crowd.sprites[i];
    const int32_t percent = s.size < 0 ? backend.Random(75) + 25 : s.size;
    b.w = rnd(baseWidth / 100 * static_cast<float>(percent));
    b.h = rnd(baseHeight / 100 * static_cast<float>(percent));
    b.xLimit = saturateToInt32(int64_t{crowd.areaWidth} - b.w);
    // The y of the top-left corner when the sprite stands on the floor: area height 480, sprite
    // height 40 and floor height 60 give 380.
    b.floor = saturateToInt32(int64_t{crowd.areaHeight} - b.h - crowd.floorHeight);
    if (crowd.frames > 0) {
      // Random counters and start frames keep the crowd from animating in step.
      b.delayCounter = backend.Random(s.frameDelay);
      b.frame = backend.Random(crowd.frames - 1);
      b.sprite = crowd.frameCopies[b.frame * crowd.sprites.size() + i];
    } else if (ownCopies) {
      const int copy = NextFreeObjectNumber(context);
      if (copy != kNoObjectNumber && renderer.copySprite(crowd.picture, copy, true) &&
          renderer.createSprite3D(copy))
        b.sprite = copy;
    } else {
      b.sprite = crowd.picture;
    }
    forEachCopy(crowd, i, [&](int copy) { renderer.zoomSprite3D(copy, b.w, b.h); });

    b.x = static_cast<float>(backend.Random(b.xLimit));
    // Between 1.05 and 1.8 pixels a frame, to the right at first.
    b.vx = static_cast<float>(backend.Random(3) + 1) / 4.0f + 0.8f;
    // At or below the floor, so every sprite springs at the first frame.
    b.y = static_cast<float>(b.floor) + static_cast<float>(backend.Random(30));
    b.vy = static_cast<float>(backend.Random(3) + 1) / 2.0f + 1.8f;
    b.turn = s.spin;
    b.lift = 0;
    // With mirroring on, all sprites set off to the right as the picture was drawn, so that each
    // later flip matches a change of direction. Without it about half start leftwards.
    if (s.mirror == 0 && backend.Random(1) == 1) {
      b.vx = -b.vx;
      b.turn = -b.turn;
    }
  }
  crowd.opacity = 0;
  crowd.loaded = true;
}

void DrawBouncingSprites(BouncingSprites& crowd, EffectContext& context) {
  if (!crowd.loaded) return;
  for (size_t i = 0; i < crowd.sprites.size(); ++i) moveSprite(crowd, i, context);
  fade(crowd, context);
}

bool BouncingSpritesReachedEnd(BouncingSprites&, EffectContext& context) {
  // Only the switch changes here; the fade in DrawBouncingSprites lowers the opacity and hides the
  // entry when it is done.
  context.switches.bouncingSpritesEnabled = -1;
  return true;
}

void RestartBouncingSprites(BouncingSprites& crowd, EffectContext& context) {
  context.switches.bouncingSpritesEnabled = 1;
  // Positions and speeds are kept, so the crowd goes on from where it was.
  crowd.opacity = 0;
}

}  // namespace brontavel
