// The states of the effects in the effect table. Only the table includes this, so a change
// to one effect's header rebuilds just that effect, the table and the tests that use it;
// others reach a state through EffectState (effect_table.h).
#pragma once

#include "effects/3d/textured_object.h"
#include "effects/picture/starfield.h"
#include "effects/text/animated_pages.h"
#include "effects/text/sine_scrollers.h"
#include "effects/text/text_pages.h"
#include "effects/text/text_scroller.h"
#include "effects/text/zoom_text.h"

namespace brontavel {

struct EffectStates {
  TexturedObject texturedObject;
  ZoomText zoomText;
  TextPages textPages;
  AnimatedPages animatedPages;
  Starfield starfield;
  SineScrollers sineScrollers;
  TextScrollers textScrollers;
};

}  // namespace brontavel
