// GetSlotData: the usable bytes of a data field, which may hold the data itself, a packed
// block, or (with a negative size) the path of a file to read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/arena.h"
#include "core/slots.h"

namespace brontavel {

// Larger unpacked lengths are taken for a malformed block rather than allocated.
constexpr int32_t kMaxUnpackedLength = 256 * 1024 * 1024;

struct SlotDataState {
  const uint8_t* lastDataAddress = nullptr;
  int32_t lastDataSize = 0;
};

// fieldBytes: how many bytes the field holds from address on (the rest of its slot); no read
// goes past them. Blocks made here live in the arena until it frees all.
const uint8_t* GetSlotData(SlotDataState& state, MemoryArena& arena, const uint8_t* address,
                           int32_t size, size_t fieldBytes);

// The same for a data field of the slot layout (record k of an array), bounded by its width.
const uint8_t* GetSlotData(SlotDataState& state, MemoryArena& arena, const Slots& slots,
                           DataField field, int32_t size, uint32_t record = 0);

}  // namespace brontavel
