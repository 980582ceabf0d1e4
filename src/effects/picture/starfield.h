// The starfield layer: its settings from the star slot, its load, its draw each frame. The
// stars themselves are the effects library's.
#pragma once

#include <cstdint>

#include "core/slots.h"
#include "effects/effect_context.h"

namespace brontavel {

// Payload fields of the star slot.
struct StarfieldSettings {
  int32_t starCount = 0;
  int32_t layers = 0;  // 2D: speed layers; 3D: speed factor, 10 depth units each
  int32_t mode = 0;    // 0 2D fixed direction, 1 2D turning, 2 and above 3D
  float speed = 0;     // mode 1: direction step; 3D: rotation step in hundredths of a radian
  int32_t rotateX = 0, rotateY = 0, rotateZ = 0;
  int32_t usePicture = 0;
};

inline constexpr int kStarfieldTexture = 99;

struct Starfield {
  StarfieldSettings settings;
  bool loaded = false;
  float direction = 0;  // mode 1, library angle units, never wrapped
};

// At start-up, whether or not the starfield is on.
void ReadStarfieldSettings(Starfield& starfield, EffectContext& context);

// Builds the stars (and the picture or texture) for the settings read before.
void LoadStarfield(Starfield& starfield, EffectContext& context);

// One frame at layer type 3; draws nothing before LoadStarfield.
void DrawStarfield(Starfield& starfield, EffectContext& context);

}  // namespace brontavel
