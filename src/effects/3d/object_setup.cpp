/*
 * Turns slot values into what the library takes at load: a begin and end pointer for the
 * description, and an amplitude and step for a centre axis that swings.
 */
#include "effects/3d/object_setup.h"

#include <algorithm>

#include "effects/effect_context.h"

namespace brontavel {

DescriptionBytes SlotDescription(EffectContext& context, DataField field,
                                 int32_t storedLength) {
  const uint8_t* bytes = context.slots.data(field);
  const uint8_t* data = GetSlotData(context, field, storedLength);
  // The size is valid only after the GetSlotData call above, and a negative one counts as empty.
  size_t length = static_cast<size_t>(std::max(0, context.slotData.lastDataSize));
  // A size of 500 in a field 200 bytes wide gives 200.
  if (data == bytes) length = std::min<size_t>(length, field.width);
  return {data, data + length};
}

void SetCentreSwings(CentreAxis& x, CentreAxis& y, CentreAxis& z, const Screen& screen,
                     float stepX, float stepY, float stepZ, int32_t zPosition) {
  if (screen.displayMode == kFullScreen) {
    if (stepX != 0) {
      // Whole-number division: W = 640 gives 213.
      x.amplitude = static_cast<float>(screen.W / 3);
      x.step = stepX;
    }
    if (stepY != 0) {
      y.amplitude = static_cast<float>((screen.H - screen.B) / 6);
      y.step = stepY;
    }
  }
  if (stepZ != 0) {
    z.amplitude = static_cast<float>(zPosition);
    z.step = stepZ;
  }
}

}  // namespace brontavel
