// The zoom text: a short word whose letters, each a 3D sprite of its own, swing back and forth
// one behind the other, an angle climbing from 0 to 360 degrees and falling back moving each
// letter sideways and its sine moving it up and down; optionally zoomed, turned and faded.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/object_numbers.h"
#include "effects/effect_context.h"

namespace brontavel {

inline constexpr int kZoomLetterCount = 17;

// The zoom text slot.
struct ZoomTextSettings {
  int32_t fontSize = 0;    // 0, 1, 2: cells of 8, 16, 32 pixels
  int32_t rotateMode = 0;  // 0 none, 1 by the angle, 2 by the vertical offset
  int32_t alphaRamp = 0;   // 0 opaque, else fading from the first character to the last
  int32_t zoomMode = 0;    // 0 none, 1 growing by index, 2 by the offset, 3 double, 4 triple
  float step = 0;          // degrees per frame
  int32_t gap = 0;         // with step, the starting angle distance between letters
  int32_t amplitude = 0;   // vertical swing before scaling
  int32_t x0 = 0, y0 = 0;  // where a letter at angle 0 and offset 0 is shown
  float xScale = 0;        // pixels per degree of angle
  float yScale = 0;        // factor on the vertical offset
  std::string text;
};

struct ZoomLetter {
  int glyph = kNoObjectNumber;  // sprite and 3D sprite
  float angle = 0;              // degrees
  float offset = 0;             // vertical, pixels
  int32_t rising = 0;
};

struct ZoomText {
  ZoomTextSettings settings;
  std::array<ZoomLetter, kZoomLetterCount> letters{};
  int32_t letterCount = 0;  // last + 1
};

// How many letters a text of that length shows: all of up to 17, 16 of a longer one.
int ZoomLetterCount(int textLength);

// Opacity of letter index of letterCount, 55 for letter 0 up to 255 for the last one.
int ZoomLetterOpacity(int index, int letterCount, bool ramp);

// The shown side of letter index by zoom mode; 0 for no zoom.
float ZoomLetterSize(int zoomMode, int cell, int index, float offset);

// Reads the slot and makes one glyph per letter from the chosen font: letter 0 holds the
// text's last shown character.
void LoadZoomText(ZoomText& zoom, EffectContext& context);

// Layer type 18, inside the frame's 3D pass: one swing step and one draw per letter.
void DrawZoomText(ZoomText& zoom, EffectContext& context);

}  // namespace brontavel
