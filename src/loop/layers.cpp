#include "loop/layers.h"

#include "core/engine.h"
#include "effects/text/sine_scrollers.h"
#include "effects/text/zoom_text.h"
#include "music/analyser.h"

namespace brontavel {

void DrawLayer(Engine& engine, int layerType) {
  switch (layerType) {
    case LayerType::Starfield:
      DrawStarfield(engine.starfield, engine.fx, *engine.renderer, engine.backend);
      break;
    case LayerType::SineScroller1:
      DrawSineScrollerLayer(engine, 0);
      break;
    case LayerType::SineScroller2:
      DrawSineScrollerLayer(engine, 1);
      break;
    case LayerType::TextScrollers:
      DrawTextScrollers(engine);
      break;
    case LayerType::TextPages:
      if (engine.textPages.settings.pageMode > kLastSimplePageMode) {
        DrawAnimatedPages(engine.animatedPages, *engine.renderer);
      } else {
        DrawPages(engine.textPages, engine.fx.fonts, *engine.renderer);
      }
      break;
    case LayerType::Spectrum:
      DrawSpectrum(engine);
      break;
    case LayerType::ZoomText:
      DrawZoomText(engine);
      break;
    case LayerType::TexturedObject:
      DrawTexturedObject(engine);
      break;
    default:
      break;
  }
}

void LayerReachedEnd(Engine& engine, ScheduleEntry& entry) {
  switch (entry.layerType) {
    case LayerType::BouncingSprites:
      entry.visible = 1;  // they fade out and switch their entry off themselves
      engine.switches.bouncingSpritesEnabled = -1;
      break;
    case LayerType::Logo:
      entry.visible = 1;
      engine.switches.logoEnabled = -1;
      break;
    case LayerType::SineScroller1:
      FreeSineScrollerLayer(engine, 0);
      break;
    case LayerType::SineScroller2:
      FreeSineScrollerLayer(engine, 1);
      break;
    case LayerType::TextPages:
      if (engine.textPages.settings.pageMode > kLastSimplePageMode) {
        RestartAnimatedPages(engine.animatedPages);
      }
      break;
    default:
      break;
  }
}

int LayerRestartsDelayed(Engine& engine, const ScheduleEntry& entry) {
  switch (entry.layerType) {
    case LayerType::BouncingSprites:
      engine.switches.bouncingSpritesEnabled = 1;
      return 0;
    case LayerType::SineScroller1:
      return kSineScrollerBits[0];
    case LayerType::SineScroller2:
      return kSineScrollerBits[1];
    case LayerType::TextScrollers:
      return kTextScrollersBit;
    default:
      return 0;
  }
}

void RecreateScrollers(Engine& engine, int scrollerMask) {
  BuildSineScrollers(engine, scrollerMask);
  if ((scrollerMask & kTextScrollersBit) && engine.switches.textScrollersEnabled)
    BuildTextScrollers(engine);
}

void LayersStartOver(Engine& engine) { ResetPagePosition(engine.textPages); }

}  // namespace brontavel
