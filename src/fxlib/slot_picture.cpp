#include "fxlib/slot_picture.h"

#include <algorithm>

namespace brontavel {

PictureBytes SlotPicture(SlotDataState& state, MemoryArena& arena, const Slots& slots,
                         DataField field, uint32_t record) {
  if (field.width == 0) return {};
  const uint8_t* bytes = slots.data(field, record);
  const uint8_t* data = GetSlotData(state, arena, bytes, 0, field.width);
  // Plain bytes keep the size 0 they were asked with: the field bounds them.
  if (data == bytes) return {data, field.width};
  return {data, static_cast<size_t>(std::max(0, state.lastDataSize))};
}

}  // namespace brontavel
