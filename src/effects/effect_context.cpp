/*
 * Each function takes the parts it needs out of the context and forwards them to the overload of
 * the same name, so effects pass one context instead of its separate members.
 */
#include "effects/effect_context.h"

#include "platform/render.h"

namespace brontavel {

int NextFreeObjectNumber(EffectContext& context) {
  return NextFreeObjectNumber(context.objectNumbers, context.renderer);
}

const uint8_t* GetSlotData(EffectContext& context, DataField field, int32_t size,
                           uint32_t record) {
  return GetSlotData(context.slotData, context.arena, context.slots, field, size, record);
}

PictureBytes SlotPicture(EffectContext& context, DataField field, uint32_t record) {
  return SlotPicture(context.slotData, context.arena, context.slots, field, record);
}

}  // namespace brontavel
