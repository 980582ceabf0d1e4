// The magnifying lens: a disc that bounces about the playfield and shows, enlarged and
// optionally translucent, the 32 x 32 pixels under its centre that the earlier layers drew.
#pragma once

#include <cstdint>

#include "core/object_numbers.h"

namespace brontavel {

struct EffectContext;

// Payload fields of the lens slot.
struct LensSettings {
  int32_t size = 0;  // drawn width and height
  int32_t x = 0, y = 0;  // start of the top-left corner; 0 centres that axis
  int32_t opacity = 0;
  float xSpeed = 0, ySpeed = 0;  // pixels per frame
};

// The side of the square under the centre that the lens magnifies.
inline constexpr int kLensSource = 32;

struct Lens {
  LensSettings settings;
  bool loaded = false;
  int lens = kNoObjectNumber;    // this frame's grab, and its 3D sprite
  int cutOut = kNoObjectNumber;  // magenta square with a black disc, black its key
  float x = 0, y = 0;
  float xSpeed = 0, ySpeed = 0;
};

void LoadLens(Lens& lens, EffectContext& context);

// One frame at layer type 19: bounces, grabs, cuts the disc and draws it zoomed.
void DrawLens(Lens& lens, EffectContext& context);

}  // namespace brontavel
