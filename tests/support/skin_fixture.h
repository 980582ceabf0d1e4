// The window skin over a slot image: its settings put into the slot, and what building it
// needs besides the screen and the backend.
#pragma once

#include <cstdint>
#include <vector>

#include "display/window_skin.h"
#include "support/slot_image.h"

namespace brontavel::test {

// A skin picture as the editor stores it: a BMP file in the slot, raw or packed, with
// magenta as its key colour.
void PutSkin(SlotImage& image, int32_t offsetX, int32_t offsetY, int32_t percent,
             const std::vector<uint8_t>& picture, bool packed = false);

// The skin itself and what building it takes from the engine.
struct SkinFixture : WindowSkin {
  explicit SkinFixture(SlotImage& image) : slots(image.slots()) {}

  // Opens the skin window, or closes it when it is open already.
  void build(const Screen& screen, int32_t skinEnabled, Backend& backend);

  Slots slots;
  SlotDataState slotData;
  MemoryArena arena;
  ObjectNumberAllocator numbers;
  InMemoryObjectSpace objects;
};

}  // namespace brontavel::test
