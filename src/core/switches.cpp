/*
 * Copies the integers of the switch slot into a Switches struct and proves, while compiling, that
 * the struct has the same shape as the slot's layout. The copy goes by byte offset, not by member
 * name, so it is right only while the static_asserts hold: field kinds and count, total size, then
 * the members' offsets. A change to the struct or to the layout has to be made in both, or the
 * build stops here.
 */
#include "core/switches.h"

#include <cstddef>
#include <cstring>

#include "core/slot_fields.h"

namespace brontavel {
namespace {

// The struct is the switch slot's payload: member by member at the offset of the slot
// field of the same name, with nothing before, between or after.
constexpr bool allSwitches(std::span<const SlotField> fields) {
  for (const SlotField& field : fields) {
    if (field.kind != FieldKind::Switch) return false;
  }
  // The count is checked as well, because an empty or shortened list of switch fields would pass
  // the loop.
  return fields.size() == kSwitchCount;
}
static_assert(allSwitches(LayoutOf(SlotId::DAT).fields));
static_assert(sizeof(Switches) == payloadCapacity(SlotId::DAT));
// Swapping two members leaves the size and the count as they were, so it takes these offset checks
// to catch a changed order. For example, sineScroller2Enabled is the third int32_t and starts at
// byte 8, so its slot field must start at 8 too.
static_assert(offsetof(Switches, starfieldEnabled) == DATFields::starfieldEnabled.offset);
static_assert(offsetof(Switches, sineScroller1Enabled) == DATFields::sineScroller1Enabled.offset);
static_assert(offsetof(Switches, sineScroller2Enabled) == DATFields::sineScroller2Enabled.offset);
static_assert(offsetof(Switches, borderBarsEnabled) == DATFields::borderBarsEnabled.offset);
static_assert(offsetof(Switches, movingBarsEnabled) == DATFields::movingBarsEnabled.offset);
static_assert(offsetof(Switches, copperEnabled) == DATFields::copperEnabled.offset);
static_assert(offsetof(Switches, musicEnabled) == DATFields::musicEnabled.offset);
static_assert(offsetof(Switches, logoEnabled) == DATFields::logoEnabled.offset);
static_assert(offsetof(Switches, backgroundEnabled) == DATFields::backgroundEnabled.offset);
static_assert(offsetof(Switches, textScrollersEnabled) == DATFields::textScrollersEnabled.offset);
static_assert(offsetof(Switches, bobsEnabled) == DATFields::bobsEnabled.offset);
static_assert(offsetof(Switches, textPagesEnabled) == DATFields::textPagesEnabled.offset);
static_assert(offsetof(Switches, dotObjectEnabled) == DATFields::dotObjectEnabled.offset);
static_assert(offsetof(Switches, vectorObjectEnabled) == DATFields::vectorObjectEnabled.offset);
static_assert(offsetof(Switches, bouncingSpritesEnabled) ==
              DATFields::bouncingSpritesEnabled.offset);
static_assert(offsetof(Switches, maskEnabled) == DATFields::maskEnabled.offset);
static_assert(offsetof(Switches, spectrumDisplay) == DATFields::spectrumDisplay.offset);
static_assert(offsetof(Switches, skinEnabled) == DATFields::skinEnabled.offset);
static_assert(offsetof(Switches, fadeEnabled) == DATFields::fadeEnabled.offset);
static_assert(offsetof(Switches, texturedObjectEnabled) == DATFields::texturedObjectEnabled.offset);
static_assert(offsetof(Switches, functionKeys) == DATFields::functionKeys.offset);
static_assert(offsetof(Switches, reflectionEnabled) == DATFields::reflectionEnabled.offset);
static_assert(offsetof(Switches, lensEnabled) == DATFields::lensEnabled.offset);
static_assert(offsetof(Switches, zoomTextEnabled) == DATFields::zoomTextEnabled.offset);
static_assert(offsetof(Switches, pictureBandEnabled) == DATFields::pictureBandEnabled.offset);

}  // namespace

Switches ReadSwitches(const Slots& slots) {
  Switches switches;
  auto* members = reinterpret_cast<uint8_t*>(&switches);
  for (const SlotField& field : LayoutOf(SlotId::DAT).fields) {
    const int32_t value = slots.int32(SwitchField{SlotId::DAT, field.offset, field.width, 0, 1});
    // field.offset is both the place read in the payload and the place written in the struct:
    // offset 4 lands in sineScroller1Enabled.
    std::memcpy(members + field.offset, &value, sizeof value);
  }
  return switches;
}

}  // namespace brontavel
