// The starfield layer: its settings from the star slot, its load, its draw each frame. The
// stars themselves are the effects library's.
#pragma once

#include <cstdint>

#include "core/arena.h"
#include "core/object_numbers.h"
#include "core/slot_data.h"
#include "core/slots.h"

namespace brontavel {

class Backend;
class Renderer;
struct FXLib;

// Payload fields of the star slot.
struct StarfieldSettings {
  int32_t starCount = 0;
  int32_t layers = 0;  // 2D: speed layers; 3D: speed factor, 10 depth units each
  int32_t mode = 0;    // 0 2D fixed direction, 1 2D turning, 2 and above 3D
  float speed = 0;     // mode 1: direction step; 3D: rotation step in hundredths of a radian
  int32_t rotateX = 0, rotateY = 0, rotateZ = 0;
  int32_t usePicture = 0;
};

inline constexpr size_t kStarfieldPictureOffset = 32;
inline constexpr size_t kStarfieldPictureBytes = 10240;
inline constexpr int kStarfieldTexture = 99;

struct Starfield {
  StarfieldSettings settings;
  bool loaded = false;
  float direction = 0;  // mode 1, library angle units, never wrapped
};

// The screen the starfield is laid out on.
struct StarfieldScreen {
  int32_t width = 0;
  int32_t height = 0;
  int32_t border = 0;             // B: height of each border band
  uint32_t transparentColour = 0;  // slot encoding; 0 keeps the sprite's black
};

void ReadStarfieldSettings(Starfield& starfield, const Slots& slots);

// Builds the stars (and the picture or texture) for the settings read before.
void LoadStarfield(Starfield& starfield, FXLib& fx, Renderer& renderer, Backend& backend,
                   ObjectNumberAllocator& numbers, SlotDataState& slotData, MemoryArena& arena,
                   const Slots& slots, const StarfieldScreen& screen);

// One frame at layer type 3; draws nothing before LoadStarfield.
void DrawStarfield(Starfield& starfield, FXLib& fx, Renderer& renderer, Backend& backend);

}  // namespace brontavel
