// The 32 slots of a demo: their kinds, sizes and order, and a view over a slot block
// (the player's own, or one that a tool or a test built in memory).
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/slot_field.h"

namespace brontavel {

enum class SlotId : int {
  DAT, SCR, STA, RAS, COP, TXT, SIN, RGI, MUS, F08, F16, F32, FXT, LG0, BAK, MSK,
  SKW, RUN, KEY, PGE, ZIN, T3D, VEC, FBB, FGL, C64, R3D, SPC, Bobs3DO, Bobs3DB, MDL, FIN,
};

constexpr int kSlotCount = 32;
constexpr size_t kSlotTagSize = 8;

struct SlotInfo {
  char kind[4];   // three letters and a NUL; the tag is the product prefix plus these
  size_t size;    // the whole slot, tag included
};

// Tags are never spelled out whole in the program: only the slot block itself may hold them.
inline constexpr char kProductPrefix[5] = "VELQ";

inline constexpr SlotInfo kSlotTable[kSlotCount] = {
    {"DAT", 108},     {"SCR", 76},     {"STA", 10280},  {"RAS", 5136},   {"COP", 88},
    {"TXT", 40968},   {"SIN", 10248},  {"RGI", 360},    {"MUS", 1048592}, {"F08", 65544},
    {"F16", 65544},   {"F32", 65544},  {"FXT", 5128},   {"LG0", 524348}, {"BAK", 262176},
    {"MSK", 262152},  {"SKW", 262168}, {"RUN", 268},    {"KEY", 2608},   {"PGE", 10296},
    {"ZIN", 72},      {"T3D", 52},     {"VEC", 10296},  {"FBB", 16432},  {"FGL", 32},
    {"C64", 5144},    {"R3D", 262224}, {"SPC", 8244},   {"3DO", 16432},  {"3DB", 81928},
    {"MDL", 282632},  {"FIN", 20},
};

constexpr size_t slotOffset(SlotId id) {
  size_t offset = 0;
  for (int i = 0; i < static_cast<int>(id); ++i) offset += kSlotTable[i].size;
  return offset;
}

constexpr size_t kSlotBlockSize = slotOffset(SlotId::FIN) + kSlotTable[kSlotCount - 1].size;

constexpr size_t slotSize(SlotId id) { return kSlotTable[static_cast<int>(id)].size; }
constexpr size_t payloadCapacity(SlotId id) { return slotSize(id) - kSlotTagSize; }

// The 8 tag bytes of a slot: prefix, kind, NUL.
std::string slotTag(SlotId id);

// Writes all 32 tags into a zeroed block of kSlotBlockSize bytes.
void writeSlotTags(uint8_t* block);

// A view over a slot block. The engine reads and patches the block in memory only.
class Slots {
 public:
  explicit Slots(uint8_t* block) : block_(block) {}

  uint8_t* block() const { return block_; }
  uint8_t* slot(SlotId id) const { return block_ + slotOffset(id); }
  uint8_t* payload(SlotId id) const { return slot(id) + kSlotTagSize; }

  // Fields named by the slot layout (core/slot_fields.h); record picks one record of an
  // array and must be below the field's count. A data field holds field.width bytes.
  int32_t int32(Int32Field field, uint32_t record = 0) const;
  int32_t int32(SwitchField field, uint32_t record = 0) const;
  float float32(FloatField field, uint32_t record = 0) const;
  uint32_t colour(ColourField field, uint32_t record = 0) const;
  std::string text(TextField field, uint32_t record = 0) const;
  uint8_t* data(DataField field, uint32_t record = 0) const { return at(field, record); }
  // A text field's bytes in place, for readers that walk a long text.
  uint8_t* textBytes(TextField field, uint32_t record = 0) const { return at(field, record); }
  void setInt32(Int32Field field, int32_t value, uint32_t record = 0) const;
  void setInt32(SwitchField field, int32_t value, uint32_t record = 0) const;

 private:
  template <FieldKind Kind>
  uint8_t* at(FieldAt<Kind> field, uint32_t record) const {
    assert(record < field.count);
    return payload(field.slot) + field.offset + size_t{record} * field.stride;
  }

  uint8_t* block_;
};

}  // namespace brontavel
