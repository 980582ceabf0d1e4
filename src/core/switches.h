// The 25 effect master switches of the switch slot, in payload order: the struct is tied to
// the slot layout's switch fields when the program is compiled (switches.cpp).
#pragma once

#include <cstdint>

#include "core/slots.h"

namespace brontavel {

struct Switches {
  int32_t starfieldEnabled;
  int32_t sineScroller1Enabled;
  int32_t sineScroller2Enabled;
  int32_t borderBarsEnabled;
  int32_t movingBarsEnabled;
  int32_t copperEnabled;
  int32_t musicEnabled;
  int32_t logoEnabled;  // also the logo's show state at run time
  int32_t backgroundEnabled;
  int32_t textScrollersEnabled;
  int32_t bobsEnabled;
  int32_t textPagesEnabled;
  int32_t dotObjectEnabled;
  int32_t vectorObjectEnabled;
  int32_t bouncingSpritesEnabled;  // also the bouncing sprites' show state
  int32_t maskEnabled;
  int32_t spectrumDisplay;
  int32_t skinEnabled;
  int32_t fadeEnabled;
  int32_t texturedObjectEnabled;
  int32_t functionKeys;
  int32_t reflectionEnabled;
  int32_t lensEnabled;
  int32_t zoomTextEnabled;
  int32_t pictureBandEnabled;
};

constexpr int kSwitchCount = 25;
static_assert(sizeof(Switches) == kSwitchCount * 4);

// Reads all 25 switches.
Switches ReadSwitches(const Slots& slots);

}  // namespace brontavel
