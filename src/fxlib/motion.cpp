#include "fxlib/motion.h"

#include "fxlib/numeric.h"

namespace brontavel {

void AdvanceTurningAngle(float& angle, float step) {
  angle = angle + step;
  if (angle >= kTwoPi) angle = 0;
}

void UpdateSpin(SpinState& spin) {
  AdvanceTurningAngle(spin.angleA, spin.stepA);
  AdvanceTurningAngle(spin.angleB, spin.stepB);
  AdvanceTurningAngle(spin.angleC, spin.stepC);
}

float UpdateSwing(CentreAxis& axis) {
  const float offset = wave(axis.phase) * axis.amplitude;
  axis.phase = axis.phase + axis.step;
  return offset;
}

float UpdateAnimation(AnimRecord& anim) {
  if (anim.on != 1) return 0;
  const float offset = wave(anim.phase) * static_cast<float>(anim.amplitude);
  anim.phase = anim.phase + anim.step;
  switch (anim.waveMode) {
    case kFullWave:
      if (anim.phase > 720) anim.phase = anim.phase - 720;
      break;
    case kPositiveHalfWave:
      if (anim.phase > 360) anim.phase = anim.phase - 360;
      break;
    case kNegativeHalfWave:
      if (anim.phase > 720) anim.phase = anim.phase - 360;
      break;
    default:
      break;
  }
  return offset;
}

RotatedPoint RotatePoint(const SpinState& spin, float x, float y, float z, float ox, float oy,
                         float oz) {
  const float cosA = std::cos(spin.angleA), sinA = std::sin(spin.angleA);
  const float cosB = std::cos(spin.angleB), sinB = std::sin(spin.angleB);
  const float cosC = std::cos(spin.angleC), sinC = std::sin(spin.angleC);
  RotatedPoint r;
  r.y1 = cosA * (y + oy) - sinA * (z + oz);
  r.z1 = sinA * (y + oy) + cosA * (z + oz);
  r.x2 = cosB * (x + ox) + sinB * r.z1;
  r.z2 = -sinB * (x + ox) + cosB * r.z1;
  r.x3 = cosC * r.x2 - sinC * r.y1;
  r.y3 = sinC * r.x2 + cosC * r.y1;
  return r;
}

ProjectedPoint ProjectPoint(float x, float y, float z, int32_t displayWidth,
                            int32_t displayHeight, float centreX, float centreY) {
  ProjectedPoint p;
  p.depth = std::max(0, rnd(z + kEyeDistance));
  const float divisor = static_cast<float>(std::max(1, p.depth));
  p.x = rnd(x * kProjectionScale / divisor + displayWidth / 2.0 + centreX);
  p.y = rnd(y * kProjectionScale / divisor + displayHeight / 2.0 + centreY);
  return p;
}

}  // namespace brontavel
