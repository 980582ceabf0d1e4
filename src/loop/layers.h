// The layer types of the schedule and what each one means to the frame loop: the effect
// table's rows on that layer draw it and react when the schedule ends its entry or starts
// over.
#pragma once

#include <cstdint>

#include "effects/effect_context.h"
#include "loop/schedule.h"

namespace brontavel {

struct Engine;

namespace LayerType {
constexpr int Copper = 0, Background = 1, MovingBars = 2, Starfield = 3, BorderBars = 4,
              DotObject = 5, VectorObject = 6, BouncingSprites = 7, Bobs = 8, Logo = 9,
              TextScrollers = 10, SineScroller1 = 11, SineScroller2 = 12, TextPages = 13,
              Mask = 14, Spectrum = 15, TexturedObject = 16, Reflection = 17, ZoomText = 18,
              Lens = 19, PictureBand = 20;
}

// The schedule's entries as effects see them.
class ScheduleLayerEntries : public LayerEntries {
 public:
  explicit ScheduleLayerEntries(Schedule& schedule) : schedule_(schedule) {}
  void setVisible(int layerType, int32_t visible) override {
    SetEntryVisible(schedule_, layerType, visible);
  }

 private:
  Schedule& schedule_;
};

// Draws the effects of one visible entry; types no row draws, and effects that were never
// built, draw nothing.
void DrawLayer(Engine& engine, int layerType);

// The schedule hid the entry at its end step.
void LayerReachedEnd(Engine& engine, ScheduleEntry& entry);

// At a start-over, before the schedule loads again: builds again the effects of every
// layer whose entry waited for its start step.
void RestartDelayedLayers(Engine& engine);

// At a start-over, after the schedule was loaded again.
void LayersStartOver(Engine& engine);

}  // namespace brontavel
