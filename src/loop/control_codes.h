// The scroll text codes that reach beyond their scroller: the sine scrollers' speeds, the
// logo, the spectrum analyser, the layer schedule, the fade overlay and the end of the demo.
// The text scroller runs its own codes and hands these over with their letter and the two
// characters after it.
#pragma once

#include <cstdint>
#include <functional>

#include "effects/effect_context.h"
#include "loop/fade.h"
#include "loop/schedule.h"

namespace brontavel {

class Backend;
struct Engine;

// What the codes steer.
struct ScrollTextControls {
  FadeOverlay& fade;
  int32_t& exitState;
  LogoControls& logo;
  int32_t& spectrumMode;
  Schedule& schedule;
  Switches& switches;  // the logo's show state; the sine scrollers' switches
  Backend& backend;    // random choices
  // The scroll speed of sine scroller 0 or 1, and a new one for it.
  std::function<int32_t(int scroller)> sineSpeed;
  std::function<void(int scroller, int32_t speed)> setSineSpeed;
};

// first and second: the characters after the letter, 0 past the text's end. Letters that
// are no such code do nothing.
void RunControlCode(ScrollTextControls& controls, int letter, int first, int second);

// Points the engine's effect controls at RunControlCode over the engine.
void ConnectControlCodes(Engine& engine);

}  // namespace brontavel
