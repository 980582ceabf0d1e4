// The effect table: one row per effect in the load procedure's fixed order, with its layer,
// its switch and the functions the loop calls. Each row fills in only what its effect has;
// the loop skips the empty ones. Adding an effect is its source pair, its state in
// EffectStates (loop/effect_states.h) and one row in effect_table.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "core/switches.h"

namespace brontavel {

struct Engine;
struct EffectStates;
struct ScheduleEntry;

inline constexpr int kNoLayer = -1;

struct EffectEntry {
  const char* name;
  int layerType = kNoLayer;  // the schedule's layer the row draws; kNoLayer for none
  // The row's functions run only while this switch is on (not 0); null: always.
  int32_t Switches::*enable = nullptr;
  void (*readSettings)(Engine&) = nullptr;  // at start-up, on or off
  void (*load)(Engine&) = nullptr;
  // Once after the load, before the first frame: what the effect sets up when the frame
  // loop starts.
  void (*beforeFirstFrame)(Engine&) = nullptr;
  void (*beforeClear)(Engine&) = nullptr;  // every frame before the screen is cleared
  void (*draw)(Engine&) = nullptr;         // every frame its layer's entry is visible
  // The schedule hid the entry at its end step; an effect that fades out by itself may show
  // it again.
  void (*endOfEntry)(Engine&, ScheduleEntry&) = nullptr;
  // At a start-over, before the schedule loads again, when an entry of its layer waited for
  // its start step.
  void (*restart)(Engine&) = nullptr;
  void (*startOver)(Engine&) = nullptr;  // every start-over, after the schedule loaded again
  void (*functionKey)(Engine&, int k, bool trackSwitched) = nullptr;  // F1..F10 as 0..9
  void (*free)(Engine&) = nullptr;  // at shutdown, last row first
};

std::span<const EffectEntry> EffectTable();

// Whether the row's functions run now: its switch is on, or, once the effects are loaded, it
// was on at the load. The logo's and the bouncing sprites' switches keep their show state at
// run time (0 once they have faded out), so after the load the switch itself no longer says
// whether the effect exists.
bool EffectSwitchedOn(const Engine& engine, const EffectEntry& entry);

// At the load: remembers for every row whether its switch is on.
void NoteEffectsBuilt(Engine& engine);

// The engine owns its effect states through this; only the table sees inside.
struct EffectStatesDeleter {
  void operator()(EffectStates* states) const;
};
using EffectStatesPointer = std::unique_ptr<EffectStates, EffectStatesDeleter>;
EffectStatesPointer MakeEffectStates();

// One effect's state in the engine, for tests and tools that look inside a run; defined for
// the state type of every effect in EffectStates.
template <typename State>
State& EffectState(Engine& engine);

// The sine scrollers' scroll speeds, for the scroll text's codes.
int32_t SineScrollSpeed(Engine& engine, int scroller);
void SetSineScrollSpeed(Engine& engine, int scroller, int32_t speed);

}  // namespace brontavel
