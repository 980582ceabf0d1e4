// The engine: every value a run of the demo owns, in one struct, so that a test can make
// as many fresh engines as it likes over slot blocks it built.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/arena.h"
#include "core/object_numbers.h"
#include "core/options.h"
#include "core/slot_data.h"
#include "core/slots.h"
#include "core/switches.h"

namespace brontavel {

constexpr int kScheduleEntries = 21;

struct Engine {
  explicit Engine(uint8_t* slotBlock) : slots(slotBlock) {}

  Slots slots;
  MemoryArena arena;
  SlotDataState slotData;
  ObjectNumberAllocator objectNumbers;
  Switches switches{};
  CommandLine commandLine;
  std::string temporaryFilePath;  // the one temporary file shutdown deletes
  int exitCode = 0;
};

}  // namespace brontavel
