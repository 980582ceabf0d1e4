/*
 * Finds layer effects that a demo switches on but the player cannot draw. UnbuiltEffectWarnings
 * walks a fixed table that pairs a switch key with a layer type, reads the switch from the DAT
 * slot of the given block, and asks PlayerDrawsLayer whether the effect table has a drawing row
 * for that type. Nothing is changed in the block.
 */
#include "built_effects.h"

#include <algorithm>
#include <string_view>

#include "core/slot_layout.h"
#include "loop/effect_table.h"
#include "loop/layers.h"
#include "platform/fields.h"

namespace brontavel::pack {
namespace {

// The master switch of each layer effect.
struct EffectSwitch {
  // Key of the switch among the DAT slot's fields. It has to exist there, since the field found
  // for it is used directly.
  std::string_view key;
  int layerType;
};

constexpr EffectSwitch kEffectSwitches[] = {
    {"starfield_enabled", LayerType::Starfield},
    {"sine_scroller1_enabled", LayerType::SineScroller1},
    {"sine_scroller2_enabled", LayerType::SineScroller2},
    {"border_bars_enabled", LayerType::BorderBars},
    {"moving_bars_enabled", LayerType::MovingBars},
    {"copper_enabled", LayerType::Copper},
    {"logo_enabled", LayerType::Logo},
    {"background_enabled", LayerType::Background},
    {"text_scrollers_enabled", LayerType::TextScrollers},
    {"bobs_enabled", LayerType::Bobs},
    {"text_pages_enabled", LayerType::TextPages},
    {"dot_object_enabled", LayerType::DotObject},
    {"vector_object_enabled", LayerType::VectorObject},
    {"bouncing_sprites_enabled", LayerType::BouncingSprites},
    {"mask_enabled", LayerType::Mask},
    {"spectrum_display", LayerType::Spectrum},
    {"textured_object_enabled", LayerType::TexturedObject},
    {"reflection_enabled", LayerType::Reflection},
    {"lens_enabled", LayerType::Lens},
    {"zoom_text_enabled", LayerType::ZoomText},
    {"picture_band_enabled", LayerType::PictureBand},
};

}  // namespace

bool PlayerDrawsLayer(int layerType) {
  const auto table = EffectTable();
  // A row whose draw is null does not count, so an effect may be listed in the table and still be
  // reported as not drawn.
  return std::any_of(table.begin(), table.end(), [layerType](const EffectEntry& row) {
    return row.layerType == layerType && row.draw != nullptr;
  });
}

std::vector<std::string> UnbuiltEffectWarnings(const uint8_t* block) {
  // Field offsets count from the payload, which starts after the slot's tag.
  const uint8_t* switches = block + slotOffset(SlotId::DAT) + kSlotTagSize;
  std::vector<std::string> warnings;
  for (const EffectSwitch& effect : kEffectSwitches) {
    const SlotField* field = FindField(SlotId::DAT, effect.key).field;
    // A value other than 0 counts as on, not just 1. The warnings come out in the order of the
    // switch table.
    if (readInt32(switches + field->offset) == 0 || PlayerDrawsLayer(effect.layerType)) continue;
    warnings.push_back("velqdat." + std::string(effect.key) + " switches on layer type " +
                       std::to_string(effect.layerType) +
                       ", which this player does not draw yet: the demo plays without it");
  }
  return warnings;
}

}  // namespace brontavel::pack
