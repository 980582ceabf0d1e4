// The 3D bobs layer: the motion settings and description from the bobs' slot, the eight
// pictures from the bob picture slot, and the draw of every frame. The bob list and the
// texture table are the effects library's.
#pragma once

#include <cstdint>

namespace brontavel {

struct EffectContext;

// Payload fields of the bobs' slot. The spin fields run Z, Y, X there.
struct Bobs3DSettings {
  int32_t x = 0, y = 0, z = 0;  // the group's position; x and y are used negated
  float spinZ = 0, spinY = 0, spinX = 0;  // hundredths of a radian per frame
  float swingXStep = 0, swingYStep = 0, swingZStep = 0;  // library angle units per frame
  int32_t descriptionLength = 0;
};

inline constexpr int kBobPictureCount = 8;

struct Bobs3D {
  Bobs3DSettings settings;
  bool loaded = false;
};

void LoadBobs3D(Bobs3D& bobs, EffectContext& context);

// One frame at layer type 8, inside the frame's 3D pass; draws nothing before the load.
void DrawBobs3D(Bobs3D& bobs, EffectContext& context);

// At program end: empties the bob list when the effect was loaded.
void FreeBobs3D(Bobs3D& bobs, EffectContext& context);

}  // namespace brontavel
