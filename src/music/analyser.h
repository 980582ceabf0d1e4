// The spectrum analyser: bars or a line of the sound spectrum drawn into a sprite of its
// own, shown as a 3D sprite; and the spectrum library that feeds it and the restart watch.
#pragma once

#include <array>
#include <cstdint>

#include "core/arena.h"
#include "core/object_numbers.h"
#include "core/slot_data.h"
#include "core/slots.h"
#include "core/switches.h"
#include "music/library_loader.h"

namespace brontavel {

class Backend;
class Renderer;
struct MusicState;

using SpectrumFunction = int16_t*(__attribute__((ms_abi)) *)();

struct SpectrumState {
  MappedLibrary* library = nullptr;
  SpectrumFunction getSpectrum = nullptr;
  const int16_t* buffer = nullptr;  // what getSpectrum returned last
  int32_t mode = 0;
  int32_t textured = 0;
  int32_t width = 0, height = 0, halfHeight = 0;
  float widthFactor = 0, scale = 0;
  uint32_t barColour = 0, backgroundColour = 0;  // 0x00RRGGBB
  int32_t opacity = 0, interval = 0, x = 0, y = 0;
  int32_t frameCounter = 0;
  std::array<int32_t, 256> peaks{};
  int analyserSprite = 0, texturedSprite = 0, pictureSprite = 0;
};

// What the analyser uses of the run.
struct AnalyserContext {
  Renderer& renderer;
  Backend& backend;
  const Slots& slots;
  SlotDataState& slotData;
  MemoryArena& arena;
  ObjectNumberAllocator& objectNumbers;
  Switches& switches;  // the display switch; freeing the library switches it off
  MusicState& music;   // its system libraries serve the spectrum library too
  uint32_t transparentColour;  // the screen's, slot encoding
};

void SetupSpectrum(SpectrumState& spectrum, const AnalyserContext& context);
void DrawSpectrum(SpectrumState& spectrum, const AnalyserContext& context);
// Also switches the display off.
void FreeSpectrumLibrary(SpectrumState& spectrum, Switches& switches);

// Redraws the analyser sprite from a spectrum of 256 values (the draw's step 3 to 5).
void DrawSpectrumBars(SpectrumState& spectrum, Renderer& renderer, const int16_t* values);

}  // namespace brontavel
