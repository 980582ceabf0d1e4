// The bouncing sprites: a crowd of copies of one small picture (or animation strip) that hop
// about the playfield, fall, bounce off floor, ceiling and screen edges, spring up from pixels
// of a floor colour and turn back at pixels of a wall colour that earlier layers drew, may spin
// and face their way, and fade in and out as a crowd.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/object_numbers.h"

namespace brontavel {

struct EffectContext;

// Payload fields of the bouncing sprites' slot.
struct BouncingSpritesSettings {
  int32_t count = 0;
  int32_t size = 0;     // percent of the picture (or frame); negative: 25..100 at random each
  int32_t opacity = 0;  // percent
  int32_t spin = 0;     // degrees per frame
  int32_t floorLift = 0;     // pixels between the bottom border and the floor
  int32_t wallColour = -1;   // slot encoding; below 0 off
  int32_t floorColour = -1;  // slot encoding; below 0 off
  int32_t mirror = 0;        // non-zero: sprites face their way
  int32_t frames = 0;        // animation frames side by side; 0 a single picture
  int32_t frameDelay = 0;    // frames between two animation steps
};

// More sprites than there are object numbers could never all be drawn apart.
inline constexpr int32_t kMaxBouncingSprites = kLastObjectNumber - kFirstObjectNumber + 1;

struct BouncingSprite {
  int sprite = kNoObjectNumber;  // the 3D sprite drawn now
  float lift = 0;  // extra vertical speed from the last spring; 0 = no gravity
  int32_t w = 0, h = 0;
  float x = 0, y = 0;
  float vx = 0, vy = 0;
  int32_t turn = 0;  // this frame's spin, +- the spin field
  int32_t xLimit = 0, floor = 0;
  int32_t delayCounter = 0, frame = 0;
};

struct BouncingSprites {
  BouncingSpritesSettings settings;
  bool loaded = false;
  int picture = kNoObjectNumber;  // also the shared 3D sprite
  int32_t frames = 0;             // animation frames in use (0: none)
  // With frames, every sprite's own copy of every frame: frameCopies[frame * count + index].
  std::vector<int> frameCopies;
  std::vector<BouncingSprite> sprites;
  int32_t largestOpacity = 0;
  int32_t opacity = 0;
  int32_t floorHeight = 0;  // T: border plus floor lift
  int32_t areaWidth = 0, areaHeight = 0;  // LW x LH
};

void LoadBouncingSprites(BouncingSprites& sprites, EffectContext& context);

// One frame at layer type 7: every sprite in index order, then the crowd's fade. The show
// state is switches.bouncingSpritesEnabled: above 0 fading in, below 0 fading out until the
// crowd is gone and its entry switched off.
void DrawBouncingSprites(BouncingSprites& sprites, EffectContext& context);

// The schedule's end of their entry: the crowd fades out instead of vanishing, so the entry
// stays visible (true) until the fade switches it off.
bool BouncingSpritesReachedEnd(BouncingSprites& sprites, EffectContext& context);

// The schedule starting over: the crowd fades in again from nothing.
void RestartBouncingSprites(BouncingSprites& sprites, EffectContext& context);

}  // namespace brontavel
