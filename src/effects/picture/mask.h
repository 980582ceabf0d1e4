// The mask: a full-screen overlay picture whose transparent colour lets the layers below show
// through (a frame or a window shape); in a window of the configured size, a snapshot of the
// desktop behind the window instead.
#pragma once

#include <cstddef>

#include "core/object_numbers.h"

namespace brontavel {

struct EffectContext;

struct Mask {
  int sprite = kNoObjectNumber;  // and, for a picture, its 3D sprite zoomed to W x H
  bool desktopSnapshot = false;  // shown opaque and unzoomed
};

// Nothing is made for a slot whose first word is 0, nor when the desktop cannot be seen.
void LoadMask(Mask& mask, EffectContext& context);

// One frame at layer type 14, at (0, 0).
void DrawMask(Mask& mask, EffectContext& context);

}  // namespace brontavel
