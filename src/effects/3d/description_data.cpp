/*
 * Finds a description's bytes with GetSlotData and returns them as a begin and end pair. The
 * length is read from the shared slotData after that call, and a negative one gives an empty
 * range.
 */
#include "effects/3d/description_data.h"

#include <algorithm>

#include "effects/effect_context.h"

namespace brontavel {

DescriptionBytes SlotDescription(EffectContext& context, SlotId slot, size_t offset,
                                 int32_t storedLength) {
  const uint8_t* field = context.slots.payload(slot) + offset;
  const uint8_t* data = GetSlotData(context, slot, offset, storedLength);
  size_t length = static_cast<size_t>(std::max(0, context.slotData.lastDataSize));
  if (data == field) length = std::min(length, context.slots.bytesFrom(slot, offset));
  return {data, data + length};
}

}  // namespace brontavel
