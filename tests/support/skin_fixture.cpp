// The window skin over a slot image.
#include "support/skin_fixture.h"

namespace brontavel::test {

void PutSkin(SlotImage& image, int32_t offsetX, int32_t offsetY, int32_t percent,
             const std::vector<uint8_t>& picture, bool packed) {
  image.setInt32(SlotId::SKW, SkinField::offsetX, offsetX)
      .setInt32(SlotId::SKW, SkinField::offsetY, offsetY)
      .setInt32(SlotId::SKW, SkinField::sizePercent, percent)
      .setColour(SlotId::SKW, SkinField::keyColour, 255, 0, 255)
      .setBytes(SlotId::SKW, SkinField::picture, picture, packed);
}

void SkinFixture::build(const Screen& screen, int32_t skinEnabled, Backend& backend) {
  BuildWindowSkin(*this, screen, skinEnabled, {slots, slotData, arena, numbers, objects}, backend);
}

}  // namespace brontavel::test
