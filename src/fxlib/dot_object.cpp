/*
 * Builds a cloud of dots from a named formula, or from random points for the star field, and plots
 * it turning in perspective on the back buffer. GenerateShape fills the cloud kept in FXLib and
 * has to run before DrawDotCloud has a shape to show. Each frame DrawDotCloud advances the cloud's
 * three angles, turns them into sines and cosines once, then passes each dot through ProjectDot
 * and, when colouring is on, DotGrey. The stored coordinates are never changed by drawing, so
 * rounding errors do not build up from frame to frame. StepDotSwing works apart from this, on its
 * own swing record.
 */
#include "fxlib/dot_object.h"

#include <algorithm>
#include <cmath>

#include "fxlib/fxlib.h"
#include "fxlib/numeric.h"
#include "platform/platform.h"
#include "platform/render.h"
#include "platform/trig.h"

namespace brontavel {
namespace {

// What a formula multiplies: the dot's random angle a, its turn angle theta (degrees), a
// constant 1, or the sine of a read as radians.
enum Factor { kCosA, kSinA, kCosTheta, kSinTheta, kOne, kSinARadians };

// (scale x first) x (10 x second), each product evaluated as written.
struct Product {
  float scale;
  Factor first, second;
};

// For the sphere, a acts as latitude and theta as longitude: a = 0 and theta = 90 give (0, 100,
// 0), while a = 90 gives the pole (0, 0, 100) whatever theta is.
struct Shape {
  const char* name;
  Product x, y;
  Factor z;  // 100 x factor
};

constexpr Shape kSphere = {"sphere", {10, kCosA, kCosTheta}, {10, kCosA, kSinTheta}, kSinA};

// With a scale of 10 a coordinate stays within -100..100; only the y of "twist", at scale 20,
// reaches 200.
constexpr Shape kShapes[] = {
    kSphere,
    {"cone", {10, kCosA, kCosTheta}, {10, kCosA, kSinTheta}, kSinTheta},
    {"twist", {10, kSinA, kCosA}, {20, kSinA, kSinA}, kSinA},
    {"cylinder", {10, kCosA, kCosA}, {10, kCosA, kSinA}, kSinTheta},
    {"hat", {10, kCosA, kCosA}, {10, kCosTheta, kSinA}, kSinTheta},
    {"bendplain", {10, kCosTheta, kCosTheta}, {10, kCosTheta, kSinA}, kSinTheta},
    {"curl", {10, kCosTheta, kCosTheta}, {10, kCosTheta, kSinTheta}, kSinTheta},
    {"torus2", {10, kCosA, kCosTheta}, {10, kCosTheta, kSinTheta}, kSinARadians},
    {"waveyplain", {10, kCosA, kCosTheta}, {10, kCosTheta, kSinA}, kSinA},
    {"torus", {10, kCosTheta, kOne}, {10, kCosA, kSinA}, kSinTheta},
    {"pillow", {10, kCosA, kCosTheta}, {10, kSinA, kSinTheta}, kSinA},
    {"plain1", {10, kCosA, kCosA}, {10, kSinA, kSinA}, kSinTheta},
    {"hmm", {10, kCosA, kCosA}, {10, kSinTheta, kSinA}, kSinTheta},
    {"cool", {10, kSinA, kCosA}, {10, kSinA, kSinTheta}, kSinTheta},
    {"yo", {10, kCosTheta, kCosTheta}, {10, kSinTheta, kSinA}, kSinTheta},
    {"plain", {10, kCosA, kCosTheta}, {10, kSinTheta, kSinA}, kCosA},
    {"bo-tie", {10, kCosA, kCosA}, {10, kCosTheta, kSinTheta}, kSinTheta},
};

constexpr const char* kStars = "3dstars";

const Shape& shapeNamed(const std::string& name) {
  for (const Shape& shape : kShapes)
    if (name == shape.name) return shape;
  return kSphere;
}

float factorValue(Factor factor, float a, float theta) {
  switch (factor) {
    case kCosA: return dcos(a);
    case kSinA: return dsin(a);
    case kCosTheta: return dcos(theta);
    case kSinTheta: return dsin(theta);
    case kOne: return 1.0f;
    // The whole degrees of a are taken as radians here, so neighbouring angles give unrelated
    // heights.
    case kSinARadians: return Sin(a);
  }
  return 0;
}

// Floats round after each product, so regrouping the factors could move a coordinate by one. With
// both cosines at 0.5 the result is 5 x 5 = 25.
int32_t productValue(const Product& p, float a, float theta) {
  return rnd((p.scale * factorValue(p.first, a, theta)) *
             (10.0f * factorValue(p.second, a, theta)));
}

// Plotting keeps to this area whatever the surface; the renderer leaves out what lies
// beyond the surface.
constexpr int32_t kRightClamp = 800, kBottomClamp = 600;

}  // namespace

std::vector<std::string_view> DotShapeNames() {
  std::vector<std::string_view> names;
  for (const Shape& shape : kShapes) names.emplace_back(shape.name);
  // The star field has no formula and so no row in the table; its name has to be added by hand.
  names.emplace_back(kStars);
  return names;
}

void GenerateShape(FXLib& fx, Backend& backend, const std::string& name) {
  DotCloud& cloud = fx.dotCloud;
  cloud.count = kDotCount;
  cloud.x.fill(0);
  cloud.y.fill(0);
  cloud.z.fill(0);
  const bool stars = name == kStars;
  // An unknown name gives the sphere. The star field's name does too, but its loop below never
  // uses the shape.
  const Shape& shape = shapeNamed(name);
  // Dots are numbered from 1; entry 0 stays zero and is never drawn.
  for (int k = 1; k <= cloud.count; ++k) {
    if (stars) {
      cloud.x[k] = backend.Random(1000) - 500;
      cloud.y[k] = backend.Random(1000) - 500;
      cloud.z[k] = backend.Random(1000) - 500;
      continue;
    }
    // Theta runs evenly once round the circle over the dots, ending at 360, while a is drawn at
    // random for each dot.
    const float theta = static_cast<float>(k * 360) / static_cast<float>(cloud.count);
    const float a = static_cast<float>(90 - backend.Random(180));
    cloud.x[k] = productValue(shape.x, a, theta);
    cloud.y[k] = productValue(shape.y, a, theta);
    cloud.z[k] = rnd(100.0f * factorValue(shape.z, a, theta));
  }
}

void StepDotSwing(DotSwing& swing, int32_t amplitudeX, int32_t amplitudeY, float stepX,
                  float stepY) {
  // A zero step leaves both the phase and the offset as they were, so the offset keeps whatever
  // value it had.
  if (stepX != 0) {
    swing.t1 = swing.t1 + stepX;
    // The phase restarts at exactly 0 and drops any excess: 358 with a step of 3 becomes 0, not 1.
    if (swing.t1 > 359) swing.t1 = 0;
    swing.xo = dsin(swing.t1) * static_cast<float>(amplitudeX) - 80;
  }
  if (stepY != 0) {
    swing.t2 = swing.t2 + stepY;
    if (swing.t2 > 359) swing.t2 = 0;
    swing.yo = dcos(swing.t2) * static_cast<float>(amplitudeY) - 60;
  }
}

DotTurn DotTurnOf(float ax, float ay, float az) {
  return {dcos(ax), dsin(ax), dcos(ay), dsin(ay), dcos(az), dsin(az)};
}

DotPosition ProjectDot(const DotTurn& t, int32_t x, int32_t y, int32_t z, int32_t xOffset,
                       int32_t yOffset) {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y), fz = static_cast<float>(z);
  // Turns about x, then y, then z, rounding to whole units after each turn; another order would
  // give a different picture.
  const int32_t y1 = rnd(fy * t.cosX - fz * t.sinX);
  const int32_t z1 = rnd(fy * t.sinX + fz * t.cosX);
  const int32_t x2 = rnd(fx * t.cosY - static_cast<float>(z1) * t.sinY);
  const int32_t z2 = rnd(fx * t.sinY + static_cast<float>(z1) * t.cosY);
  const int32_t x3 = rnd(static_cast<float>(x2) * t.cosZ - static_cast<float>(y1) * t.sinZ);
  const int32_t y3 = rnd(static_cast<float>(x2) * t.sinZ + static_cast<float>(y1) * t.cosZ);
  const int64_t divisor = int64_t{kDotEyeDistance} - z2;
  // A dot at the eye has no finite position: it lands on the lower clamps.
  if (divisor == 0) return {0, 0, z2};
  const float d = static_cast<float>(divisor);
  // At a divisor of 512 one unit is one pixel, so x3 = 100 lands at 500 and y3 = 100 at 200 before
  // the offsets, y pointing up. The offsets are added in 64 bits so the sum cannot wrap before it
  // is clamped.
  const int64_t sx = int64_t{trunc(static_cast<float>(x3) * 512.0f / d)} + 400 + xOffset;
  const int64_t sy = int64_t{trunc(300.0f - static_cast<float>(y3) * 512.0f / d)} + yOffset;
  return {static_cast<int32_t>(std::clamp<int64_t>(sx, 0, kRightClamp)),
          static_cast<int32_t>(std::clamp<int64_t>(sy, 0, kBottomClamp)), z2};
}

