/*
 * Builds the engine and the narrower contexts that effects, music and analyser work through. The
 * effects' context is stored in the engine, while the music's and the analyser's are put together
 * afresh on each call.
 */
#include "loop/engine.h"

#include "loop/control_codes.h"

namespace brontavel {

Engine::Engine(uint8_t* slotBlock, Backend& platformBackend)
    : slots(slotBlock), backend(platformBackend) {
  ConnectControlCodes(*this);
}

void OpenEffectContext(Engine& engine) {
  // Braces, not emplace's parentheses: clang 14 cannot build an aggregate from them.
  engine.context.emplace(EffectContext{*engine.renderer, engine.backend, engine.fx, engine.slots,
                                       engine.slotData, engine.arena, engine.objectNumbers,
                                       engine.screen, engine.switches, engine.controls,
                                       engine.layerEntries});
}

MusicContext MusicContextOf(Engine& engine) {
  return {engine.backend, engine.slots, engine.slotData, engine.arena, engine.switches};
}

// The renderer must exist, since it is dereferenced here; MusicContextOf does without it.
AnalyserContext AnalyserContextOf(Engine& engine) {
  return {*engine.renderer, engine.backend,  engine.slots,    engine.slotData,
          engine.arena,     engine.objectNumbers, engine.switches, engine.music,
          engine.screen.transparentColour};
}

// Works before the renderer is made too: numbers are then sought against an in-memory object
// space.
int NextFreeObjectNumber(Engine& engine) {
  if (engine.renderer) return NextFreeObjectNumber(engine.objectNumbers, *engine.renderer);
  return NextFreeObjectNumber(engine.objectNumbers, InMemoryObjectSpace());
}

}  // namespace brontavel
