// The vector object layer: its settings and description from the vector object's slot, the
// centre, swing, spin and shading it sets up at load, and the draw of every frame. Points,
// surfaces, faces and colours are the effects library's.
#pragma once

#include <cstdint>

namespace brontavel {

struct EffectContext;

// Payload fields of the vector object's slot.
struct VectorObjectSettings {
  int32_t x = 0, y = 0, z = 0;  // the centre; x and y are used negated
  float spinX = 0, spinY = 0, spinZ = 0;  // hundredths of a radian per frame
  float swingXStep = 0, swingYStep = 0, swingZStep = 0;  // library angle units per frame
  int32_t shading = 0;      // non-zero: faces may be lightened and darkened by depth
  int32_t outlineMode = 0;  // non-zero: outlines instead of filled faces
  int32_t descriptionLength = 0;
};

struct VectorObject {
  VectorObjectSettings settings;
  bool loaded = false;
};

void LoadVectorObject(VectorObject& vector, EffectContext& context);

// One frame at layer type 6, inside the frame's 3D pass; draws nothing before the load.
void DrawVectorObject(VectorObject& vector, EffectContext& context);

}  // namespace brontavel
