// The two sine scrollers of the engine: their settings from the sine slot, their build at the
// end of the load (and again at a start-over), the colour pre-pass at the start of a frame,
// and their layers. The first uses the 16-pixel font, the second the 32-pixel font; the
// records themselves are the effects library's.
#pragma once

#include <array>
#include <cstdint>

#include "core/object_numbers.h"
#include "core/slots.h"
#include "fxlib/sine_scroller_tables.h"

namespace brontavel {

struct Engine;

inline constexpr int kSineScrollerCount = 2;
inline constexpr size_t kSineBlockBytes = 5120;
inline constexpr size_t kSineTextOffset = 20;
inline constexpr size_t kSineTextBytes = 5100;
// The scroll texts the scrollers show, in the library's text table.
inline constexpr int kSineTextNumbers[kSineScrollerCount] = {2, 3};
inline constexpr int kSineCellSizes[kSineScrollerCount] = {16, 32};
// Bits of BuildSineScrollers' mask, one per scroller.
inline constexpr int kSineScrollerBits[kSineScrollerCount] = {1, 2};

// One block of the sine slot.
struct SineScrollerSettings {
  int32_t amplitude = 0;    // pixels; 0 = no wave
  int32_t waveSpeed = 0;    // library angle units per frame
  int32_t y = 0;            // top of the line at rest; -1 = centred
  int32_t scrollSpeed = 0;  // pixels per frame, either sign
  int32_t colourSpeed = 0;  // 0 = plain letters, else the gradient's pixels per frame
};

// The colour variant: the gradient seen through the white letters of a band h high.
struct SineColourBand {
  int gradient = kNoObjectNumber;   // W x h, the gradient picture stretched
  int composite = kNoObjectNumber;  // W x h, what the layer shows
  int32_t gradientOffset = 0;       // 0..W-1
  int32_t bandHeight = 0;           // h = 2 x amplitude + s
  int32_t screenY = 0;              // y of the band on the screen
};

struct SineScrollers {
  std::array<SineScrollerSettings, kSineScrollerCount> settings{};
  std::array<SineColourBand, kSineScrollerCount> bands{};
  int scratch = kNoObjectNumber;  // one grab of the bent band, shared by both scrollers
};

// Start-up: the settings of both blocks, and their texts stored as texts 2 and 3.
void ReadSineScrollerSettings(SineScrollers& scrollers, SineScrollerTables& tables,
                              const Slots& slots);

// Bit 1 builds the first scroller when it is switched on, bit 2 the second.
void BuildSineScrollers(Engine& engine, int mask);

// Once per frame before the screen is cleared: bends the colour scrollers' text and lays the
// moving gradient into their letters. It draws on the back buffer, which the frame clears.
void SineColourPrePass(Engine& engine);

// Layer types 11 (scroller 0) and 12 (scroller 1). A scroller never built, or freed by the
// schedule, draws nothing.
void DrawSineScrollerLayer(Engine& engine, int scroller);

// Frees the scroller's record and strip (its text stays for a rebuild).
void FreeSineScrollerLayer(Engine& engine, int scroller);

// A new scroll speed from the scroll text's control codes: kept as the scroller's setting
// and given to its record.
void SetSineScrollerSpeed(Engine& engine, int scroller, int32_t speed);

// Shutdown: both records and their strips.
void FreeSineScrollers(Engine& engine);

}  // namespace brontavel
