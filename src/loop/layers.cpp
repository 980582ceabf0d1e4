/*
 * Passes the schedule's events on to the effect table by scanning its rows, so rows that share a
 * layer draw and react in table order. A row takes part only when it has the function and its
 * effect is switched on.
 */
#include "loop/layers.h"

#include "loop/effect_table.h"
#include "loop/engine.h"

namespace brontavel {
namespace {

bool AnyDelayedEntry(const Schedule& schedule, int layerType) {
  for (const ScheduleEntry& entry : schedule.entries) {
    if (entry.delayed && entry.layerType == layerType) return true;
  }
  return false;
}

}  // namespace

void DrawLayer(Engine& engine, int layerType) {
  for (const EffectEntry& effect : EffectTable()) {
    if (effect.layerType == layerType && effect.draw && EffectSwitchedOn(engine, effect))
      effect.draw(engine);
  }
}

void LayerReachedEnd(Engine& engine, ScheduleEntry& entry) {
  for (const EffectEntry& effect : EffectTable()) {
    if (effect.layerType == entry.layerType && effect.endOfEntry && EffectSwitchedOn(engine, effect))
      effect.endOfEntry(engine, entry);
  }
}

void RestartDelayedLayers(Engine& engine) {
  for (const EffectEntry& effect : EffectTable()) {
    // One call per row, however many entries name its layer. A load does not clear the delayed
    // flag, so it counts in later rounds too.
    if (effect.restart && EffectSwitchedOn(engine, effect) &&
        AnyDelayedEntry(engine.schedule, effect.layerType))
      effect.restart(engine);
  }
}

void LayersStartOver(Engine& engine) {
  for (const EffectEntry& effect : EffectTable()) {
    if (effect.startOver && EffectSwitchedOn(engine, effect)) effect.startOver(engine);
  }
}

}  // namespace brontavel
