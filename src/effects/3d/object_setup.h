// What the 3D bobs and the vector object set up alike at load: the description text from a
// data field of their slot (plain or packed), and the swings of their centre.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/slots.h"
#include "display/screen.h"
#include "fxlib/motion.h"

namespace brontavel {

struct EffectContext;

struct DescriptionBytes {
  const uint8_t* begin = nullptr;
  const uint8_t* end = nullptr;
};

// A data field with its stored length: an unpacked block runs for its unpacked size, plain
// text for the stored length cut to the field.
DescriptionBytes SlotDescription(EffectContext& context, DataField field,
                                 int32_t storedLength);

// In full screen a non-zero X or Y step swings that axis by W / 3 or (H - B) / 6; a
// non-zero Z step swings Z by the slot's Z position. Phases stay as they are.
void SetCentreSwings(CentreAxis& x, CentreAxis& y, CentreAxis& z, const Screen& screen,
                     float stepX, float stepY, float stepZ, int32_t zPosition);

}  // namespace brontavel
