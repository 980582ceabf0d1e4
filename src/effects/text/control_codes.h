// The control codes of the scroll texts: a caret, a letter and a parameter character ("^R"
// takes two), run when the scroller reaches them. They steer the scroller itself and reach
// the sine scrollers, the logo, the spectrum analyser, the layer schedule, the fade overlay
// and the end of the demo.
#pragma once

namespace brontavel {

struct Engine;

// Runs the code whose caret is at the 1-based position of scroller k's raw text, then moves
// the scroller's code counter past it.
void RunControlCode(Engine& engine, int k, int position);

}  // namespace brontavel
