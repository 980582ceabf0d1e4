#include "fxlib/slot_picture.h"

#include <algorithm>

namespace brontavel {

PictureBytes SlotPicture(SlotDataState& state, MemoryArena& arena, const Slots& slots, SlotId id,
                         size_t payloadOffset, size_t fieldWidth) {
  const size_t fieldBytes = std::min(fieldWidth, slots.bytesFrom(id, payloadOffset));
  if (fieldBytes == 0) return {};
  const uint8_t* field = slots.payload(id) + payloadOffset;
  const uint8_t* data = GetSlotData(state, arena, field, 0, fieldBytes);
  // Plain bytes keep the size 0 they were asked with: the field bounds them.
  if (data == field) return {data, fieldBytes};
  return {data, static_cast<size_t>(std::max(0, state.lastDataSize))};
}

}  // namespace brontavel
