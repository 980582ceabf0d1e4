// The background picture: one picture placed centred, stretched to the screen or stretched
// between the borders, optionally scrolling on either axis, steadily or back and forth, with
// up to three neighbouring copies (optionally mirrored) so the moving picture tiles the screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/object_numbers.h"

namespace brontavel {

struct EffectContext;

// Payload fields of the background slot; the speeds are read only for a moving axis.
struct BackgroundSettings {
  int32_t xSpeed = 0;
  int32_t xMode = 0;  // 0 still, 1 steady, 2 reversed, 3 back and forth, 4 the other way
  int32_t ySpeed = 0;
  int32_t yMode = 0;
  int32_t mirror = 0;     // non-zero: the neighbours are mirrored towards the main tile
  int32_t placement = 0;  // 1 W x H at (0, 0), 2 W x (H - 2B) at (0, B), else natural, centred
};

enum BackgroundTile { kMainTile, kHorizontalTile, kVerticalTile, kDiagonalTile, kTileCount };

struct Background {
  BackgroundSettings settings;
  // 3D sprites (each over the sprite of the same number); kNoObjectNumber for none.
  std::array<int, kTileCount> tiles{kNoObjectNumber, kNoObjectNumber, kNoObjectNumber,
                                    kNoObjectNumber};
  int32_t x = 0, y = 0;  // the main tile; the neighbours are placed from it
  int32_t tileWidth = 0, tileHeight = 0;  // the step to a neighbour: W x H whatever the size
  int32_t xSpeed = 0, ySpeed = 0;  // sign-adjusted for the reversed modes
  int32_t xAngle = 0, yAngle = 0;  // degrees, for the back-and-forth modes
};

void LoadBackground(Background& background, EffectContext& context);

// One frame at layer type 1: moves the main tile, then draws it and its neighbours.
void DrawBackground(Background& background, EffectContext& context);

}  // namespace brontavel
