// The window skin over a slot image.
#include "support/skin_fixture.h"

#include "core/slot_fields.h"

namespace brontavel::test {

// Only writes to the slot and opens nothing. The range check on the picture applies to its packed
// size when packed is set.
void PutSkin(SlotImage& image, int32_t offsetX, int32_t offsetY, int32_t percent,
             const std::vector<uint8_t>& picture, bool packed) {
  image.setInt32(SlotId::SKW, SKWFields::offsetX.offset, offsetX)
      .setInt32(SlotId::SKW, SKWFields::offsetY.offset, offsetY)
      .setInt32(SlotId::SKW, SKWFields::sizePercentage.offset, percent)
      .setColour(SlotId::SKW, SKWFields::keyColour.offset, 255, 0, 255)
      .setBytes(SlotId::SKW, SKWFields::picture.offset, picture, packed);
}

void SkinFixture::build(const Screen& screen, int32_t skinEnabled, Backend& backend) {
  // The fixture is both the skin being built and the owner of the state passed along, so repeated
  // calls work on the same arena, numbers and objects.
  BuildWindowSkin(*this, screen, skinEnabled, {slots, slotData, arena, numbers, objects}, backend);
}

}  // namespace brontavel::test
