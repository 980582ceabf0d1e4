// The reflection: each frame a band of what the layers before it drew is copied, turned
// upside down and laid, stretched and translucent, over another band of the screen,
// optionally over a solid tint, like a water surface.
#pragma once

#include <cstdint>

#include "core/object_numbers.h"

namespace brontavel {

struct EffectContext;

// The reflection's sub-block of the copper slot, and after the load its layout.
struct ReflectionSettings {
  int32_t autoLayout = 0;  // non-zero: laid out from the border height
  int32_t sourceTop = 0;
  int32_t sourceHeight = 0;
  int32_t reflectionHeight = 0;  // in the slot a percentage of the source height (manual layout)
  int32_t opacity = 0;
  int32_t targetTop = 0;
  uint32_t tintColour = 0;  // slot encoding; 0 = no tint
};

struct Reflection {
  ReflectionSettings settings;
  bool loaded = false;
  int source = kNoObjectNumber;  // the copied band, and its 3D sprite
  int tint = kNoObjectNumber;    // the tint band, and its 3D sprite
};

// The layout of the slot's fields on a screen of height H with border B: auto layout
// reflects the top of the playfield into the rest of it; manual layout squashes the
// copied band to its percentage.
ReflectionSettings ReflectionLayout(ReflectionSettings slotFields, int32_t H, int32_t B);

// Makes its sprites inside a 3D pass of its own, which tells the textured object to make
// no depth buffer.
void LoadReflection(Reflection& reflection, EffectContext& context);

// One frame at layer type 17, inside the frame's 3D pass.
void DrawReflection(Reflection& reflection, EffectContext& context);

}  // namespace brontavel
