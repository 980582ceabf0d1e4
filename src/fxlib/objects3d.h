// The records of the vector object and the 3D bobs, and the shared 3D texture and vector
// colour tables. Object numbers are those of the renderer; kNoObjectNumber marks an empty
// entry.
#pragma once

#include <array>
#include <cstdint>

#include "core/object_numbers.h"
#include "fxlib/motion.h"

namespace brontavel {

inline constexpr int kTextureTableSize = 101;
inline constexpr int kVectorColourTableSize = 101;
inline constexpr int kCornerScratchSize = 5;

struct Texture3DEntry {
  int sprite = kNoObjectNumber;    // loaded as a 3D texture
  int sprite3D = kNoObjectNumber;  // the textured quad made from it
};

struct VectorColourEntry {
  int sprite = kNoObjectNumber;  // 32 x 32, filled with the colour
  int sprite3D = kNoObjectNumber;
  int32_t red = 0, green = 0, blue = 0;
};

// Writes an animation record as a description line gives it; an amplitude of 0 leaves it off.
inline void SetAnimation(AnimRecord& anim, int32_t amplitude, float step, int32_t start,
                         int32_t waveMode) {
  anim.on = amplitude != 0 ? 1 : 0;
  anim.amplitude = amplitude;
  anim.step = step;
  anim.start = start;
  anim.waveMode = waveMode;
  anim.phase = static_cast<float>(start);
}

struct VectorPoint {
  float x = 0, y = 0, z = 0;
  float x2 = 0, y1 = 0, z1 = 0;
  int32_t sx = 0, sy = 0;
  float depth = 0;
  AnimRecord animZ, animY, animX;
};

struct VectorSurface {
  int32_t c1 = 0, c2 = 0, c3 = 0, c4 = 0;  // point indices in perimeter order
  int32_t colour = 0;
  int32_t alpha = 0;
  int32_t light = 0;
  int32_t size = 0;
};

struct CornerScratch {
  int32_t x = 0, y = 0;
  float depth = 0;
};

struct FaceRecord {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
  float depth = 0;  // sum of the four corners' depths
  int32_t colour = 0, alpha = 0, light = 0, size = 0;
};

struct BobRecord {
  int32_t index = 0;
  float x = 0, y = 0, z = 0;
  float x2 = 0, y1 = 0, z1 = 0;
  float depth = 0;
  int32_t image = 0;  // entry of the 3D texture table
  int32_t size = 0;
  int32_t transparency = 0;
  AnimRecord animZ, animY, animX;
};

// The dot object's cloud: dots 1..count, entries 0 and count + 1 stay 0. The eye sits at a
// fixed distance.
inline constexpr int kDotCount = 1000;
inline constexpr int kDotEyeDistance = 400;

struct DotCloud {
  int32_t count = 0;
  std::array<int32_t, kDotCount + 2> x{}, y{}, z{};
  float ax = 0, ay = 0, az = 0;  // degrees, never wrapped
};

// The motion of the 3D bob group; its bobs are the library's bob list.
struct BobGroupState {
  SpinState spin;
  CentreAxis x, y, z;
};

// The vector object beside its point, surface and face tables.
struct VectorObjectState {
  SpinState spin;
  CentreAxis x, y, z;
  int32_t outlineMode = 0;
  int32_t pointCount = 0;    // n: points 0..n are drawn
  int32_t surfaceCount = 0;  // m: faces 0..m are drawn
  // Shade sprites, made only when the object is shaded.
  Texture3DEntry whiteShade, darkShade;
};

}  // namespace brontavel
