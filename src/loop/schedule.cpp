/*
 * Turns the platform's millisecond clock into schedule steps that show and hide layer entries.
 * LoadSchedule fills the entries from the slots, then ScheduleStep runs once a frame and, when a
 * step is due, handles starts, ends and the change of round. The fade overlay is shared with the
 * frame loop: StartOver sets its direction while DrawFadeOverlay moves its level, so a faded round
 * change spans many frames.
 */
#include "loop/schedule.h"

#include "core/slot_fields.h"
#include "loop/engine.h"
#include "loop/layers.h"
#include "music/analyser.h"
#include "music/playback.h"

namespace brontavel {
namespace {

constexpr int64_t kMillisecondsPerUnit = 25;
static_assert(RGIFields::layerType.count == kScheduleEntries);

// Matching by equality works because the counter grows by exactly one between calls. Reaching the
// start here is also what arms the entry's end.
void RunStarts(Schedule& schedule) {
  if (schedule.waitingToStartCount == 0) return;
  for (ScheduleEntry& entry : schedule.entries) {
    if (!entry.waitingToStart || entry.startStep != schedule.stepCounter) continue;
    --schedule.waitingToStartCount;
    ++schedule.waitingToEndCount;
    entry.visible = 1;
    entry.waitingToStart = 0;
    entry.waitingToEnd = 1;
  }
}

void RunEnds(Engine& engine) {
  Schedule& schedule = engine.schedule;
  if (schedule.waitingToEndCount == 0) return;
  for (ScheduleEntry& entry : schedule.entries) {
    if (!entry.waitingToEnd || entry.endStep != schedule.stepCounter) continue;
    --schedule.waitingToEndCount;
    entry.visible = 0;
    entry.waitingToEnd = 0;
    LayerReachedEnd(engine, entry);
  }
}

// Runs at each step past the length until the level is 255. With fading, a climb from 0 takes 51
// frames at 5 a frame, and earlier calls return; without it, the level goes to 255 and back to 0
// in one call, so no black frame appears.
void StartOver(Engine& engine) {
  Schedule& schedule = engine.schedule;
  FadeOverlay& fade = engine.fade;
  if (schedule.fadeBetweenRounds) {
    fade.step = kFadeSpeed;
  } else {
    fade.level = 255;
  }
  if (fade.level != 255) return;

  if (schedule.fadeBetweenRounds) {
    PlatformSleep(engine, 500);
    fade.step = -kFadeSpeed;
  } else {
    fade.level = 0;
  }
  schedule.stepCounter = 0;
  ++schedule.startOvers;
  schedule.waitingToEndCount = 0;
  RestartDelayedLayers(engine);
  LoadSchedule(engine);
  if (engine.fade.sprite == 0) schedule.fadeBetweenRounds = 0;  // no overlay to fade with
  LayersStartOver(engine);
}

}  // namespace

void LoadSchedule(Engine& engine) {
  const Slots& slots = engine.slots;
  Schedule& schedule = engine.schedule;
  schedule.scheduleLength = slots.int32(RGIFields::scheduleLength);
  // 64-bit: a slot's step units times 25 need not fit 32 bits.
  schedule.stepLength = slots.int32(RGIFields::stepUnits) * kMillisecondsPerUnit;
  schedule.infoOverlay = slots.int32(RGIFields::infoOverlay);
  schedule.fadeBetweenRounds = slots.int32(RGIFields::fadeBetweenRounds);
  for (int i = 0; i < kScheduleEntries; ++i) {
    const uint32_t record = static_cast<uint32_t>(i);
    ScheduleEntry& entry = schedule.entries[i];
    const int32_t on = slots.int32(RGIFields::on, record);
    entry.layerType = slots.int32(RGIFields::layerType, record);
    entry.visible = on;
    entry.waitingToStart = on;
    // The count of entries waiting to end is 0 at every load; an end armed in the last
    // round would otherwise use up another entry's end in this one.
    entry.waitingToEnd = 0;
    entry.startStep = slots.int32(RGIFields::startStep, record);
    entry.endStep = slots.int32(RGIFields::endStep, record);
    if (on != 0 && entry.startStep != 0) {
      ++schedule.waitingToStartCount;
      entry.visible = 0;
      entry.delayed = 1;
    }
  }
  schedule.stepBase = PlatformMilliseconds(engine);
}

void ScheduleStep(Engine& engine) {
  Schedule& schedule = engine.schedule;
  const uint32_t now = PlatformMilliseconds(engine);
  // The unsigned difference stays right when the clock wraps. Lateness is dropped: with 100 ms
  // steps, a frame 130 ms after the base advances one step, and the next is due at 230 ms.
  if (static_cast<int64_t>(now - schedule.stepBase) < schedule.stepLength) return;
  schedule.stepBase = now;
  ++schedule.stepCounter;
  // Starts go first, so an entry with equal start and end steps is hidden again before drawing.
  RunStarts(schedule);
  RunEnds(engine);
  if (schedule.scheduleLength > 0 && schedule.stepCounter > schedule.scheduleLength &&
      engine.exitState == 0) {
    StartOver(engine);
  }
  if (engine.slots.int32(SPCFields::watchFlag) != 0)
    RestartWatch(engine.music, engine.spectrum, MusicContextOf(engine));
}

int FindLayerEntry(const Schedule& schedule, int layerType) {
  for (int i = 0; i < kScheduleEntries; ++i) {
    if (schedule.entries[i].layerType == layerType) return i;
  }
  return layerType;
}

void SetEntryVisible(Schedule& schedule, int layerType, int32_t visible) {
  const int entry = FindLayerEntry(schedule, layerType);
  // The lookup may return a layer type beyond the table, such as 30, hence the range check.
  if (entry >= 0 && entry < kScheduleEntries) schedule.entries[entry].visible = visible;
}

}  // namespace brontavel
