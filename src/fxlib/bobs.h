// The 3D bobs: small pictures of the 3D texture table placed at points of a spinning,
// swinging group, each wobbling on its own, drawn back to front as textured squares that
// shrink with distance.
#pragma once

#include <cstdint>

namespace brontavel {

class Renderer;
struct BobGroupState;
struct FXLib;

// Empties the bob list, then appends a bob for each DATA line and writes the animation
// records the anim lines name.
void LoadBobDescription(FXLib& fx, const uint8_t* begin, const uint8_t* end);

// The group's centre for one frame, whole pixels; advances the swing phases.
struct BobCentreOffsets {
  int32_t dx, dy, dz;
};
BobCentreOffsets StepBobCentre(BobGroupState& object);

// The side in pixels of a bob of base size `baseSize` at depth z; it is drawn only above 1.
int32_t BobDrawnSize(float z, int32_t baseSize);

// One frame inside the frame's 3D pass.
void DrawBobs(FXLib& fx, Renderer& renderer);

// At program end.
void FreeBobs(FXLib& fx);

}  // namespace brontavel
