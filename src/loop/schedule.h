// The layer schedule: which layers the frame loop draws, in which order, from which step to
// which, and the start-over after the schedule's length.
#pragma once

#include <array>
#include <cstdint>

namespace brontavel {

struct Engine;

constexpr int kScheduleEntries = 21;

struct ScheduleEntry {
  int32_t layerType;
  int32_t visible;
  int32_t waitingToStart;
  int32_t waitingToEnd;
  int32_t startStep;
  int32_t endStep;
  int32_t delayed;  // on with a start step; stays set once set
};

struct Schedule {
  std::array<ScheduleEntry, kScheduleEntries> entries{};
  int64_t stepLength = 0;  // milliseconds
  int32_t scheduleLength = 0;
  int32_t waitingToStartCount = 0;
  int32_t waitingToEndCount = 0;
  int32_t infoOverlay = 0;
  int32_t fadeBetweenRounds = 0;
  int32_t stepCounter = 0;
  uint32_t stepBase = 0;
  int32_t startOvers = 0;  // rounds begun after the first
};

void LoadSchedule(Engine& engine);
void ScheduleStep(Engine& engine);
// The first entry drawing layerType, or layerType itself when none does.
int FindLayerEntry(const Schedule& schedule, int layerType);
// Sets the visible flag of the entry FindLayerEntry gives, if there is one.
void SetEntryVisible(Schedule& schedule, int layerType, int32_t visible);

}  // namespace brontavel
