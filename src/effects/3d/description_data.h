// The description text a 3D effect keeps in a data field of its slot, plain or packed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/slots.h"

namespace brontavel {

struct EffectContext;

struct DescriptionBytes {
  const uint8_t* begin = nullptr;
  const uint8_t* end = nullptr;
};

// The field at payload offset with its stored length: an unpacked block runs for its
// unpacked size, plain text for the stored length cut to the slot.
DescriptionBytes SlotDescription(EffectContext& context, SlotId slot, size_t offset,
                                 int32_t storedLength);

}  // namespace brontavel
