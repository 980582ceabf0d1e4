// Builds a complete 32-slot block in memory for tests: every tag in place, every payload
// zero until a field is set by slot and payload offset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/slots.h"
#include "support/scratch.h"  // ReadFileBytes, for tests that read fixtures into slots

namespace brontavel::test {

class SlotImage {
 public:
  SlotImage();

  uint8_t* data() { return block_.data(); }
  Slots slots() { return Slots(block_.data()); }

  // Each setter checks that the field lies inside the payload and throws otherwise.
  SlotImage& setInt32(SlotId slot, size_t offset, int32_t value);
  SlotImage& setFloat(SlotId slot, size_t offset, float value);
  SlotImage& setColour(SlotId slot, size_t offset, uint8_t red, uint8_t green, uint8_t blue);
  // The text and its NUL; throws when it does not fit width.
  SlotImage& setText(SlotId slot, size_t offset, const std::string& text, size_t width);
  // Raw bytes, or a packed block of them made by our packer.
  SlotImage& setBytes(SlotId slot, size_t offset, const std::vector<uint8_t>& bytes,
                      bool packed = false);
  // Entry index of the schedule slot: its layer type, visibility, start and end steps.
  SlotImage& setScheduleEntry(int index, int layerType, int visible, int startStep, int endStep);

 private:
  uint8_t* field(SlotId slot, size_t offset, size_t width);
  std::vector<uint8_t> block_;
};

}  // namespace brontavel::test
