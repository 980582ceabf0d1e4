/*
 * Stamps a tag at the start of each slot and gives typed access to the fields behind it: the
 * accessors get their address from at(), which skips the tag, and leave the conversion to helpers.
 */
#include "core/slots.h"

#include <cstring>

#include "platform/fields.h"

namespace brontavel {

std::string slotTag(SlotId id) {
  std::string tag(kProductPrefix);
  tag += kSlotTable[static_cast<int>(id)].kind;
  // Counts the NUL in the string's length: 4 + 3 + 1 makes the 8 bytes that writeSlotTags copies.
  tag.push_back('\0');
  return tag;
}

void writeSlotTags(uint8_t* block) {
  for (int i = 0; i < kSlotCount; ++i) {
    const std::string tag = slotTag(static_cast<SlotId>(i));
    // STA, for example, starts at 108 + 76 = 184.
    std::memcpy(block + slotOffset(static_cast<SlotId>(i)), tag.data(), kSlotTagSize);
  }
}

int32_t Slots::int32(Int32Field field, uint32_t record) const {
  return readInt32(at(field, record));
}
int32_t Slots::int32(SwitchField field, uint32_t record) const {
  return readInt32(at(field, record));
}
float Slots::float32(FloatField field, uint32_t record) const {
  return readFloat(at(field, record));
}
uint32_t Slots::colour(ColourField field, uint32_t record) const {
  return readColour(at(field, record));
}
std::string Slots::text(TextField field, uint32_t record) const {
  return readText(at(field, record), field.width);
}
// Const holds because only the block changes, not the view's pointer.
void Slots::setInt32(Int32Field field, int32_t value, uint32_t record) const {
  writeInt32(at(field, record), value);
}
void Slots::setInt32(SwitchField field, int32_t value, uint32_t record) const {
  writeInt32(at(field, record), value);
}

}  // namespace brontavel
