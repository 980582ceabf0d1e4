// Where one field of the slot block lies and how its value is stored. The slot layout
// (core/slot_layout.h) names every field; readers take these places instead of bare offsets.
#pragma once

#include <cstdint>

namespace brontavel {

enum class SlotId : int;

enum class FieldKind : uint8_t {
  Int32,   // 32-bit signed integer
  Float,   // IEEE single precision
  Colour,  // r + g*256 + b*65536 (a few fields give negative values a meaning)
  Switch,  // integer, 0 = off; a few are compared with particular values
  Text,    // single-byte characters, NUL-terminated inside a fixed width
  Data,    // an asset in its own format, or a packed block holding one
};

// A field's place: its slot, payload offset and width in bytes. A field of an array's
// records lies at offset + record * stride, for records 0 .. count - 1.
template <FieldKind Kind>
struct FieldAt {
  SlotId slot;
  uint32_t offset;
  uint32_t width;
  uint32_t stride;
  uint32_t count;
};

using Int32Field = FieldAt<FieldKind::Int32>;
using FloatField = FieldAt<FieldKind::Float>;
using ColourField = FieldAt<FieldKind::Colour>;
using SwitchField = FieldAt<FieldKind::Switch>;
using TextField = FieldAt<FieldKind::Text>;
using DataField = FieldAt<FieldKind::Data>;

}  // namespace brontavel
