// The mirrored picture band: a picture stretched to a full-width band. Still, it is simply
// shown; moving, the picture scrolls or swings inside the band's upper half while the lower
// half shows the upper half upside down, like a picture reflected in its own middle line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/object_numbers.h"

namespace brontavel {

class Backend;
struct EffectContext;

// Payload fields of the band slot.
struct PictureBandSettings {
  int32_t mode = 0;  // 0 still, 1 down, 2 up, 3 sine swing, 4 cosine swing, 5 1..4 at random
  int32_t y = 0;     // top of the band; negative centres it
  int32_t height = 0;
  float speed = 0;
};

struct PictureBand {
  PictureBandSettings settings;
  bool loaded = false;
  int band = kNoObjectNumber;  // W x height
  int half = kNoObjectNumber;  // W x height / 2, moving modes only
  int32_t mode = 0;  // the mode now; a random band changes it
  int32_t y = 0;
  float p = 0;
  bool randomMode = false;
};

// Where the band is drawn into the half sprite this frame.
struct PictureBandOffsets {
  float first = 0, second = 0;
};

void LoadPictureBand(PictureBand& band, EffectContext& context);

// The moving modes' step: a random band may pick a new mode while p is 0, then p moves and
// gives the two offsets (both 0 for a mode outside 1..4).
PictureBandOffsets MovePictureBand(PictureBand& band, Backend& backend);

// One frame at layer type 20.
void DrawPictureBand(PictureBand& band, EffectContext& context);

}  // namespace brontavel
