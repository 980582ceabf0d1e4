#include "loop/effect_table.h"

#include <type_traits>

#include "core/slot_fields.h"
#include "fxlib/fonts.h"
#include "fxlib/slot_picture.h"
#include "loop/effect_states.h"
#include "loop/engine.h"
#include "loop/layers.h"
#include "music/analyser.h"

namespace brontavel {
namespace {

using S = EffectStates;

// A row's function: the effect's function over its state in the engine and the run's
// context (when it takes one), with the row's constant arguments after them.
template <auto state, auto function, auto... arguments>
void Run(Engine& engine) {
  auto& effect = (*engine.effects).*state;
  if constexpr (std::is_invocable_v<decltype(function), decltype(effect), EffectContext&,
                                    decltype(arguments)...>) {
    function(effect, *engine.context, arguments...);
  } else {
    function(effect, arguments...);
  }
}

template <auto state, auto function, auto... arguments>
void AtEnd(Engine& engine, ScheduleEntry&) {
  Run<state, function, arguments...>(engine);
}

template <auto state, auto function>
void Key(Engine& engine, int k, bool trackSwitched) {
  function((*engine.effects).*state, k, trackSwitched);
}

// The fonts the text pages and the sine scrollers draw with; not an effect of its own, but
// a step of the load between the pages' text and their animated lines.
void LoadFonts(Engine& engine) {
  struct FontSlot {
    DataField picture;
    bool wanted;
    bool (*load)(FontTables&, Renderer&, ObjectNumberAllocator&, int, const uint8_t*, size_t);
  };
  const Switches& on = engine.switches;
  const TextPages& pages = engine.effects->textPages;
  const FontSlot fonts[] = {
      {F08Fields::picture, PagesUseFontSize(pages, 0), LoadFont8},
      {F16Fields::picture, on.sineScroller1Enabled != 0 || PagesUseFontSize(pages, 1), LoadFont16},
      {F32Fields::picture, on.sineScroller2Enabled != 0 || PagesUseFontSize(pages, 2), LoadFont32},
  };
  for (const FontSlot& font : fonts) {
    if (!font.wanted) continue;
    const PictureBytes picture = SlotPicture(*engine.context, font.picture);
    font.load(engine.fx.fonts, *engine.renderer, engine.objectNumbers, 0, picture.data,
              picture.size);
  }
}

// The animated lines build on the parsed page text.
void LoadAnimatedPagesStep(Engine& engine) {
  LoadAnimatedPages(engine.effects->animatedPages, engine.effects->textPages, *engine.context);
}

void DrawAnimatedPagesStep(Engine& engine) {
  DrawAnimatedPages(engine.effects->animatedPages, *engine.renderer);
}

// The analyser's state belongs to the music, which feeds it.
void DrawSpectrumLayer(Engine& engine) { DrawSpectrum(engine.spectrum, AnalyserContextOf(engine)); }

// In the load procedure's order: reflection, textured object, bouncing sprites, lens,
// picture band, zoom text, text pages, dot object, fonts, animated pages, starfield, copper,
// moving bars, border bars, logo, background, mask, vector object, 3D bobs, the scrollers.
// Effects of that list this player does not build have no row; their layers draw nothing.
constexpr EffectEntry kEffects[] = {
    {.name = "textured object",
     .layerType = LayerType::TexturedObject,
     .enable = &Switches::texturedObjectEnabled,
     .load = Run<&S::texturedObject, LoadTexturedObject>,
     .draw = Run<&S::texturedObject, DrawTexturedObject>,
     .free = Run<&S::texturedObject, FreeTexturedObject>},
    {.name = "zoom text",
     .layerType = LayerType::ZoomText,
     .enable = &Switches::zoomTextEnabled,
     .load = Run<&S::zoomText, LoadZoomText>,
     .draw = Run<&S::zoomText, DrawZoomText>},
    {.name = "text pages",
     .layerType = LayerType::TextPages,
     .enable = &Switches::textPagesEnabled,
     .load = Run<&S::textPages, LoadTextPages>,
     .draw = Run<&S::textPages, DrawTextPages>,
     .startOver = Run<&S::textPages, ResetPagePosition>,
     .functionKey = Key<&S::textPages, PageKey>},
    {.name = "fonts", .load = LoadFonts},
    {.name = "animated pages",
     .layerType = LayerType::TextPages,
     .enable = &Switches::textPagesEnabled,
     .load = LoadAnimatedPagesStep,
     .draw = DrawAnimatedPagesStep,
     .endOfEntry = AtEnd<&S::animatedPages, RestartAnimatedPages>},
    {.name = "starfield",
     .layerType = LayerType::Starfield,
     .enable = &Switches::starfieldEnabled,
     .readSettings = Run<&S::starfield, ReadStarfieldSettings>,
     .load = Run<&S::starfield, LoadStarfield>,
     .draw = Run<&S::starfield, DrawStarfield>},
    {.name = "sine scroller 1",
     .layerType = LayerType::SineScroller1,
     .enable = &Switches::sineScroller1Enabled,
     .readSettings = Run<&S::sineScrollers, ReadSineScrollerSettings, 0>,
     .load = Run<&S::sineScrollers, LoadSineScroller, 0>,
     .beforeClear = Run<&S::sineScrollers, SineColourPrePass, 0>,
     .draw = Run<&S::sineScrollers, DrawSineScrollerLayer, 0>,
     .endOfEntry = AtEnd<&S::sineScrollers, FreeSineScrollerLayer, 0>,
     .restart = Run<&S::sineScrollers, LoadSineScroller, 0>,
     .free = Run<&S::sineScrollers, FreeSineScrollerLayer, 0>},
    {.name = "sine scroller 2",
     .layerType = LayerType::SineScroller2,
     .enable = &Switches::sineScroller2Enabled,
     .readSettings = Run<&S::sineScrollers, ReadSineScrollerSettings, 1>,
     .load = Run<&S::sineScrollers, LoadSineScroller, 1>,
     .beforeClear = Run<&S::sineScrollers, SineColourPrePass, 1>,
     .draw = Run<&S::sineScrollers, DrawSineScrollerLayer, 1>,
     .endOfEntry = AtEnd<&S::sineScrollers, FreeSineScrollerLayer, 1>,
     .restart = Run<&S::sineScrollers, LoadSineScroller, 1>,
     .free = Run<&S::sineScrollers, FreeSineScrollerLayer, 1>},
    {.name = "text scrollers",
     .layerType = LayerType::TextScrollers,
     .enable = &Switches::textScrollersEnabled,
     .load = Run<&S::textScrollers, LoadTextScrollers>,
     .draw = Run<&S::textScrollers, DrawTextScrollers>,
     .restart = Run<&S::textScrollers, LoadTextScrollers>},
    {.name = "spectrum analyser",
     .layerType = LayerType::Spectrum,
     .enable = &Switches::spectrumDisplay,
     .draw = DrawSpectrumLayer},
};

}  // namespace

std::span<const EffectEntry> EffectTable() { return kEffects; }

bool EffectSwitchedOn(const Engine& engine, const EffectEntry& entry) {
  return entry.enable == nullptr || engine.switches.*entry.enable != 0;
}

void EffectStatesDeleter::operator()(EffectStates* states) const { delete states; }

EffectStatesPointer MakeEffectStates() { return EffectStatesPointer(new EffectStates()); }

template <>
TexturedObject& EffectState(Engine& engine) { return engine.effects->texturedObject; }
template <>
ZoomText& EffectState(Engine& engine) { return engine.effects->zoomText; }
template <>
TextPages& EffectState(Engine& engine) { return engine.effects->textPages; }
template <>
AnimatedPages& EffectState(Engine& engine) { return engine.effects->animatedPages; }
template <>
Starfield& EffectState(Engine& engine) { return engine.effects->starfield; }
template <>
SineScrollers& EffectState(Engine& engine) { return engine.effects->sineScrollers; }
template <>
TextScrollers& EffectState(Engine& engine) { return engine.effects->textScrollers; }

int32_t SineScrollSpeed(Engine& engine, int scroller) {
  const SineScrollers& scrollers = engine.effects->sineScrollers;
  return scroller >= 0 && scroller < kSineScrollerCount ? scrollers.settings[scroller].scrollSpeed
                                                        : 0;
}

void SetSineScrollSpeed(Engine& engine, int scroller, int32_t speed) {
  SetSineScrollerSpeed(engine.effects->sineScrollers, *engine.context, scroller, speed);
}

}  // namespace brontavel
