// The window skin: a second window, a little larger than the demo window, painted with
// the skin picture, with one key colour see-through so the demo shows through it.
#pragma once

#include <cstdint>

#include "core/arena.h"
#include "core/object_numbers.h"
#include "core/slot_data.h"
#include "core/slots.h"
#include "display/screen.h"
#include "platform/platform.h"

namespace brontavel {

struct WindowSkin {
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  int32_t sizePercent = 0;
  uint32_t keyColour = 0;  // slot encoding
  int imageNumber = kNoObjectNumber;
  Surface image;  // the picture at the configured size plus the border
};

// What building the skin needs of the run.
struct SkinSources {
  const Slots& slots;
  SlotDataState& slotData;
  MemoryArena& arena;
  ObjectNumberAllocator& objectNumbers;
  const ObjectSpace& objects;
};

// Opens the skin window, or closes it when it is open already. Only with the skin switch
// on; full screen has switched it off.
void BuildWindowSkin(WindowSkin& skin, const Screen& screen, int32_t skinEnabled,
                     const SkinSources& sources, Backend& backend);

}  // namespace brontavel
