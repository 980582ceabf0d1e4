/*
 * Moves angles and phases on by one frame's step and turns points into screen positions. An update
 * call counts as one frame, so a second call in the same frame doubles the speed, and RotatePoint
 * uses the angles as UpdateSpin last left them.
 */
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
  // Taken before the phase moves, so the first frame shows the starting phase.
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
      // Goes back half a turn, not a whole one: 718 + 4 gives 722, then 362, which stays in the
      // sine's negative half.
      if (anim.phase > 720) anim.phase = anim.phase - 360;
      break;
    default:
      break;
  }
  return offset;
}

RotatedPoint RotatePoint(const SpinState& spin, float x, float y, float z, float ox, float oy,
                         float oz) {
  return RotateXYZ(TurnsOf(spin.angleA, spin.angleB, spin.angleC), x + ox, y + oy, z + oz);
}

ProjectedPoint ProjectPoint(float x, float y, float z, int32_t displayWidth,
                            int32_t displayHeight, float centreX, float centreY) {
  ProjectedPoint p;
  p.depth = std::max(0, rnd(z + kEyeDistance));
  const float divisor = static_cast<float>(std::max(1, p.depth));
  // With x = 100, depth 512, a display 640 wide and centreX 0: 50 + 320 = 370.
  p.x = rnd(x * kProjectionScale / divisor + displayWidth / 2.0 + centreX);
  p.y = rnd(y * kProjectionScale / divisor + displayHeight / 2.0 + centreY);
  return p;
}

}  // namespace brontavel
