#include "effects/effect_context.h"

#include "platform/render.h"

namespace brontavel {

int NextFreeObjectNumber(EffectContext& context) {
  return NextFreeObjectNumber(context.objectNumbers, context.renderer);
}

const uint8_t* GetSlotData(EffectContext& context, SlotId slot, size_t offset, int32_t size) {
  return GetSlotData(context.slotData, context.arena, context.slots, slot, offset, size);
}

PictureBytes SlotPicture(EffectContext& context, SlotId slot, size_t offset, size_t fieldWidth) {
  return SlotPicture(context.slotData, context.arena, context.slots, slot, offset, fieldWidth);
}

}  // namespace brontavel
