/*
 * Passes the engine's own parts to the allocator and the slot reader; until a renderer exists,
 * numbers are checked against a temporary in-memory object space.
 */
#include "core/engine.h"

namespace brontavel {

int NextFreeObjectNumber(Engine& engine) {
  if (engine.renderer) return NextFreeObjectNumber(engine.objectNumbers, *engine.renderer);
  return NextFreeObjectNumber(engine.objectNumbers, InMemoryObjectSpace());
}

const uint8_t* GetSlotData(Engine& engine, SlotId slot, size_t offset, int32_t size) {
  return GetSlotData(engine.slotData, engine.arena, engine.slots.payload(slot) + offset, size,
                     engine.slots.bytesFrom(slot, offset));
}

}  // namespace brontavel
