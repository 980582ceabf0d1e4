/*
 * Turns the static slot layout into one JSON object from which a form can be built. SlotSchema
 * walks the tables and their arrays and hands each list of fields to one helper, which writes an
 * object for each field and adds limits only where they apply. No demo is read, so the result can
 * be built once and kept.
 */
#include "schema.h"

#include <string>

#include "core/slot_layout.h"
#include "demo_warnings.h"
#include "loop/layers.h"
#include "field_notes.h"

namespace brontavel::studio {
namespace {

using nlohmann::json;

const char* kindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::Int32: return "integer";
    case FieldKind::Float: return "float";
    case FieldKind::Colour: return "colour";
    case FieldKind::Switch: return "switch";
    case FieldKind::Text: return "text";
    case FieldKind::Data: break;
  }
  return "data";
}

const char* contentName(DataContent content) {
  switch (content) {
    case DataContent::Picture: return "picture";
    case DataContent::PictureUnlessMovie: return "picture-or-movie";
    case DataContent::Module: return "module";
    case DataContent::DescriptionText: return "description";
    case DataContent::PlayerLibrary:
    case DataContent::SpectrumLibrary: return "library";
    case DataContent::Any: break;
  }
  return "any";
}

// space is the number of bytes the fields share: a table's payload capacity, or the stride of one
// array element. The width of a data field is worked out from it.
json fields(std::span<const SlotField> layout, size_t space) {
  json list = json::array();
  for (const SlotField& field : layout) {
    json entry = {{"key", field.key},
                  {"kind", kindName(field.kind)},
                  {"meaning", field.meaning},
                  {"note", pack::FieldNote(field)},
                  {"kindText", pack::KindText(field, space)},
                  {"range", pack::RangeText(field)}};
    // A field whose range is kAnyInt32 gets neither min nor max, so a reader must take missing
    // keys as no limit.
    if (field.range != kAnyInt32) {
      entry["min"] = field.range.min;
      entry["max"] = field.range.max;
    }
    // One less than the field's width: a text field 64 bytes wide gives 63.
    if (field.kind == FieldKind::Text) entry["maxLength"] = field.width - 1;
    if (field.kind == FieldKind::Data) {
      entry["content"] = contentName(field.content);
      entry["bytes"] = FieldWidth(field, space);
    }
    list.push_back(std::move(entry));
  }
  return list;
}

}  // namespace

json SlotSchema() {
  json tables = json::array();
  for (const SlotLayout& layout : kSlotLayouts) {
    json arrays = json::array();
    for (const SlotArray& array : layout.arrays) {
      arrays.push_back({{"key", array.key},
                        {"count", array.count},
                        {"meaning", array.meaning},
                        {"fields", fields(array.fields, array.stride)}});
    }
    tables.push_back({{"table", TableName(layout.id)},
                      {"meaning", layout.meaning},
                      {"fields", fields(layout.fields, payloadCapacity(layout.id))},
                      {"arrays", std::move(arrays)}});
  }
  // The master switch of each layer type, so that the timeline shows an entry whose effect is
  // switched off as off.
  json layerSwitches = json::array();
  // The position in the list is the layer type's number, so the order must stay. PictureBand
  // itself is included; a type numbered above it would be left out.
  for (int layer = 0; layer <= LayerType::PictureBand; ++layer) {
    layerSwitches.push_back(std::string(pack::LayerSwitchKey(layer)));
  }
  return {{"tables", std::move(tables)}, {"layerSwitches", std::move(layerSwitches)}};
}

}  // namespace brontavel::studio
