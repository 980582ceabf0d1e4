/*
 * Creates, moves and draws two separate star sets kept in FXLib: a flat field that wraps inside a
 * rectangle and a cube of points that is turned and projected. Motion is part of drawing, so one
 * draw call is one frame of movement. The flat field moves and draws star by star, while the cloud
 * first moves as a whole into a buffer of projections and then draws from it. Creation resets
 * layer greys, angles and turning steps, so callers set their own colours and steps after it.
 */
#include "fxlib/stars.h"

#include <algorithm>
#include <cmath>

#include "fxlib/fxlib.h"
#include "fxlib/motion.h"
#include "fxlib/numeric.h"
#include "platform/fields.h"
#include "platform/platform.h"
#include "platform/render.h"

namespace brontavel {

namespace {

// A star's flight by a frame, before it is turned and projected.
void FlyStar3D(Star3D& star, const Stars3D& s) {
  // A star that leaves the cube restarts exactly on the near side, its overshoot dropped: at speed
  // 5, x = -4998 becomes -5003 and then 5000. The AVX2 form does the same and has to stay in step.
  star.x -= s.speed;
  if (star.x < -kStarCubeHalfSide) star.x = kStarCubeHalfSide;
}

// Turns the cloud by a frame and hands every visible star's projection to `draw`, in the
// stars' order. All stars move first, so the moves go eight at a time where they can.
template <typename Draw>
void moveStars3D(Stars3D& s, Draw draw) {
  AdvanceTurningAngle(s.angleX, s.stepX);
  AdvanceTurningAngle(s.angleY, s.stepY);
  AdvanceTurningAngle(s.angleZ, s.stepZ);
  // MoveStars3D writes one projection per star through the bare pointer, so the buffer must have
  // its full size first.
  s.projected.resize(s.stars.size());
  MoveStars3D(s, TurnsOf(s.angleX, s.angleY, s.angleZ), s.projected.data(), BestSimd());
  for (const ProjectedStar& p : s.projected)
    if (p.visible) draw(p);
}

}  // namespace

uint32_t StarGrey(int32_t level) {
  // The same byte goes into all three channels: level 100 is 0x64 and gives 0x646464.
  const uint32_t g = static_cast<uint32_t>(std::clamp(level, 0, 255));
  return g | (g << 8) | (g << 16);
}

StarArea Stars2DArea(int32_t width, int32_t height, int32_t border, bool picture) {
  // With height 480, border 40 leaves 400, while border 0 gives 480, which exceeds 476 and is cut
  // to 476.
  int32_t areaHeight = height - 2 * border;
  // Without borders the stars keep clear of the screen's top and bottom edges.
  if (areaHeight > height - 4) areaHeight -= 4;
  if (picture) return {0, border + 8, width, areaHeight - 16};
  return {0, border, width, areaHeight};
}

void SetStars2DLayerGreys(FXLib& fx, int32_t layers) {
  // Layers past 10 have no colour, so the climb stops there.
  int32_t level = 0;
  for (int32_t layer = 1; layer <= std::min(layers, kMaxStarLayers); ++layer) {
    // Division drops the remainder: 4 layers climb by 63 to 252, and 20 layers by 12, reaching 120
    // at layer 10. A count of 0 or less never enters the loop, so there is no division by zero.
    level += divideTowardZero(255, layers);
    SetStars2DLayerColour(fx, layer, StarGrey(level));
  }
}

void CreateStars2D(FXLib& fx, Backend& backend, int32_t count, int32_t layers, float baseSpeed,
                   int32_t areaX, int32_t areaY, int32_t areaWidth, int32_t areaHeight) {
  Stars2D& s = fx.stars2D;
  s.areaX = areaX;
  s.areaY = areaY;
  s.areaWidth = areaWidth;
  s.areaHeight = areaHeight;
  s.baseSpeed = baseSpeed;
  QueryDisplaySize(fx, backend);
  // At least one layer, because the count divides 240 below; at most 10, because it indexes
  // layerColours.
  s.layers = std::clamp(layers, 1, kMaxStarLayers);

  s.stars.clear();
  s.stars.reserve(static_cast<size_t>(std::clamp(count, 0, kMaxStars)));
  for (int32_t i = 0; i < std::min(count, kMaxStars); ++i) {
    Star2D star;
    star.x = static_cast<float>(backend.Random(areaWidth));
    star.y = static_cast<float>(backend.Random(areaHeight));
    const int layer = backend.Random(s.layers);
    // Layer 0 is replaced by the base speed itself, which MoveStar2D multiplies by the base speed
    // again: at 0.5 such a star moves 0.25 pixels a frame, one on layer 3 moves 1.5.
    star.layer = layer == 0 ? baseSpeed : static_cast<float>(layer);
    s.stars.push_back(star);
  }

  // With 3 layers the step is 80 and the greys are 95, 175 and 255. Entry 0 is left alone.
  const int32_t step = 240 / s.layers;
  for (int32_t layer = 1; layer <= s.layers; ++layer)
    s.layerColours[layer] = StarGrey(layer * step + 15);

  // Slow stars first, so the fast ones pass over them.
  std::stable_sort(s.stars.begin(), s.stars.end(),
                   [](const Star2D& a, const Star2D& b) { return a.layer < b.layer; });
}

bool SetStars2DPicture(FXLib& fx, Renderer& renderer, ObjectNumberAllocator& numbers, int index,
                       const uint8_t* data, size_t size) {
  if (index < 0 || index >= kStarPictureTableSize) return false;
  StarPicture& picture = fx.stars2D.pictures[index];
  // The old picture goes before the new one is decoded, so a failed load leaves the entry empty
  // rather than unchanged. An index out of range touches nothing.
  if (picture.sprite != kNoObjectNumber) renderer.freeSprite(picture.sprite);
  picture = StarPicture{};
  const int sprite = NextFreeObjectNumber(numbers, renderer);
  if (sprite == kNoObjectNumber || !data || !renderer.createSpriteFromPicture(sprite, data, size))
    return false;
  picture.sprite = sprite;
  picture.frameHeight = renderer.spriteHeight(sprite);
  // A 128 x 16 strip holds 8 frames. The lower bound of 1 keeps a zero height from dividing.
  picture.frameCount = renderer.spriteWidth(sprite) / std::max(1, picture.frameHeight);
  return true;
}

void SetStars2DLayerColour(FXLib& fx, int layer, uint32_t colour) {
  if (layer >= 1 && layer <= kMaxStarLayers) fx.stars2D.layerColours[layer] = colour;
}

void SetStars2DDirection(FXLib& fx, float angle) { fx.stars2D.direction = angle; }

void MoveStar2D(Star2D& star, const Stars2D& s, float stepX, float stepY, Backend& backend) {
  const float speed = star.layer * s.baseSpeed;
  star.x += stepX * speed;
  star.y += stepY * speed;
  const float left = static_cast<float>(s.areaX), top = static_cast<float>(s.areaY);
  const float width = static_cast<float>(s.areaWidth), height = static_cast<float>(s.areaHeight);
  // Each test sees what the one before it left.
  if (star.x > left + width) {
    // Subtracting the width keeps the overshoot: with left 0 and width 640, x = 643 comes back at
    // 3. The other coordinate is drawn anew, so the star does not re-enter on the same line.
    star.x -= width;
    star.y = top + static_cast<float>(backend.Random(s.areaHeight));
  }
  if (star.x < left) {
    star.x += width;
    star.y = top + static_cast<float>(backend.Random(s.areaHeight));
  }
  if (star.y > top + height) {
    star.y -= height;
    star.x = left + static_cast<float>(backend.Random(s.areaWidth));
  }
  if (star.y < top) {
    star.y += height;
    star.x = left + static_cast<float>(backend.Random(s.areaWidth));
  }
}

void DrawStars2DPixels(FXLib& fx, Renderer& renderer, Backend& backend) {
  Stars2D& s = fx.stars2D;
  const float stepX = waveCos(s.direction), stepY = wave(s.direction);
  const float maxX = static_cast<float>(fx.displayWidth - 1);
  const float maxY = static_cast<float>(fx.displayHeight - 1);
  // If drawing cannot begin, the stars do not move either.
  if (!renderer.beginDrawing(kBackBuffer)) return;
  for (Star2D& star : s.stars) {
    MoveStar2D(star, s, stepX, stepY, backend);
    if (star.x > 1 && star.x < maxX && star.y > 1 && star.y < maxY) {
      // A layer of 0.5 floors to entry 0. The clamp is needed because a layer taken from the base
      // speed may lie outside the colour table.
      const int layer = std::clamp(static_cast<int>(std::floor(star.layer)), 0, kMaxStarLayers);
      renderer.plot(rnd(star.x), rnd(star.y), pixelFromColour(s.layerColours[layer]));
    }
  }
  renderer.endDrawing();
}

void DrawStars2DPicture(FXLib& fx, Renderer& renderer, Backend& backend, int pictureIndex) {
  Stars2D& s = fx.stars2D;
  const float stepX = waveCos(s.direction), stepY = wave(s.direction);
  const bool validIndex = pictureIndex >= 0 && pictureIndex < kStarPictureTableSize;
  // A bad index yields an empty picture instead of an early return, so the stars keep moving while
  // nothing is shown.
  const StarPicture picture = validIndex ? s.pictures[pictureIndex] : StarPicture{};
  const int size = picture.frameHeight;
  for (Star2D& star : s.stars) {
    MoveStar2D(star, s, stepX, stepY, backend);
    const int frame = static_cast<int>(std::floor(star.layer));
    if (picture.sprite == kNoObjectNumber || frame >= picture.frameCount) continue;
    // The star's layer picks the frame: with 16-pixel frames, layer 3 is cut from x = 48.
    renderer.clipSprite(picture.sprite, frame * size, 0, size, size);
    renderer.showSpriteKeyed(picture.sprite, rnd(star.x - size / 2), rnd(star.y - size / 2));
  }
  // The clip stays on the sprite after the last star, so the whole strip is restored here.
  if (picture.sprite != kNoObjectNumber) renderer.unclipSprite(picture.sprite);
}

void CreateStars3D(FXLib& fx, Backend& backend, int32_t count, float speed, int32_t left,
                   int32_t top, int32_t right, int32_t bottom) {
  Stars3D& s = fx.stars3D;
  QueryDisplaySize(fx, backend);
  s.left = left;
  s.top = top;
  s.right = right;
  s.bottom = bottom;
  // Half the extent, relative to the left edge, which the projection adds back: 100..740 gives 320
  // and a centre at 420.
  s.centreX = divideTowardZero(right - left, 2);
  s.centreY = divideTowardZero(bottom - top, 2);
  s.speed = speed;
  s.angleX = 0;
  // At 4.6 radians the y turn lays the x axis almost along the depth, so the falling x of
  // FlyStar3D brings stars towards the eye.
  s.angleY = 4.6f;
  s.angleZ = 0;
  s.stepX = s.stepY = s.stepZ = 0;

  const int side = static_cast<int>(2 * kStarCubeHalfSide);
  s.stars.clear();
  s.stars.reserve(static_cast<size_t>(std::clamp(count, 0, kMaxStars)));
  for (int32_t i = 0; i < std::min(count, kMaxStars); ++i) {
    Star3D star;
    star.x = static_cast<float>(backend.Random(side)) - kStarCubeHalfSide;
    star.y = static_cast<float>(backend.Random(side)) - kStarCubeHalfSide;
    star.z = static_cast<float>(backend.Random(side)) - kStarCubeHalfSide;
    s.stars.push_back(star);
  }
}

ProjectedStar MoveStar3D(Star3D& star, const Stars3D& s, float cosX, float sinX, float cosY,
                         float sinY, float cosZ, float sinZ) {
  // MoveStars3DAvx2 repeats these steps in this order, so a change to the arithmetic here must be
  // made there too.
  FlyStar3D(star, s);
  const RotatedPoint r = RotateXYZ({cosX, sinX, cosY, sinY, cosZ, sinZ}, star.x, star.y, star.z);
  star.t0 = r.x2;
  star.t1 = r.y1;
  star.t2 = r.z1;
  const float pz = r.z2, px = r.x3, py = r.y3;

  ProjectedStar p;
  // Depth -1000 or nearer gives 255, depth 0 gives 255 - 45 = 210, and from about 4610 on it is 0.
  p.brightness = std::clamp(255 - divideTowardZero(rnd(pz + 1000.0f), 22), 0, 255);
  // Rounded before the division, so the divisor is at least 1. At 0 the star stays invisible at 0,
  // 0 but keeps its brightness.
  const int32_t depth = std::max(0, rnd(pz + kStarEyeDistance));
  if (depth == 0) return p;
  const float d = static_cast<float>(depth);
  // A point 500 off the axis at depth 1000 lands 128 pixels from the centre.
  p.x = rnd(px * kStarProjectionScale / d + static_cast<float>(s.left + s.centreX));
  p.y = rnd(py * kStarProjectionScale / d + static_cast<float>(s.top + s.centreY));
  p.visible = p.x >= s.left && p.x < s.right && p.y >= s.top && p.y < s.bottom;
  return p;
}

void MoveStars3D(Stars3D& s, const AxisTurns& t, ProjectedStar* out, int simd) {
  size_t i = 0;
#if BRONTAVEL_HAVE_AVX2
  if (simd >= kSimdAvx2) i = MoveStars3DAvx2(s, t, out);
#else
  (void)simd;
#endif
  // Continues where the vector part stopped: of 1003 stars it takes the last 3, or all of them
  // when no vector part ran.
  for (; i < s.stars.size(); ++i)
    out[i] = MoveStar3D(s.stars[i], s, t.cosA, t.sinA, t.cosB, t.sinB, t.cosC, t.sinC);
}

void DrawStars3DPixels(FXLib& fx, Renderer& renderer) {
  if (!renderer.beginDrawing(kBackBuffer)) return;
  if (renderer.screenDrawsSkipped()) {
    // Nobody sees this frame: the cloud turns and the stars fly on, unprojected.
    Stars3D& s = fx.stars3D;
    AdvanceTurningAngle(s.angleX, s.stepX);
    AdvanceTurningAngle(s.angleY, s.stepY);
    AdvanceTurningAngle(s.angleZ, s.stepZ);
    for (Star3D& star : s.stars) FlyStar3D(star, s);
    renderer.endDrawing();
    return;
  }
  moveStars3D(fx.stars3D, [&](const ProjectedStar& p) {
    // Brightness 40 gives size 0, 100 gives 1, 210 gives 2 and 255 gives 3.
    const int size = rnd(p.brightness * 0.01);
    // The added 50 keeps the farthest stars, of brightness 0, from being drawn black.
    const uint32_t colour = pixelFromColour(StarGrey(std::min(255, p.brightness + 50)));
    if (size < 1)
      renderer.plot(p.x, p.y, colour);
    else if (size == 1)
      renderer.drawBox(p.x, p.y, 2, 2, colour, true);
    else
      renderer.drawDisc(p.x, p.y, size, colour);
  });
  renderer.endDrawing();
}

void DrawStars3DTextured(FXLib& fx, Renderer& renderer, int textureIndex, int opacityFromDepth) {
  const bool validIndex = textureIndex >= 0 && textureIndex < kTextureTableSize;
  const int sprite3D = validIndex ? fx.textures[textureIndex].sprite3D : kNoObjectNumber;
  // Without a texture the callback returns at once, but the cloud still turns and flies.
  moveStars3D(fx.stars3D, [&](const ProjectedStar& p) {
    if (sprite3D == kNoObjectNumber) return;
    const int size = std::max(2, rnd(p.brightness * 0.1));
    // Opacity runs from 70 for the farthest stars to 255 from brightness 185 up.
    const int opacity = opacityFromDepth == 0 ? 255 : std::min(255, p.brightness + 70);
    renderer.zoomSprite3D(sprite3D, size, size);
    renderer.showSprite3D(sprite3D, p.x - size / 2, p.y - size / 2, opacity);
  });
}

void SetStars3DStepX(FXLib& fx, float value) { fx.stars3D.stepX = value / 100.0f; }
void SetStars3DStepY(FXLib& fx, float value) { fx.stars3D.stepY = value / 100.0f; }
void SetStars3DStepZ(FXLib& fx, float value) { fx.stars3D.stepZ = value / 100.0f; }

}  // namespace brontavel
