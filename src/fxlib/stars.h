// The library's starfields: 2D stars scrolling on speed layers, each a pixel or a frame of a
// picture strip, and a 3D star cloud flying at the viewer, drawn as pixels, boxes and discs
// or as textured 3D sprites.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/object_numbers.h"
#include "fxlib/motion.h"
#include "platform/render_simd.h"

namespace brontavel {

class Backend;
class Renderer;
struct FXLib;

inline constexpr int kMaxStarLayers = 10;
inline constexpr int kStarPictureTableSize = 101;
// More stars than this are not created: the count is outside input and each star costs memory.
inline constexpr int kMaxStars = 1000000;
inline constexpr float kStarCubeHalfSide = 5000.0f;
inline constexpr float kStarEyeDistance = 278.0f;
inline constexpr float kStarProjectionScale = 256.0f;

struct Star2D {
  float x = 0, y = 0;
  float layer = 0;  // 0.5 or a whole number 1..L
};

// A horizontal strip of square frames.
struct StarPicture {
  int sprite = kNoObjectNumber;
  int frameHeight = 0;
  int frameCount = 0;
};

struct Stars2D {
  int32_t areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
  float baseSpeed = 0;
  float direction = 0;  // library angle units
  int32_t layers = 0;   // clamped to 1..10
  std::array<uint32_t, kMaxStarLayers + 1> layerColours{};  // slot encoding; entry 0 stays black
  std::vector<Star2D> stars;
  std::array<StarPicture, kStarPictureTableSize> pictures;
};

struct Star3D {
  float x = 0, y = 0, z = 0;
  float t0 = 0, t1 = 0, t2 = 0;
};

// Where a 3D star lands this frame.
struct ProjectedStar {
  bool visible = false;  // in front of the eye and inside the clip rectangle
  int32_t x = 0, y = 0;
  int32_t brightness = 0;  // 0..255
};

struct Stars3D {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t centreX = 0, centreY = 0;
  float speed = 0;  // depth units per frame
  float angleX = 0, angleY = 4.6f, angleZ = 0;
  float stepX = 0, stepY = 0, stepZ = 0;
  std::vector<Star3D> stars;
  std::vector<ProjectedStar> projected;  // this frame's, kept to save allocating it each frame
};

// A grey in slot encoding; levels outside 0..255 are clamped.
uint32_t StarGrey(int32_t level);

struct StarArea {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

// The 2D wrap area on a screen of width x height with border bands of `border` pixels; a
// picture star needs 8 pixels more room above and below for its frame.
StarArea Stars2DArea(int32_t width, int32_t height, int32_t border, bool picture);

// The greys of pixel stars as the starfield sets them: layer i gets i x (255 / layers) for
// the layer count as the slot gives it, unclamped.
void SetStars2DLayerGreys(FXLib& fx, int32_t layers);

void CreateStars2D(FXLib& fx, Backend& backend, int32_t count, int32_t layers, float baseSpeed,
                   int32_t areaX, int32_t areaY, int32_t areaWidth, int32_t areaHeight);
// False when the image does not decode; the entry is then empty.
bool SetStars2DPicture(FXLib& fx, Renderer& renderer, ObjectNumberAllocator& numbers, int index,
                       const uint8_t* data, size_t size);
// Layers outside 1..10 are ignored.
void SetStars2DLayerColour(FXLib& fx, int layer, uint32_t colour);
void SetStars2DDirection(FXLib& fx, float angle);
// Moves and wraps one star by a frame (shared by both 2D draws).
void MoveStar2D(Star2D& star, const Stars2D& state, float stepX, float stepY, Backend& backend);
void DrawStars2DPixels(FXLib& fx, Renderer& renderer, Backend& backend);
// Stars whose frame lies beyond the strip, or a picture that failed to load, show nothing.
void DrawStars2DPicture(FXLib& fx, Renderer& renderer, Backend& backend, int pictureIndex);

void CreateStars3D(FXLib& fx, Backend& backend, int32_t count, float speed, int32_t left,
                   int32_t top, int32_t right, int32_t bottom);
// Moves, turns and projects one star by a frame (shared by both 3D draws).
ProjectedStar MoveStar3D(Star3D& star, const Stars3D& state, float cosX, float sinX, float cosY,
                         float sinY, float cosZ, float sinZ);
// MoveStar3D of every star in order, the projections into out (one a star). At simd level
// kSimdAvx2 eight stars move at a time, with the same results.
void MoveStars3D(Stars3D& state, const AxisTurns& turns, ProjectedStar* out, int simd);
// The AVX2 part of MoveStars3D: the leading whole groups of eight stars; returns how many
// it moved.
size_t MoveStars3DAvx2(Stars3D& state, const AxisTurns& turns, ProjectedStar* out);
void DrawStars3DPixels(FXLib& fx, Renderer& renderer);
// opacityFromDepth 0: every star opaque; otherwise nearer stars are more opaque.
void DrawStars3DTextured(FXLib& fx, Renderer& renderer, int textureIndex, int opacityFromDepth);
// The step becomes value / 100 radians per frame.
void SetStars3DStepX(FXLib& fx, float value);
void SetStars3DStepY(FXLib& fx, float value);
void SetStars3DStepZ(FXLib& fx, float value);

}  // namespace brontavel
