/*
 * Holds a constant table of the effects' load and draw steps, and gives other code its way to
 * their states. A row can pair a layer type and a switch with function pointers for the stages of
 * a run; the templates below build those pointers from effect functions of differing signatures.
 * Row order matters: the fonts and the animated pages read the text pages' state, so they follow
 * it. The two sine scroller rows share one state, told apart by a constant 0 or 1, and free their
 * layer at an entry's end, so their restart is the load function again.
 */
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
  // The member is fixed at compile time, but the engine's effects pointer is followed on each
  // call, so a row holds no state of its own. Both the states and the context must exist before a
  // row runs.
  auto& effect = (*engine.effects).*state;
  // The form with the context is tried first, and only the chosen branch is compiled.
  // LoadSineScroller with argument 0 is called as function(effect, context, 0) if it accepts that,
  // otherwise as function(effect, 0). A function that fits neither form fails to compile, and any
  // result is dropped.
  if constexpr (std::is_invocable_v<decltype(function), decltype(effect), EffectContext&,
                                    decltype(arguments)...>) {
    function(effect, *engine.context, arguments...);
  } else {
    function(effect, arguments...);
  }
}

// Adapts an effect function to the end-of-entry signature by ignoring the entry, so the schedule
// entry stays as the caller left it. This lets the sine scrollers use one function both here and
// as their free step.
template <auto state, auto function, auto... arguments>
void AtEnd(Engine& engine, ScheduleEntry&) {
  Run<state, function, arguments...>(engine);
}

// An effect that fades out by itself keeps the ended entry visible until it is gone.
template <auto state, auto function>
void FadeOutAtEnd(Engine& engine, ScheduleEntry& entry) {
  // A true result means the effect still has something to show, so the entry is made visible
  // again; on false it is left alone. Unlike Run, this requires a function that takes the context.
  if (function((*engine.effects).*state, *engine.context)) entry.visible = 1;
}

// Passes the key number and the track flag straight on, without the context, so a key function can
// work only on its effect's own state.
template <auto state, auto function>
void Key(Engine& engine, int k, bool trackSwitched) {
  function((*engine.effects).*state, k, trackSwitched);
}

// The fonts the text pages and the sine scrollers draw with; not an effect of its own, but
// a step of the load between the pages' text and their animated lines.
void LoadFonts(Engine& engine) {
  // The three loaders share one signature, so a plain function pointer per row is enough to pick
  // the right one.
  struct FontSlot {
    DataField picture;
    bool wanted;
    bool (*load)(FontTables&, Renderer&, ObjectNumberAllocator&, int, const uint8_t*, size_t);
  };
  // Runs whether or not the text pages are switched on, because a sine scroller may need its font
  // without them.
  const Switches& on = engine.switches;
  const TextPages& pages = engine.effects->textPages;
  // Filled on each call, since what is wanted depends on the switches and on page text that has
  // been loaded by now. Sizes 0, 1 and 2 stand for the 8, 16 and 32 fonts. The 16 font is also
  // loaded for sine scroller 1 and the 32 font for sine scroller 2, even when no page uses them.
  const FontSlot fonts[] = {
      {F08Fields::picture, PagesUseFontSize(pages, 0), LoadFont8},
      {F16Fields::picture, on.sineScroller1Enabled != 0 || PagesUseFontSize(pages, 1), LoadFont16},
      {F32Fields::picture, on.sineScroller2Enabled != 0 || PagesUseFontSize(pages, 2), LoadFont32},
  };
  for (const FontSlot& font : fonts) {
    // Skipping comes before SlotPicture, so no picture is fetched for a font that nothing draws
    // with.
    if (!font.wanted) continue;
    const PictureBytes picture = SlotPicture(*engine.context, font.picture);
    font.load(engine.fx.fonts, *engine.renderer, engine.objectNumbers, 0, picture.data,
              picture.size);
  }
}

// The animated lines build on the parsed page text.
void LoadAnimatedPagesStep(Engine& engine) {
  // Written out by hand because it needs two effect states, while Run passes only one. The text
  // pages' row must have loaded first.
  LoadAnimatedPages(engine.effects->animatedPages, engine.effects->textPages, *engine.context);
}

// Also outside Run, because the draw function takes the renderer instead of the context.
void DrawAnimatedPagesStep(Engine& engine) {
  DrawAnimatedPages(engine.effects->animatedPages, *engine.renderer);
}

// The analyser's state belongs to the music, which feeds it.
void DrawSpectrumLayer(Engine& engine) { DrawSpectrum(engine.spectrum, AnalyserContextOf(engine)); }

