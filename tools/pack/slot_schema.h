// Every field of every slot as the demo description names it: the TOML table of the slot,
// the key, the payload offset and how the value is stored. The editor packs and dumps a demo
// by walking these tables only.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "core/slots.h"

namespace brontavel::pack {

enum class FieldKind {
  Int32,   // TOML integer within 32 bits
  Float,   // TOML float or integer, stored as single precision
  Colour,  // "#RRGGBB" or the integer the slot holds (r + g*256 + b*65536; some allow -1)
  Switch,  // true/false, or an integer where a particular value matters
  Text,    // inline string, or { file = "..." } holding the bytes; NUL-terminated in width
  Data,    // "path" or { file = "path", packed = true }; raw bytes or a packed block
};

// What a data field must hold, checked when packing.
enum class DataContent {
  Any,
  Picture,           // decodes as BMP, PNG, JPEG or GIF
  PictureUnlessMovie,// a picture unless the slot's "movie" switch is on
  PlayerLibrary,     // maps on this host and exports the player's entry points
  SpectrumLibrary,   // maps on this host and exports the spectrum source
};

// The player maps library images where they lie: those fields never hold a packed block.
constexpr bool MayBePacked(DataContent content) {
  return content != DataContent::PlayerLibrary && content != DataContent::SpectrumLibrary;
}

struct FieldSpec {
  const char* key;
  size_t offset;  // payload offset, or offset inside one block of a group
  FieldKind kind;
  size_t width = 4;  // texts and data: the field's bytes; 0 = data up to the end of slot or block
  DataContent content = DataContent::Any;
  // Data fields only: the key of an Int32 field that holds the asset's length. It follows the
  // asset (its unpacked size) unless the TOML gives it.
  const char* lengthKey = nullptr;
};

// A run of equal blocks, given in TOML as an array of tables (the i-th table is block i).
struct GroupSpec {
  const char* key;
  size_t offset;
  size_t stride;
  int count;
  std::span<const FieldSpec> fields;
};

struct SlotSchema {
  SlotId id;
  std::span<const FieldSpec> fields;
  std::span<const GroupSpec> groups;
};

// One entry per slot, in slot order.
std::span<const SlotSchema> AllSlotSchemas();

// The TOML table name of a slot: the product prefix and kind in lower case ("velq" + "dat").
std::string TableName(SlotId id);

// Bytes a field spans inside its slot payload (or its block for group fields).
size_t FieldWidth(const FieldSpec& field, size_t spaceToEnd);

// A table holding this key instead of fields takes the whole payload from one file; the
// dump falls back to it for a slot whose bytes no field-by-field form reproduces.
inline constexpr const char* kPayloadFileKey = "payload_file";

}  // namespace brontavel::pack
