// How the editor describes a slot field to people: in the dump's comments, in its range
// errors and in the demo format document, all from the slot layout.
#pragma once

#include <cstddef>
#include <string>

#include "core/slot_layout.h"

namespace brontavel::pack {

// The values a field may hold, e.g. "1..8192" or "#000000..#FFFFFF"; empty when any 32-bit
// value will do.
std::string RangeText(const SlotField& field);

// What a field holds, e.g. "integer", "text, at most 19 characters", "picture file, up to
// 10240 bytes"; space is the bytes the field may run to (its slot or record).
std::string KindText(const SlotField& field, size_t space);

// The one-line comment of a key: its meaning and, where the player limits it, its range.
std::string FieldNote(const SlotField& field);

// The extension an asset of this kind usually has, for the dump's placeholder names.
const char* TypicalExtension(DataContent content);

}  // namespace brontavel::pack
