// The motion model the vector object and the 3D bobs share: spin, centre swing, per-point
// animations, rotation, perspective projection and the back-to-front order.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/trig.h"

namespace brontavel {

// Angles A, B, C about the X, Y and Z axes, radians; steps in radians per frame.
struct SpinState {
  float angleA = 0, angleB = 0, angleC = 0;
  float stepA = 0, stepB = 0, stepC = 0;
};

// One axis of an object's centre. Amplitude 0 means the axis does not swing.
struct CentreAxis {
  float base = 0;
  float amplitude = 0;
  float step = 0;   // library angle units per frame
  float phase = 0;  // library angle units, never reduced
};

enum WaveMode : int32_t { kFullWave = 0, kPositiveHalfWave = 1, kNegativeHalfWave = 2 };

// `AnimX`, `AnimY`, `AnimZ`: the wobble of one point along one axis.
struct AnimRecord {
  int32_t on = 0;  // only 1 runs
  int32_t amplitude = 0;
  float step = 0;
  int32_t start = 0;
  int32_t waveMode = kFullWave;
  float phase = 0;
};

struct RotatedPoint {
  float x2, y1, z1;  // the intermediates the point records keep
  float x3, y3, z2;  // the result; larger z2 is farther away
};

struct ProjectedPoint {
  int32_t depth;  // D: rnd(z + 485), 0 when that is negative
  int32_t x, y;
};

inline constexpr float kEyeDistance = 485.0f;
inline constexpr float kProjectionScale = 256.0f;

// Adds the step; a full turn or more starts again at exactly 0 (not reduced by a turn), and
// negative angles run on unwrapped.
void AdvanceTurningAngle(float& angle, float step);

void UpdateSpin(SpinState& spin);

// This frame's offset of a swinging axis; advances its phase.
float UpdateSwing(CentreAxis& axis);

// This frame's offset of the record (0 unless on is 1); advances and wraps its phase.
float UpdateAnimation(AnimRecord& anim);

// The cosines and sines of the angles about X, Y and Z, taken once for many points.
struct AxisTurns {
  float cosA, sinA, cosB, sinB, cosC, sinC;
};

inline AxisTurns TurnsOf(float angleA, float angleB, float angleC) {
  return {Cos(angleA), Sin(angleA), Cos(angleB),
          Sin(angleB), Cos(angleC), Sin(angleC)};
}

// Rotates (x, y, z) about X, then Y, then Z: the one rotation the point objects and the
// star cloud share. Inline: the star cloud turns thousands of points a frame.
inline RotatedPoint RotateXYZ(const AxisTurns& t, float x, float y, float z) {
  RotatedPoint r;
  r.y1 = t.cosA * y - t.sinA * z;
  r.z1 = t.sinA * y + t.cosA * z;
  r.x2 = t.cosB * x + t.sinB * r.z1;
  r.z2 = -t.sinB * x + t.cosB * r.z1;
  r.x3 = t.cosC * r.x2 - t.sinC * r.y1;
  r.y3 = t.sinC * r.x2 + t.cosC * r.y1;
  return r;
}

// Rotates (x + ox, y + oy, z + oz) about X by A, then Y by B, then Z by C.
RotatedPoint RotatePoint(const SpinState& spin, float x, float y, float z, float ox, float oy,
                         float oz);

// A point at or behind the eye (D = 0) is projected as if D were 1: far outside the screen,
// where drawing clips it, instead of a division by zero.
ProjectedPoint ProjectPoint(float x, float y, float z, int32_t displayWidth,
                            int32_t displayHeight, float centreX, float centreY);

// Farthest first. Equal keys may come in any order; NaN keys count as nearest so the order
// stays well defined.
template <typename Record>
void DepthSort(std::vector<Record>& list, float Record::*key) {
  auto sortKey = [key](const Record& r) {
    const float k = r.*key;
    return std::isnan(k) ? -INFINITY : k;
  };
  std::sort(list.begin(), list.end(),
            [&](const Record& a, const Record& b) { return sortKey(a) > sortKey(b); });
}

}  // namespace brontavel
