// The whole player over a hostile slot block: the default demo with every effect switched
// on (test::EveryEffectDemo), then edited field by field as the input says, played for a few headless
// frames. The input is a list of edits, each naming one field of the slot layout (so that
// mutations land in fields, not in padding):
//   byte 0-1  field number (little-endian, modulo the number of fields)
//   byte 2    record of an array field (modulo its count)
//   then      numbers: 4 bytes; text: a length byte and that many bytes; data: a 2-byte
//             length and that many bytes, written from the field's start
// Any crash, sanitizer report or hang is a finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/slot_layout.h"
#include "support/headless_run.h"

namespace {

using namespace brontavel;

constexpr int kFrames = 4;

// One field of the layout, with the array whose records hold it (null at top level).
struct Place {
  SlotId slot;
  const SlotField* field;
  const SlotArray* array;
};

std::vector<Place> AllFields() {
  std::vector<Place> places;
  for (const SlotLayout& layout : kSlotLayouts) {
    for (const SlotField& field : layout.fields) places.push_back({layout.id, &field, nullptr});
    for (const SlotArray& array : layout.arrays) {
      for (const SlotField& field : array.fields) places.push_back({layout.id, &field, &array});
    }
  }
  return places;
}

// Applies the edits; the last one may be cut short by the end of the input.
void ApplyEdits(uint8_t* block, const uint8_t* data, size_t size) {
  static const std::vector<Place> places = AllFields();
  size_t at = 0;
  while (at + 3 <= size) {
    const Place& place = places[(data[at] | data[at + 1] << 8) % places.size()];
    const uint32_t count = place.array ? place.array->count : 1;
    const uint32_t record = data[at + 2] % count;
    at += 3;
    const size_t recordOffset = place.array ? place.array->offset + size_t{record} * place.array->stride : 0;
    const size_t space = place.array ? place.array->stride : payloadCapacity(place.slot);
    const size_t width = FieldWidth(*place.field, space);
    uint8_t* field = block + slotOffset(place.slot) + kSlotTagSize + recordOffset + place.field->offset;
    size_t length = 4;
    if (place.field->kind == FieldKind::Text) {
      if (at >= size) return;
      length = data[at++];
    } else if (place.field->kind == FieldKind::Data) {
      if (at + 2 > size) return;
      length = data[at] | data[at + 1] << 8;
      at += 2;
    }
    length = std::min({length, width, size - at});
    std::memcpy(field, data + at, length);
    if (place.field->kind == FieldKind::Text && length < width) field[length] = 0;
    at += length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const test::SlotImage base = test::EveryEffectDemo();
  test::SlotImage image = base;
  ApplyEdits(image.data(), data, size);
  test::HeadlessRun run;
  run.frames = kFrames;
  test::RunHeadless(image, run);
  return 0;
}
