// The vector object: four-cornered faces over spinning, swinging, wobbling points, sorted
// back to front every frame and drawn filled with one colour each (lightened or darkened by
// depth when shaded) or as outlines.
#pragma once

#include <cstdint>

#include "core/object_numbers.h"

namespace brontavel {

class Backend;
class Renderer;
struct FaceRecord;
struct FXLib;
struct Texture3DEntry;
struct VectorObjectState;

inline constexpr int kLastVectorColour = 99;

// Reads the points, surfaces, colours and animations of the text into the library's tables;
// returns the declared point count n.
int32_t LoadVectorDescription(FXLib& fx, Backend& backend, Renderer& renderer,
                              ObjectNumberAllocator& numbers, const uint8_t* begin,
                              const uint8_t* end);

// Entry index (held to 0..99) becomes a 32 x 32 sprite of the colour (r + g*256 + b*65536)
// with its 3D sprite.
void SetVectorColour(FXLib& fx, Backend& backend, Renderer& renderer,
                     ObjectNumberAllocator& numbers, int32_t index, uint32_t colour);

// The white and the dark shade sprite, made again if they exist.
void CreateShadeSprites(FXLib& fx, Renderer& renderer, ObjectNumberAllocator& numbers);

// The shade level and sprite, carried from face to face within a frame.
struct FaceShade {
  float level = 0;
  const Texture3DEntry* sprite = nullptr;
};

// Updates the shade for a face with light above 0: darker behind the centre, lighter in
// front of it, more so for a stronger light and a smaller face.
void ShadeFace(FaceShade& shade, const FaceRecord& face, const VectorObjectState& object);

// One frame inside the frame's 3D pass.
void DrawVectorObject(FXLib& fx, Renderer& renderer);

}  // namespace brontavel
