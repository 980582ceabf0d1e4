// The textured object: a cube, pyramid, plane or floor covered with one 256 x 256 picture,
// spinning in the frame's 3D pass under the fixed camera and projection, with optional
// culling, fog and texture motion.
#pragma once

#include <cstdint>
#include <vector>

#include "core/object_numbers.h"
#include "effects/effect_context.h"
#include "platform/render.h"

namespace brontavel {

inline constexpr int kObjectCube = 0, kObjectPyramid = 1, kObjectPlane = 2, kObjectFloor = 3;

// Payload fields of the textured object's slot.
struct TexturedObjectSettings {
  int32_t objectType = 0;
  int32_t cullMode = kCullNone;
  uint32_t transparentColour = 0;  // slot encoding; 0 = every texel drawn
  int32_t borderViewport = 0;
  int32_t fogStart = 0;
  int32_t fogRange = 0;  // 0 = no fog
  float x = 0, y = 0, z = 0;  // for the floor x is its tilt about X
  float spinX = 0, spinY = 0, spinZ = 0;
  float scrollU = 0, scrollV = 0;
  float textureTurn = 0;
  float angleX = 0, angleY = 0, angleZ = 0;  // starting angles
};

struct TexturedObject {
  TexturedObjectSettings settings;
  bool loaded = false;
  int texture = kNoObjectNumber;
  bool createdDepthBuffer = false;
  std::vector<TexturedVertex> mesh;  // three corners per triangle; empty for types outside 0..3
  float angleX = 0, angleY = 0, angleZ = 0;
  float offsetU = 0, offsetV = 0, textureAngle = 0;
};

// Builds the texture, mesh and lasting 3D state; opens and closes a 3D pass of its own.
void LoadTexturedObject(TexturedObject& object, EffectContext& context);

// One frame at layer type 16, inside the frame's 3D pass; draws nothing before the load.
void DrawTexturedObject(TexturedObject& object, EffectContext& context);

// At program end: the mesh, the texture and the depth buffer this effect made.
void FreeTexturedObject(TexturedObject& object, EffectContext& context);

}  // namespace brontavel
