// The effects library's numeric conventions: rounding, integer division and the three
// angle units (radians, degrees, and the library unit of 720 per turn).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/trig.h"

namespace brontavel {

inline constexpr float kPi = 3.14159274f;
inline constexpr float kTwoPi = 6.2831855f;
inline constexpr float kDegreesToRadians = 0.0174532924f;

// Whole numbers that do not fit 32 bits saturate and NaN gives 0, so outside values never
// reach an undefined conversion.
inline int32_t saturateToInt32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// A sum or product of slot integers, worked out in 64 bits, back in 32 bits: saturated.
constexpr int32_t clampToInt32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// Nearest whole number, halves to the even neighbour (the default rounding mode). The SSE2
// conversion rounds in that same mode without the library call's save and restore of the
// floating-point state; values it cannot hold saturate first, as saturateToInt32 does.
inline int32_t rnd(double v) {
#if defined(__SSE2__)
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return _mm_cvtsd_si32(_mm_set_sd(v));
#else
  return saturateToInt32(std::nearbyint(v));
#endif
}

// Drops the fraction, towards zero.
inline int32_t trunc(double v) { return saturateToInt32(std::trunc(v)); }

// Integer division truncating towards zero. A zero divisor gives 0 and the one quotient
// that overflows saturates: neither may fault.
inline int32_t divideTowardZero(int32_t a, int32_t b) {
  if (b == 0) return 0;
  if (a == std::numeric_limits<int32_t>::min() && b == -1) return std::numeric_limits<int32_t>::max();
  return a / b;
}

inline float dsin(float degrees) { return Sin(degrees * kDegreesToRadians); }
inline float dcos(float degrees) { return Cos(degrees * kDegreesToRadians); }

// Sine and cosine of a phase in library angle units.
inline float wave(float phase) { return Sin(phase * kPi / 360.0f); }
inline float waveCos(float phase) { return Cos(phase * kPi / 360.0f); }

}  // namespace brontavel
