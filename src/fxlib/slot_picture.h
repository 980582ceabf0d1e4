// A picture held in a data field of a slot: the bytes GetSlotData makes usable, and how many.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/arena.h"
#include "core/slot_data.h"
#include "core/slots.h"

namespace brontavel {

struct PictureBytes {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// The data field (record k of an array) holds field.width bytes; a packed block in it is
// unpacked, plain bytes are used in place.
PictureBytes SlotPicture(SlotDataState& state, MemoryArena& arena, const Slots& slots,
                         DataField field, uint32_t record = 0);

}  // namespace brontavel
