// Checks of the slot layout, made once when the program is compiled, and the slots' table
// names.
#include "core/slot_layout.h"

#include <cctype>

namespace brontavel {
namespace {

// Fields in offset order, none overlapping the next, the last inside the space; scalars are
// 4 bytes wide and 4-aligned; a length key names an Int32 field beside its data.
constexpr bool fieldsLaidOut(std::span<const SlotField> fields, size_t space) {
  for (size_t i = 0; i < fields.size(); ++i) {
    const SlotField& field = fields[i];
    // The offset is tested first because FieldWidth subtracts it from space in unsigned
    // arithmetic. For an open-ended field at offset 12 in a space of 10 the width wraps, 12 plus
    // that width comes back to 10, and the second test alone would pass it.
    if (field.offset >= space || field.offset + FieldWidth(field, space) > space) return false;
    // Data of width 0 reaches to the end of the space, so this test also makes sure that such a
    // field comes last.
    if (i + 1 < fields.size() && field.offset + FieldWidth(field, space) > fields[i + 1].offset) {
      return false;
    }
    const bool scalar = field.kind != FieldKind::Text && field.kind != FieldKind::Data;
    if (scalar && (field.width != 4 || field.offset % 4 != 0)) return false;
    if (field.kind != FieldKind::Data && field.width == 0) return false;
    if (!field.lengthKey.empty()) {
      bool found = false;
      for (const SlotField& other : fields) {
        found = found || (other.key == field.lengthKey && other.kind == FieldKind::Int32);
      }
      if (!found) return false;
    }
  }
  return true;
}

constexpr bool keysUnique(const SlotLayout& layout) {
  auto clashes = [](const SlotField& a, const SlotField& b) {
    // Addresses tell a field from itself, as names cannot when looking for duplicates. Both
    // spellings of a are looked for among both of b, because a demo file may use either.
    return &a != &b && (b.named(a.key) || (!a.oldKey.empty() && b.named(a.oldKey)));
  };
  auto clashesAny = [&](const SlotField& field) {
    for (const SlotField& other : layout.fields) {
      if (clashes(field, other)) return true;
    }
    for (const SlotArray& array : layout.arrays) {
      if (array.key == field.key) return true;
      for (const SlotField& other : array.fields) {
        if (clashes(field, other)) return true;
      }
    }
    return false;
  };
  for (const SlotField& field : layout.fields) {
    if (clashesAny(field)) return false;
  }
  for (const SlotArray& array : layout.arrays) {
    for (const SlotField& field : array.fields) {
      if (clashesAny(field)) return false;
    }
  }
  return true;
}

constexpr bool layoutsSound() {
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotLayout& layout = kSlotLayouts[i];
    const size_t capacity = payloadCapacity(layout.id);
    if (static_cast<int>(layout.id) != i || layout.meaning.empty()) return false;
    if (!fieldsLaidOut(layout.fields, capacity) || !keysUnique(layout)) return false;
    // The first offset not yet taken. In RGI the fields stop at 16 and the entries start there.
    // After an open-ended field it equals the capacity, so no array can follow one.
    size_t end = layout.fields.empty()
                     ? 0
                     : layout.fields.back().offset + FieldWidth(layout.fields.back(), capacity);
    for (const SlotArray& array : layout.arrays) {
      if (array.offset < end || array.offset + array.stride * array.count > capacity) return false;
      if (!fieldsLaidOut(array.fields, array.stride)) return false;
      end = array.offset + array.stride * array.count;
    }
  }
  return true;
}
static_assert(layoutsSound(), "every slot's fields lie in order, apart, inside the slot");

}  // namespace

std::string TableName(SlotId id) {
  std::string name = std::string(kProductPrefix) + kSlotTable[static_cast<int>(id)].kind;
  // std::tolower takes an int that must be EOF or fit an unsigned char; a plain char can be
  // negative, hence the inner cast.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace brontavel
