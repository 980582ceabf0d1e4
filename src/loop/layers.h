// The layer types of the schedule and what each one means to the frame loop: which effect
// draws it, and how an effect reacts when the schedule ends its entry or starts over.
#pragma once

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

// Draws the effect of one visible entry; types outside 0..20 and effects that were never
// built draw nothing.
void DrawLayer(Engine& engine, int layerType);

// The schedule hid the entry at its end step.
void LayerReachedEnd(Engine& engine, ScheduleEntry& entry);

// At a start-over, for an entry that waited for its start step: the scroller kinds to build
// again (1 first sine scroller, 2 second, 4 text scrollers).
inline constexpr int kTextScrollersBit = 4;
int LayerRestartsDelayed(Engine& engine, const ScheduleEntry& entry);
void RecreateScrollers(Engine& engine, int scrollerMask);

// At a start-over, after the schedule was loaded again.
void LayersStartOver(Engine& engine);

}  // namespace brontavel
