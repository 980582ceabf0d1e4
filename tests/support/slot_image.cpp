/*
 * Fills in a zeroed block in memory, one field at a time. Writes get their address from field(),
 * which checks the range first, and the setters return the image so that calls can be chained. The
 * views from data() and slots() point into the same block.
 */
#include "support/slot_image.h"

#include <cstring>
#include <stdexcept>

#include "core/pack.h"
#include "platform/fields.h"

namespace brontavel::test {

SlotImage::SlotImage() : block_(kSlotBlockSize, 0) { writeSlotTags(block_.data()); }

uint8_t* SlotImage::field(SlotId slot, size_t offset, size_t width) {
  // Subtracting instead of adding keeps a huge width from wrapping round; the first test makes the
  // subtraction valid. With a capacity of 100, offset 98 and width 4 throw, as 4 > 2.
  if (offset > payloadCapacity(slot) || width > payloadCapacity(slot) - offset)
    throw std::out_of_range("field past the end of slot " + slotTag(slot).substr(0, 7));
  return Slots(block_.data()).payload(slot) + offset;
}

SlotImage& SlotImage::setInt32(SlotId slot, size_t offset, int32_t value) {
  writeInt32(field(slot, offset, 4), value);
  return *this;
}

SlotImage& SlotImage::setFloat(SlotId slot, size_t offset, float value) {
  writeFloat(field(slot, offset, 4), value);
  return *this;
}

SlotImage& SlotImage::setScheduleEntry(int index, int layerType, int visible, int startStep,
                                       int endStep) {
  // Entries of 16 bytes follow 16 leading bytes: entry 2 starts at 48.
  const size_t at = 16 + 16 * static_cast<size_t>(index);
  return setInt32(SlotId::RGI, at, layerType)
      .setInt32(SlotId::RGI, at + 4, visible)
      .setInt32(SlotId::RGI, at + 8, startStep)
      .setInt32(SlotId::RGI, at + 12, endStep);
}

SlotImage& SlotImage::setColour(SlotId slot, size_t offset, uint8_t red, uint8_t green,
                                uint8_t blue) {
  // Red takes the lowest byte: 1, 2, 3 becomes 0x030201.
  return setInt32(slot, offset, red | (green << 8) | (blue << 16));
}

SlotImage& SlotImage::setText(SlotId slot, size_t offset, const std::string& text,
                              size_t width) {
  // The NUL needs room too: a width of 8 takes at most 7 characters.
  if (text.size() + 1 > width) throw std::length_error("text longer than its field: " + text);
  uint8_t* p = field(slot, offset, width);
  // Clears what is left of a longer earlier text.
  std::memset(p, 0, width);
  std::memcpy(p, text.data(), text.size());
  return *this;
}

SlotImage& SlotImage::setBytes(SlotId slot, size_t offset, const std::vector<uint8_t>& bytes,
                               bool packed) {
  if (packed) return setBytes(slot, offset, MakePackedBlock(bytes.data(), bytes.size()), false);
  if (!bytes.empty()) std::memcpy(field(slot, offset, bytes.size()), bytes.data(), bytes.size());
  return *this;
}
}  // namespace brontavel::test
