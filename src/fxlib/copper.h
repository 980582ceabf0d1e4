// The copper background: colour bands scrolling through a cyclic colour table, bent by one
// sine per column and shaken sideways by one sine per row, stretched over an area of the
// screen through a 3D sprite.
#pragma once

#include <array>
#include <cstdint>

#include "core/object_numbers.h"

namespace brontavel {

class Backend;
class Renderer;
struct FXLib;

inline constexpr int kCopperColourTableSize = 1002;
inline constexpr int kCopperStripHeight = 1512;
inline constexpr int kCopperTileSide = 256;
inline constexpr float kCopperStartPosition = 256.0f;
inline constexpr int32_t kMaxShakeWidth = 29;
// The band sprite is this much wider than the area, overhanging it by half on each side.
inline constexpr int32_t kCopperOverhang = 182;

struct CopperState {
  std::array<uint32_t, kCopperColourTableSize> colourTable{};  // slot encoding
  int32_t areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
  int colourStrip = kNoObjectNumber;  // 1 x 1512
  int tile = kNoObjectNumber;         // 256 x 256
  int texture = kNoObjectNumber;      // 256 x 256, a 3D texture
  int bandSprite3D = kNoObjectNumber;
  int areaSurface = kNoObjectNumber;
  float position = kCopperStartPosition;
  float speed = 0;
  int32_t waveHeight = 0, waveStep = 0, wavePhase = 0;
  int32_t shakeWidth = 0, shakeStep = 0, shakePhase = 0;
  int32_t widenedWidth = 0;
};

// Table entries first..last as a linear gradient from start to end (slot encoding), each
// channel rounded to the nearest whole number. Entries outside the table are left alone;
// first == last gives the one entry start.
void SetColourRun(FXLib& fx, int first, int last, uint32_t start, uint32_t end);

// The base colour of the table: the field's colour, or for -1 three random channels 0..255.
uint32_t CopperBaseColour(Backend& backend, int32_t field);

// Fills entries 0..1000 from the base colour: layout 0 in four long runs, any other layout
// in ten short ones. The runs join end to start, so the table is cyclic.
void FillCopperTable(FXLib& fx, int32_t layout, uint32_t base);

// Builds the strip, tile, texture, band sprite and area surface for the area (x, y, w, h),
// w and h held to the display mode, freeing those of an earlier area; position 256.
void CreateCopperArea(FXLib& fx, Renderer& renderer, Backend& backend,
                      ObjectNumberAllocator& numbers, int32_t x, int32_t y, int32_t w, int32_t h);

// The shake width is held to at most 29; the band sprite is zoomed to (w + 182) x h.
void SetCopperMotion(FXLib& fx, Renderer& renderer, int32_t waveHeight, int32_t waveStep,
                     int32_t shakeWidth, int32_t shakeStep, float speed);

// Moves the bands one frame on and renders the area to the back buffer. Inside the frame's
// 3D pass.
void DrawCopperArea(FXLib& fx, Renderer& renderer);

}  // namespace brontavel
