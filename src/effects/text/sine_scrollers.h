// The two sine scrollers: their settings from the sine slot, their build at the
// end of the load (and again at a start-over), the colour pre-pass at the start of a frame,
// and their layers. The first uses the 16-pixel font, the second the 32-pixel font; the
// records themselves are the effects library's.
#pragma once

#include <array>
#include <cstdint>

#include "core/object_numbers.h"
#include "effects/effect_context.h"

namespace brontavel {

inline constexpr int kSineScrollerCount = 2;
// The scroll texts the scrollers show, in the library's text table.
inline constexpr int kSineTextNumbers[kSineScrollerCount] = {2, 3};
inline constexpr int kSineCellSizes[kSineScrollerCount] = {16, 32};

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

// Every function below takes the scroller's index, 0 or 1; other indices do nothing.

// Start-up, whether or not the scroller is on: the settings of its block, and its text
// stored as text 2 or 3.
void ReadSineScrollerSettings(SineScrollers& scrollers, EffectContext& context, int scroller);

// At the end of the load, and again at a start-over.
void LoadSineScroller(SineScrollers& scrollers, EffectContext& context, int scroller);

// Once per frame before the screen is cleared: bends a colour scroller's text and lays the
// moving gradient into its letters. It draws on the back buffer, which the frame clears.
void SineColourPrePass(SineScrollers& scrollers, EffectContext& context, int scroller);

// Layer types 11 (scroller 0) and 12 (scroller 1). A scroller never built, or freed by the
// schedule, draws nothing.
void DrawSineScrollerLayer(SineScrollers& scrollers, EffectContext& context, int scroller);

// At the end of its entry and at shutdown: the record and strip (its text stays for a rebuild).
void FreeSineScrollerLayer(SineScrollers& scrollers, EffectContext& context, int scroller);

// A new scroll speed from the scroll text's codes: kept as the scroller's setting and given
// to its record.
void SetSineScrollerSpeed(SineScrollers& scrollers, EffectContext& context, int scroller,
                          int32_t speed);

}  // namespace brontavel
