// The text scrollers: up to eight lines of text running right to left, each rendered once
// into a wide sprite, plain or with the colour gradient seen through the letters. Their
// texts carry the codes that script the demo: a caret, a letter and a parameter character
// ("^R" takes two). The scroller runs its own (B, P, S, X, Y) and hands the others to the
// loop through EffectControls::scrollTextCode.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "effects/effect_context.h"
#include "fxlib/slot_picture.h"

namespace brontavel {

inline constexpr int kTextScrollerCount = 8;


struct TextScroller {
  std::string rawText;    // upper-cased, control codes kept
  std::string cleanText;  // what is shown
  int32_t cell = 0;
  int32_t textWidth = 0;
  bool built = false;
  // The text sprite, cut into slices the renderer can hold side by side: slice i starts at
  // i x kMaxObjectSide pixels of the text.
  std::vector<int> textSprite;
  int32_t x = 0;
  int32_t rawPos = 0;  // locates the control codes in rawText
  int32_t speed = 0;
  int32_t pause = 0;   // frames
  int32_t y = 0;
  int32_t amplitude = 0;
  int32_t fadeCount = 0;
  int32_t angle = 0;  // degrees
  int32_t waveOffset = 0;
  int32_t vertical = 0;  // the gradient moves vertically
  int32_t colourSpeed = 0;
  int gradientSprite = 0, workSprite = 0, maskSprite = 0;  // 0 for plain text
  int32_t gradientX = 0;
  float gradientY = 0;
};

struct TextScrollers {
  std::array<TextScroller, kTextScrollerCount> scrollers;
};

// Builds every scroller whose block names a font, at load and when the schedule starts over.
void LoadTextScrollers(TextScrollers& scrollers, EffectContext& context);

// Builds scroller k from a font picture; a picture that gives no cell size builds nothing.
void BuildTextScroller(TextScrollers& scrollers, EffectContext& context, int k,
                       const PictureBytes& font, int32_t speed, int32_t y, int32_t colourSpeed,
                       std::string_view text);

// One frame of all eight, at layer type 10.
void DrawTextScrollers(TextScrollers& scrollers, EffectContext& context);

// Runs the code whose caret is at the 1-based position of scroller k's raw text, then moves
// the scroller's code counter past it.
void RunScrollerCode(TextScrollers& scrollers, EffectContext& context, int k, int position);

// rawText: the text upper-cased. cleanText: rawText without its control codes.
std::string ScrollRawText(std::string_view text);
std::string ScrollCleanText(std::string_view rawText);

}  // namespace brontavel
