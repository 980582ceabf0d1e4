#include "loop/frame_loop.h"

#include "display/display.h"
#include "display/window_skin.h"
#include "loop/effect_table.h"
#include "loop/engine.h"
#include "loop/info_overlay.h"
#include "loop/keys.h"
#include "loop/layers.h"
#include "loop/schedule.h"
#include "music/analyser.h"
#include "platform/signals.h"

namespace brontavel {
namespace {

constexpr int kOverlaySize = 64;

void BeforeFirstFrame(Engine& engine) {
  // The logo's movie starts before the analyser; nothing the effects set up here depends
  // on what follows.
  for (const EffectEntry& effect : EffectTable()) {
    if (effect.beforeFirstFrame && EffectSwitchedOn(engine, effect))
      effect.beforeFirstFrame(engine);
  }
  SetupSpectrum(engine.spectrum, AnalyserContextOf(engine));
  const uint32_t clear = engine.screen.clearColour;
  engine.clearRed = clear & 255;
  engine.clearGreen = (clear >> 8) & 255;
  engine.clearBlue = (clear >> 16) & 255;

  const bool windowed = engine.screen.displayMode != kFullScreen;
  if (engine.switches.fadeEnabled && (windowed || !engine.switches.copperEnabled)) {
    CreateFadeOverlay(engine);
  }
  // Also when the overlay could not be made: there is nothing to fade between rounds with.
  if (engine.fade.sprite == 0) engine.schedule.fadeBetweenRounds = 0;
  SkinSources sources{engine.slots, engine.slotData, engine.arena, engine.objectNumbers,
                      *engine.renderer};
  BuildWindowSkin(engine.skin, engine.screen, engine.switches.skinEnabled, sources,
                  engine.backend);
  ShowDemoWindow(engine.screen, engine.backend);
  engine.schedule.stepBase = PlatformMilliseconds(engine);
}

uint32_t ClearPixel(const Engine& engine) {
  return (uint32_t{engine.clearRed} << 16) | (uint32_t{engine.clearGreen} << 8) | engine.clearBlue;
}

// The frame's 3D pass as every effect expects it: cleared, depth test on, filtered. Its
// colour buffer is the back buffer, cleared to the same colour just before, so only the
// depth is left to clear.
void OpenFramePass(Engine& engine) {
  Renderer& renderer = *engine.renderer;
  renderer.begin3D(kBackBuffer);
  renderer.setDepthTest(true);
  renderer.setProjectionMatrix(DefaultProjectionMatrix());
  renderer.setBilinearFiltering(true);
  renderer.clearDepth();
}

void CloseFramePass(Engine& engine) {
  engine.renderer->setDepthTest(false);
  engine.renderer->end3D();
}

}  // namespace

// The effects are built in the table's order, each when its switch is on, and last the
// schedule.
void LoadEffects(Engine& engine) {
  NoteEffectsBuilt(engine);
  for (const EffectEntry& effect : EffectTable()) {
    if (effect.load && EffectSwitchedOn(engine, effect)) effect.load(engine);
  }
  LoadSchedule(engine);
}

void ReadEffectSettings(Engine& engine) {
  for (const EffectEntry& effect : EffectTable()) {
    if (effect.readSettings) effect.readSettings(engine);
  }
}

void FreeEffects(Engine& engine) {
  const auto table = EffectTable();
  for (auto effect = table.rbegin(); effect != table.rend(); ++effect) {
    if (effect->free && EffectSwitchedOn(engine, *effect)) effect->free(engine);
  }
}

void CreateFadeOverlay(Engine& engine) {
  Renderer& renderer = *engine.renderer;
  const int number = NextFreeObjectNumber(engine);
  if (number == kNoObjectNumber || !renderer.createSprite(number, kOverlaySize, kOverlaySize, true))
    return;
  // Magenta is the key, so the new sprite's black is drawn.
  renderer.setSpriteTransparentColour(number, 255, 0, 255);
  renderer.createSprite3D(number);
  renderer.zoomSprite3D(number, engine.screen.W, engine.screen.H);
  engine.fade = {number, 255, -kFadeSpeed};
}

void DrawFadeOverlay(Engine& engine) {
  FadeOverlay& fade = engine.fade;
  if (fade.step != 0) {
    fade.level += fade.step;
    if (fade.level > 255) fade.level = 255, fade.step = 0;
    if (fade.level < 0) fade.level = 0, fade.step = 0;
  }
  if (fade.level != 0 && fade.sprite != 0)
    engine.renderer->showSprite3D(fade.sprite, 0, 0, fade.level);
  if (fade.level == 255 && engine.exitState != kRunning) {
    engine.renderer->clearViewport(0);
    engine.renderer->clear(0);
    engine.exitState = kEnding;
  }
}

void RunFrameLoop(Engine& engine) {
  BeforeFirstFrame(engine);
  Renderer& renderer = *engine.renderer;
  const bool windowed = engine.screen.displayMode != kFullScreen;
  const auto table = EffectTable();
  while (engine.frameLimit < 0 || engine.framesShown < engine.frameLimit) {
    renderer.setScreenDrawsSkipped(engine.framesShown < engine.firstDrawnFrame);
    for (const EffectEntry& effect : table) {
      if (effect.beforeClear && EffectSwitchedOn(engine, effect)) effect.beforeClear(engine);
    }
    renderer.clear(ClearPixel(engine));
    ScheduleStep(engine);
    OpenFramePass(engine);
    for (const ScheduleEntry& entry : engine.schedule.entries) {
      if (entry.visible) DrawLayer(engine, entry.layerType);
    }
    DrawFadeOverlay(engine);
    CloseFramePass(engine);
    if (engine.schedule.infoOverlay) DrawInformationOverlay(engine);
    engine.backend.present(renderer.backBuffer());
    ++engine.framesShown;
    if (windowed) {
      WindowHousekeeping(engine.screen, engine.switches, engine.fade.sprite != 0, engine.backend);
    }
    if (!PollKeys(engine)) return;
    if (engine.exitState == kEnding) return;
    // Asked to end from outside: no fade, the shutdown follows at once.
    if (EndRequested()) return;
  }
}

}  // namespace brontavel
