// The states of the effects in the effect table. Only the table includes this, so a change
// to one effect's header rebuilds just that effect, the table and the tests that use it;
// others reach a state through EffectState (effect_table.h).
#pragma once

#include "effects/3d/bobs.h"
#include "effects/3d/dot_object.h"
#include "effects/3d/textured_object.h"
#include "effects/3d/vector_object.h"
#include "effects/picture/background.h"
#include "effects/picture/border_bars.h"
#include "effects/picture/bouncing_sprites.h"
#include "effects/picture/copper.h"
#include "effects/picture/lens.h"
#include "effects/picture/logo.h"
#include "effects/picture/mask.h"
#include "effects/picture/moving_bars.h"
#include "effects/picture/picture_band.h"
#include "effects/picture/reflection.h"
#include "effects/picture/starfield.h"
#include "effects/text/animated_pages.h"
#include "effects/text/sine_scrollers.h"
#include "effects/text/text_pages.h"
#include "effects/text/text_scroller.h"
#include "effects/text/zoom_text.h"

namespace brontavel {

struct EffectStates {
  Reflection reflection;
  TexturedObject texturedObject;
  BouncingSprites bouncingSprites;
  Lens lens;
  PictureBand pictureBand;
  ZoomText zoomText;
  TextPages textPages;
  DotObject dotObject;
  AnimatedPages animatedPages;
  Starfield starfield;
  Copper copper;
  MovingBars movingBars;
  BorderBars borderBars;
  Logo logo;
  Background background;
  Mask mask;
  VectorObject vectorObject;
  Bobs3D bobs;
  SineScrollers sineScrollers;
  TextScrollers textScrollers;
};

}  // namespace brontavel
