#include "demo_warnings.h"

#include <algorithm>
#include <string_view>

#include "core/slot_fields.h"
#include "core/slots.h"
#include "core/suggest.h"
#include "fxlib/dot_object.h"
#include "picture_keying.h"
#include "loop/effect_table.h"
#include "loop/layers.h"

namespace brontavel::pack {
namespace {

// The master switch of each layer effect.
struct EffectSwitch {
  SwitchField field;
  std::string_view key;
  int layerType;
};

constexpr EffectSwitch kEffectSwitches[] = {
    {DATFields::copperEnabled, "copper_enabled", LayerType::Copper},
    {DATFields::backgroundEnabled, "background_enabled", LayerType::Background},
    {DATFields::movingBarsEnabled, "moving_bars_enabled", LayerType::MovingBars},
    {DATFields::starfieldEnabled, "starfield_enabled", LayerType::Starfield},
    {DATFields::borderBarsEnabled, "border_bars_enabled", LayerType::BorderBars},
    {DATFields::dotObjectEnabled, "dot_object_enabled", LayerType::DotObject},
    {DATFields::vectorObjectEnabled, "vector_object_enabled", LayerType::VectorObject},
    {DATFields::bouncingSpritesEnabled, "bouncing_sprites_enabled", LayerType::BouncingSprites},
    {DATFields::bobsEnabled, "bobs_enabled", LayerType::Bobs},
    {DATFields::logoEnabled, "logo_enabled", LayerType::Logo},
    {DATFields::textScrollersEnabled, "text_scrollers_enabled", LayerType::TextScrollers},
    {DATFields::sineScroller1Enabled, "sine_scroller1_enabled", LayerType::SineScroller1},
    {DATFields::sineScroller2Enabled, "sine_scroller2_enabled", LayerType::SineScroller2},
    {DATFields::textPagesEnabled, "text_pages_enabled", LayerType::TextPages},
    {DATFields::maskEnabled, "mask_enabled", LayerType::Mask},
    {DATFields::spectrumDisplay, "spectrum_display", LayerType::Spectrum},
    {DATFields::texturedObjectEnabled, "textured_object_enabled", LayerType::TexturedObject},
    {DATFields::reflectionEnabled, "reflection_enabled", LayerType::Reflection},
    {DATFields::zoomTextEnabled, "zoom_text_enabled", LayerType::ZoomText},
    {DATFields::lensEnabled, "lens_enabled", LayerType::Lens},
    {DATFields::pictureBandEnabled, "picture_band_enabled", LayerType::PictureBand},
};

// A picture or library an effect cannot do without.
struct NeededAsset {
  SwitchField effect;
  std::string_view effectKey;
  SlotId slot;
  DataField field;
  std::string_view key;
};

constexpr NeededAsset kNeededAssets[] = {
    {DATFields::logoEnabled, "logo_enabled", SlotId::LG0, LG0Fields::data, "data"},
    {DATFields::backgroundEnabled, "background_enabled", SlotId::BAK, BAKFields::picture,
     "picture"},
    {DATFields::maskEnabled, "mask_enabled", SlotId::MSK, MSKFields::picture, "picture"},
    {DATFields::bouncingSpritesEnabled, "bouncing_sprites_enabled", SlotId::FBB,
     FBBFields::picture, "picture"},
    {DATFields::pictureBandEnabled, "picture_band_enabled", SlotId::C64, C64Fields::picture,
     "picture"},
    {DATFields::spectrumDisplay, "spectrum_display", SlotId::SPC, SPCFields::library, "library"},
};

// The fonts by cell size: 8, 16 and 32 pixels.
struct Font {
  SlotId slot;
  DataField field;
  int cell;
};
constexpr Font kFonts[] = {{SlotId::F08, F08Fields::picture, 8},
                           {SlotId::F16, F16Fields::picture, 16},
                           {SlotId::F32, F32Fields::picture, 32}};

bool isEmpty(const Slots& slots, DataField field) {
  const uint8_t* bytes = slots.data(field);
  return std::all_of(bytes, bytes + field.width, [](uint8_t byte) { return byte == 0; });
}

const EffectSwitch* effectOf(int layerType) {
  for (const EffectSwitch& effect : kEffectSwitches) {
    if (effect.layerType == layerType) return &effect;
  }
  return nullptr;
}

// True when the player's effect table has a row that draws the layer type.
bool playerDrawsLayer(int layerType) {
  const auto table = EffectTable();
  return std::any_of(table.begin(), table.end(), [layerType](const EffectEntry& row) {
    return row.layerType == layerType && row.draw != nullptr;
  });
}

std::string entryTable(uint32_t index) { return "velqrgi.entry[" + std::to_string(index) + "]"; }

// The first entry of the schedule that draws the layer type, or -1.
int scheduledEntry(const Slots& slots, int layerType) {
  for (uint32_t i = 0; i < RGIFields::on.count; ++i) {
    if (slots.int32(RGIFields::on, i) != 0 && slots.int32(RGIFields::layerType, i) == layerType) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

void checkSchedule(const Slots& slots, std::vector<PackWarning>& warnings) {
  for (const EffectSwitch& effect : kEffectSwitches) {
    if (slots.int32(effect.field) == 0) continue;
    const std::string type = std::to_string(effect.layerType);
    if (!playerDrawsLayer(effect.layerType)) {
      warnings.push_back({"velqdat", std::string(effect.key),
                          "switches on layer type " + type +
                              ", which this player does not draw yet: the demo plays without it"});
    } else if (scheduledEntry(slots, effect.layerType) < 0) {
      warnings.push_back({"velqdat", std::string(effect.key),
                          "is on, but no schedule entry draws it: add { layer_type = " + type +
                              ", on = true } to velqrgi.entry"});
    }
  }
  for (uint32_t i = 0; i < RGIFields::on.count; ++i) {
    if (slots.int32(RGIFields::on, i) == 0) continue;
    const int layerType = slots.int32(RGIFields::layerType, i);
    const EffectSwitch* effect = effectOf(layerType);
    // One warning per layer type, at its first entry.
    if (!effect || slots.int32(effect->field) != 0 ||
        scheduledEntry(slots, layerType) != static_cast<int>(i)) {
      continue;
    }
    warnings.push_back({entryTable(i), "on",
                        "schedules layer type " + std::to_string(layerType) + ", but velqdat." +
                            std::string(effect->key) + " is off: the entry draws nothing"});
  }
}

// A text effect that draws with the font of the given cell size.
void checkFont(const Slots& slots, int fontIndex, const std::string& user,
               std::vector<PackWarning>& warnings) {
  if (fontIndex < 0 || fontIndex > 2) return;
  const Font& font = kFonts[fontIndex];
  if (!isEmpty(slots, font.field)) return;
  warnings.push_back({TableName(font.slot), "picture",
                      "is empty, but " + user + " draws with the " + std::to_string(font.cell) +
                          "-pixel font: it shows nothing (the default demo's folder has font" +
                          (font.cell < 10 ? "0" : "") + std::to_string(font.cell) + ".png)"});
}

void checkFonts(const Slots& slots, std::vector<PackWarning>& warnings) {
  if (slots.int32(DATFields::textScrollersEnabled) != 0) {
    for (uint32_t k = 0; k < TXTFields::kind.count; ++k) {
      const int kind = slots.int32(TXTFields::kind, k);
      if (kind < 1 || kind > 9) continue;
      checkFont(slots, (kind - 1) % 3,
                "velqtxt.block[" + std::to_string(k) + "] (kind " + std::to_string(kind) + ")",
                warnings);
    }
  }
  if (slots.int32(DATFields::sineScroller1Enabled) != 0) {
    checkFont(slots, 1, "the first sine scroller", warnings);
  }
  if (slots.int32(DATFields::sineScroller2Enabled) != 0) {
    checkFont(slots, 2, "the second sine scroller", warnings);
  }
  if (slots.int32(DATFields::textPagesEnabled) != 0) {
    checkFont(slots, slots.int32(PGEFields::fontSize), "the text pages (velqpge.font_size)",
              warnings);
  }
  if (slots.int32(DATFields::zoomTextEnabled) != 0) {
    checkFont(slots, slots.int32(ZINFields::fontSize), "the zoom text (velqzin.font_size)",
              warnings);
  }
}

void checkAssets(const Slots& slots, std::vector<PackWarning>& warnings) {
  if (slots.int32(DATFields::borderBarsEnabled) != 0 &&
      slots.int32(SCRFields::borderPercent) == 0) {
    warnings.push_back({"velqscr", "border_percent",
                        "is 0, so the border bars (velqdat.border_bars_enabled) have no border "
                        "to stand in: give the border a height, e.g. 10"});
  }
  // Bars of colour 0 are black, which nothing shows against the black they are drawn on.
  if (slots.int32(DATFields::borderBarsEnabled) != 0 && slots.colour(RASFields::colour) == 0) {
    warnings.push_back({"velqras", "colour",
                        "is 0 (black), so the border bars (velqdat.border_bars_enabled) "
                        "draw black: give them a colour, e.g. \"#3060FF\", or a negative value "
                        "for the strips of velqras.picture"});
  }
  if (slots.int32(DATFields::movingBarsEnabled) != 0 && slots.colour(COPFields::colour) == 0) {
    warnings.push_back({"velqcop", "colour",
                        "is 0 (black), so the moving bars (velqdat.moving_bars_enabled) "
                        "draw black: give the brightest bar's colour, e.g. \"#FF8000\""});
  }
  if (slots.int32(DATFields::musicEnabled) != 0) {
    if (isEmpty(slots, MDLFields::image)) {
      warnings.push_back({"velqmdl", "image",
                          "is empty, but velqdat.music_enabled is on: without the player "
                          "library the music is silent (take player.dll from the default demo, "
                          "or from brontavel-pack --dump of any player)"});
    }
    if (isEmpty(slots, MUSFields::data)) {
      warnings.push_back({"velqmus", "data",
                          "is empty, but velqdat.music_enabled is on: there is nothing to play"});
    }
  }
  for (const NeededAsset& needed : kNeededAssets) {
    if (slots.int32(needed.effect) == 0 || !isEmpty(slots, needed.field)) continue;
    warnings.push_back({TableName(needed.slot), std::string(needed.key),
                        "is empty, but velqdat." + std::string(needed.effectKey) +
                            " is on: the effect shows nothing"});
  }
  const std::string shape = slots.text(T3DFields::shapeName);
  const std::vector<std::string_view> shapes = DotShapeNames();
  if (slots.int32(DATFields::dotObjectEnabled) != 0 && !shape.empty() &&
      std::find(shapes.begin(), shapes.end(), shape) == shapes.end()) {
    warnings.push_back({"velqt3d", "shape_name",
                        "'" + shape + "' is no shape: the dot object shows the sphere" +
                            DidYouMean(shape, shapes)});
  }
  if (slots.int32(DATFields::starfieldEnabled) != 0 && slots.int32(STAFields::usePicture) != 0 &&
      isEmpty(slots, STAFields::picture)) {
    warnings.push_back({"velqsta", "picture",
                        "is empty, but velqsta.use_picture is on: the stars show nothing"});
  }
}

}  // namespace

std::string WarningLine(const PackWarning& warning) {
  return warning.table + "." + warning.key + ": " + warning.message;
}

std::vector<PackWarning> WarningsFor(const uint8_t* block) {
  // The view only reads: no warning changes the demo.
  const Slots slots(const_cast<uint8_t*>(block));
  std::vector<PackWarning> warnings;
  checkSchedule(slots, warnings);
  checkAssets(slots, warnings);
  checkFonts(slots, warnings);
  WarnOfUnkeyedTransparency(block, warnings);
  return warnings;
}

}  // namespace brontavel::pack
