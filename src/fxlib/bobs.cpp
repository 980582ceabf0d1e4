#include "fxlib/bobs.h"

#include <algorithm>
#include <string>

#include "fxlib/description.h"
#include "fxlib/fxlib.h"
#include "fxlib/numeric.h"
#include "platform/render.h"

namespace brontavel {
namespace {

constexpr int32_t kHalfWaveStart = 320;
constexpr int kLastBobImage = 99;

// The start is held to 0..720, and to 320 from the side each half wave leaves.
void writeAnimation(AnimRecord& anim, const std::string& value) {
  const int32_t waveMode = DescriptionInteger(DescriptionField(value, 5));
  int32_t start = std::clamp(DescriptionInteger(DescriptionField(value, 4)), 0, 720);
  if (waveMode == kNegativeHalfWave && start < kHalfWaveStart) start = kHalfWaveStart;
  if (waveMode == kPositiveHalfWave && start > kHalfWaveStart) start = kHalfWaveStart;
  SetAnimation(anim, DescriptionInteger(DescriptionField(value, 2)),
               static_cast<float>(DescriptionInteger(DescriptionField(value, 3))), start,
               waveMode);
}

// An index past the list names the last bob; a negative one, or a line before any bob,
// names none.
BobRecord* namedBob(FXLib& fx, const std::string& value) {
  const int32_t index = DescriptionInteger(DescriptionField(value, 1));
  if (index < 0 || fx.bobs.empty()) return nullptr;
  return &fx.bobs[std::min<size_t>(static_cast<size_t>(index), fx.bobs.size() - 1)];
}

void readBob(FXLib& fx, const std::string& value) {
  BobRecord bob;
  bob.index = static_cast<int32_t>(fx.bobs.size());
  bob.x = static_cast<float>(DescriptionInteger(DescriptionField(value, 1)));
  bob.y = static_cast<float>(DescriptionInteger(DescriptionField(value, 2)));
  bob.z = static_cast<float>(DescriptionInteger(DescriptionField(value, 3)));
  bob.image = DescriptionInteger(DescriptionField(value, 4));
  bob.size = DescriptionInteger(DescriptionField(value, 5));
  bob.transparency = DescriptionInteger(DescriptionField(value, 6));
  fx.bobs.push_back(bob);
}

}  // namespace

void LoadBobDescription(FXLib& fx, const uint8_t* begin, const uint8_t* end) {
  fx.bobs.clear();
  for (const std::string& line : ReadDescriptionText(begin, end)) {
    // DATA values run to the end of the line.
    if (LineHasUpperKey(line, "DATA", 4)) readBob(fx, line.substr(4));
    const std::string value = DescriptionValue(line, 6);
    const AnimationAxis axis = AnimationLineAxis(line);
    if (axis == AnimationAxis::None) continue;
    if (BobRecord* bob = namedBob(fx, value)) writeAnimation(AnimationRecord(*bob, axis), value);
  }
}

BobCentreOffsets StepBobCentre(BobGroupState& object) {
  BobCentreOffsets offsets;
  offsets.dx = rnd(UpdateSwing(object.x));
  offsets.dy = rnd(UpdateSwing(object.y));
  // A swinging group swings in depth around 200, not around its base.
  offsets.dz = rnd(UpdateSwing(object.z) + 200.0f);
  if (object.x.step == 0) offsets.dx = rnd(object.x.base);
  if (object.y.step == 0) offsets.dy = rnd(object.y.base);
  if (object.z.step == 0) offsets.dz = rnd(object.z.base);
  return offsets;
}

int32_t BobDrawnSize(float z, int32_t baseSize) {
  const int32_t scale = std::clamp(255 - divideTowardZero(rnd(z + 1000.0f), 8), 0, 255);
  return rnd(scale * (baseSize / 145.0));
}

void DrawBobs(FXLib& fx, Renderer& renderer) {
  BobGroupState& object = fx.bobGroup;
  UpdateSpin(object.spin);
  const BobCentreOffsets centre = StepBobCentre(object);
  // On the depths of the frame before: the order lags the motion by one frame.
  DepthSort(fx.bobs, &BobRecord::depth);
  for (BobRecord& bob : fx.bobs) {
    const float oz = UpdateAnimation(bob.animZ);
    const float oy = UpdateAnimation(bob.animY);
    const float ox = UpdateAnimation(bob.animX);
    const RotatedPoint r = RotatePoint(object.spin, bob.x, bob.y, bob.z, ox, oy, oz);
    bob.x2 = r.x2;
    bob.y1 = r.y1;
    bob.z1 = r.z1;
    const float z = r.z2 + static_cast<float>(centre.dz);
    const float x = r.x3 + static_cast<float>(centre.dx);
    const float y = r.y3 + static_cast<float>(centre.dy);
    const int32_t side = BobDrawnSize(z, bob.size);
    // The centre offsets count once before the projection and once after it.
    const ProjectedPoint p = ProjectPoint(x, y, z, fx.displayWidth, fx.displayHeight,
                                          static_cast<float>(centre.dx),
                                          static_cast<float>(centre.dy));
    bob.depth = z;
    if (side <= 1 || bob.image < 0 || bob.image > kLastBobImage) continue;
    const int sprite = fx.textures[bob.image].sprite3D;
    if (sprite == kNoObjectNumber) continue;
    const int half = side / 2;
    renderer.zoomSprite3D(sprite, side, side);
    // Transparencies outside 0..255 count as the nearest end.
    const int opacity = 255 - std::clamp(bob.transparency, 0, 255);
    renderer.showSprite3D(sprite, saturateToInt32(static_cast<double>(p.x) - half),
                          saturateToInt32(static_cast<double>(p.y) - half), opacity);
  }
}

void FreeBobs(FXLib& fx) { fx.bobs.clear(); }

}  // namespace brontavel