// In the load procedure's order: reflection, textured object, bouncing sprites, lens,
// picture band, zoom text, text pages, dot object, fonts, animated pages, starfield, copper,
// moving bars, border bars, logo, background, mask, vector object, 3D bobs, the scrollers.
constexpr EffectEntry kEffects[] = {
    {.name = "reflection",
     .layerType = LayerType::Reflection,
     .enable = &Switches::reflectionEnabled,
     .load = Run<&S::reflection, LoadReflection>,
     .draw = Run<&S::reflection, DrawReflection>},
    {.name = "textured object",
     .layerType = LayerType::TexturedObject,
     .enable = &Switches::texturedObjectEnabled,
     .load = Run<&S::texturedObject, LoadTexturedObject>,
     .draw = Run<&S::texturedObject, DrawTexturedObject>,
     .free = Run<&S::texturedObject, FreeTexturedObject>},
    {.name = "bouncing sprites",
     .layerType = LayerType::BouncingSprites,
     .enable = &Switches::bouncingSpritesEnabled,
     .load = Run<&S::bouncingSprites, LoadBouncingSprites>,
     .draw = Run<&S::bouncingSprites, DrawBouncingSprites>,
     .endOfEntry = FadeOutAtEnd<&S::bouncingSprites, BouncingSpritesReachedEnd>,
     .restart = Run<&S::bouncingSprites, RestartBouncingSprites>},
    {.name = "lens",
     .layerType = LayerType::Lens,
     .enable = &Switches::lensEnabled,
     .load = Run<&S::lens, LoadLens>,
     .draw = Run<&S::lens, DrawLens>},
    {.name = "picture band",
     .layerType = LayerType::PictureBand,
     .enable = &Switches::pictureBandEnabled,
     .load = Run<&S::pictureBand, LoadPictureBand>,
     .draw = Run<&S::pictureBand, DrawPictureBand>},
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
    {.name = "dot object",
     .layerType = LayerType::DotObject,
     .enable = &Switches::dotObjectEnabled,
     .load = Run<&S::dotObject, LoadDotObject>,
     .draw = Run<&S::dotObject, DrawDotObject>},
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
    {.name = "copper",
     .layerType = LayerType::Copper,
     .enable = &Switches::copperEnabled,
     .load = Run<&S::copper, LoadCopper>,
     .draw = Run<&S::copper, DrawCopper>},
    {.name = "moving bars",
     .layerType = LayerType::MovingBars,
     .enable = &Switches::movingBarsEnabled,
     .load = Run<&S::movingBars, LoadMovingBars>,
     .draw = Run<&S::movingBars, DrawMovingBars>},
    {.name = "border bars",
     .layerType = LayerType::BorderBars,
     .enable = &Switches::borderBarsEnabled,
     .load = Run<&S::borderBars, LoadBorderBars>,
     .beforeFirstFrame = Run<&S::borderBars, StartBorderBars>,
     .draw = Run<&S::borderBars, DrawBorderBars>},
    {.name = "logo",
     .layerType = LayerType::Logo,
     .enable = &Switches::logoEnabled,
     .load = Run<&S::logo, LoadLogo>,
     .beforeFirstFrame = Run<&S::logo, StartLogo>,
     .draw = Run<&S::logo, DrawLogo>,
     .endOfEntry = AtEnd<&S::logo, LogoReachedEnd>,
     .startOver = Run<&S::logo, RestartLogo>,
     .free = Run<&S::logo, FreeLogo>},
    {.name = "background picture",
     .layerType = LayerType::Background,
     .enable = &Switches::backgroundEnabled,
     .load = Run<&S::background, LoadBackground>,
     .draw = Run<&S::background, DrawBackground>},
    {.name = "mask",
     .layerType = LayerType::Mask,
     .enable = &Switches::maskEnabled,
     .load = Run<&S::mask, LoadMask>,
     .draw = Run<&S::mask, DrawMask>},
    {.name = "vector object",
     .layerType = LayerType::VectorObject,
     .enable = &Switches::vectorObjectEnabled,
     .load = Run<&S::vectorObject, LoadVectorObject>,
     .draw = Run<&S::vectorObject, DrawVectorObject>},
    {.name = "3D bobs",
     .layerType = LayerType::Bobs,
     .enable = &Switches::bobsEnabled,
     .load = Run<&S::bobs, LoadBobs3D>,
     .draw = Run<&S::bobs, DrawBobs3D>,
     .free = Run<&S::bobs, FreeBobs3D>},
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

// The span points at a constant array that lasts for the whole program, so callers may keep
// references to its rows. The text pages and the animated pages have the same layer type and
// switch, so a search by layer type must not stop at the first match.
std::span<const EffectEntry> EffectTable() { return kEffects; }

// The entry must be a reference into EffectTable(), not a copy, because its row number is worked
// out from its address.
bool EffectSwitchedOn(const Engine& engine, const EffectEntry& entry) {
  // Only the fonts row has no switch; LoadFonts decides for itself what is needed.
  if (entry.enable == nullptr) return true;
  // The distance from the start of the array is the row number: 0 for the reflection, 8 for the
  // fonts.
  const size_t row = static_cast<size_t>(&entry - kEffects);
  // Once NoteEffectsBuilt has run, its record wins over the live switch. A scroll text code can
  // change the logo's switch during a run, and that must not make a logo that was never built
  // count as on. Before then the record is empty, and the switch decides.
  if (row < engine.effectsBuilt.size()) return engine.effectsBuilt[row];
  return engine.switches.*entry.enable != 0;
}

// Stores one flag per row in table order, which is what EffectSwitchedOn indexes by. Clearing
// first lets a second call replace the record instead of appending to it.
void NoteEffectsBuilt(Engine& engine) {
  engine.effectsBuilt.clear();
  for (const EffectEntry& entry : kEffects)
    engine.effectsBuilt.push_back(entry.enable == nullptr || engine.switches.*entry.enable != 0);
}

// Defined here because the delete needs the complete EffectStates type to run the members'
// destructors, and other code sees only its declaration.
void EffectStatesDeleter::operator()(EffectStates* states) const { delete states; }

// The parentheses value-initialise the struct, so plain members without an initialiser of their
// own start at zero.
EffectStatesPointer MakeEffectStates() { return EffectStatesPointer(new EffectStates()); }

// One specialisation per state type, from here to the text scrollers. The type appears only in the
// return type, so callers have to name it, as in EffectState<Lens>(engine). The reference is to
// the live state and is valid as long as the engine keeps the same EffectStates object. A new
// effect needs a member there, a specialisation here and usually a row in the table.
template <>
Reflection& EffectState(Engine& engine) { return engine.effects->reflection; }
template <>
TexturedObject& EffectState(Engine& engine) { return engine.effects->texturedObject; }
template <>
BouncingSprites& EffectState(Engine& engine) { return engine.effects->bouncingSprites; }
template <>
Lens& EffectState(Engine& engine) { return engine.effects->lens; }
template <>
PictureBand& EffectState(Engine& engine) { return engine.effects->pictureBand; }
template <>
ZoomText& EffectState(Engine& engine) { return engine.effects->zoomText; }
// LoadFonts and the animated pages read this state as well, so a change to it can affect more than
// the text pages' own row.
template <>
TextPages& EffectState(Engine& engine) { return engine.effects->textPages; }
template <>
DotObject& EffectState(Engine& engine) { return engine.effects->dotObject; }
template <>
AnimatedPages& EffectState(Engine& engine) { return engine.effects->animatedPages; }
template <>
Starfield& EffectState(Engine& engine) { return engine.effects->starfield; }
template <>
Copper& EffectState(Engine& engine) { return engine.effects->copper; }
template <>
MovingBars& EffectState(Engine& engine) { return engine.effects->movingBars; }
template <>
BorderBars& EffectState(Engine& engine) { return engine.effects->borderBars; }
template <>
Logo& EffectState(Engine& engine) { return engine.effects->logo; }
template <>
Background& EffectState(Engine& engine) { return engine.effects->background; }
template <>
Mask& EffectState(Engine& engine) { return engine.effects->mask; }
template <>
VectorObject& EffectState(Engine& engine) { return engine.effects->vectorObject; }
template <>
Bobs3D& EffectState(Engine& engine) { return engine.effects->bobs; }
// One state serves both sine scrollers; their separate settings are picked by number inside it, as
// SineScrollSpeed does.
template <>
SineScrollers& EffectState(Engine& engine) { return engine.effects->sineScrollers; }
template <>
TextScrollers& EffectState(Engine& engine) { return engine.effects->textScrollers; }

// A number outside the scrollers reads as 0 instead of indexing past the settings. The random
// speed code draws from 1 to 5, so a current speed of 0 excludes none of them.
int32_t SineScrollSpeed(Engine& engine, int scroller) {
  const SineScrollers& scrollers = engine.effects->sineScrollers;
  return scroller >= 0 && scroller < kSineScrollerCount ? scrollers.settings[scroller].scrollSpeed
                                                        : 0;
}

// Goes through the effect's own function with the context instead of writing the setting directly,
// so engine.context must already be set.
void SetSineScrollSpeed(Engine& engine, int scroller, int32_t speed) {
  SetSineScrollerSpeed(engine.effects->sineScrollers, *engine.context, scroller, speed);
}

}  // namespace brontavel