int32_t DotGrey(int32_t z2, int32_t previous) {
  // Later true tests win, so a depth on a shared bound takes the lower band's grey.
  struct Band {
    int32_t low, high, grey;
  };
  constexpr Band kBands[] = {{75, 100, 250},  {50, 75, 225},   {25, 50, 200},   {0, 25, 175},
                             {-25, 0, 150},   {-50, -25, 125}, {-75, -50, 100}, {-100, -75, 50}};
  int32_t grey = previous;
  // A depth of 25 matches two bands and ends as 175. Beyond -100..100 no band matches and the
  // previous grey stays.
  for (const Band& band : kBands)
    if (z2 >= band.low && z2 <= band.high) grey = band.grey;
  return grey;
}

void DrawDotCloud(FXLib& fx, Renderer& renderer, int32_t xOffset, int32_t yOffset, float spinX,
                  float spinY, float spinZ, int32_t colourMode) {
  DotCloud& cloud = fx.dotCloud;
  // The angles move on even when the surface cannot be drawn to, so the turning keeps pace with
  // the frames.
  cloud.ax = cloud.ax + spinX;
  cloud.ay = cloud.ay + spinY;
  cloud.az = cloud.az + spinZ;
  if (!renderer.beginDrawing(kBackBuffer)) return;
  const DotTurn turn = DotTurnOf(cloud.ax, cloud.ay, cloud.az);
  int32_t grey = 0;
  for (int k = 1; k <= cloud.count; ++k) {
    const DotPosition dot = ProjectDot(turn, cloud.x[k], cloud.y[k], cloud.z[k], xOffset, yOffset);
    uint32_t colour = 0xFFFFFF;
    if (colourMode != 0) {
      // The grey carries over from dot to dot, so a dot outside the bands takes that of the dot
      // before it, or black if none has matched yet.
      grey = DotGrey(dot.z2, grey);
      colour = static_cast<uint32_t>(grey) * 0x010101u;
    }
    renderer.plot(dot.x, dot.y, colour);
  }
  renderer.endDrawing();
}

}  // namespace brontavel
