#include "demo_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "asset_checks.h"
#include "picture_keying.h"
#include "core/pack.h"
#include "core/slot_data.h"
#include "core/slot_layout.h"
#include "core/suggest.h"
#include "field_notes.h"
#include "pack_error.h"
#include "platform/fields.h"
#include "player_file.h"
#include "input_file.h"
#include "music/library_loader.h"

namespace brontavel::pack {
namespace {

// One value being read: where it stands (for messages) and the name it goes by.
struct Value {
  const DemoSource& source;
  const toml::node& node;
  std::string name;  // e.g. velqtxt.block[2].text
};

std::string at(const DemoSource& source, const toml::source_region& region) {
  return source.name + ":" + std::to_string(region.begin.line) + ": ";
}

[[noreturn]] void fail(const Value& value, const std::string& message) {
  throw PackError(at(value.source, value.node.source()) + value.name + ": " + message);
}

const char* typeName(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::string: return "a string";
    case toml::node_type::integer: return "an integer";
    case toml::node_type::floating_point: return "a float";
    case toml::node_type::boolean: return "a boolean";
    case toml::node_type::table: return "a table";
    case toml::node_type::array: return "an array";
    default: return "a date or time";
  }
}

[[noreturn]] void failType(const Value& value, const char* expected) {
  fail(value, std::string("must be ") + expected + ", not " + typeName(value.node));
}

int32_t toInt32(const Value& value, int64_t number) {
  if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max()) {
    fail(value, std::to_string(number) +
                    " is outside its 32-bit field (-2147483648..2147483647)");
  }
  return static_cast<int32_t>(number);
}

int32_t readInteger(const Value& value) {
  const auto* number = value.node.as_integer();
  if (!number) failType(value, "an integer");
  return toInt32(value, number->get());
}

// Values the field cannot hold in its 32 bits are refused by toInt32; values the player
// cannot use are refused here.
int32_t checkRange(const Value& value, const SlotField& layout, int32_t number, bool checkValues) {
  if (checkValues && (number < layout.range.min || number > layout.range.max)) {
    fail(value, std::to_string(number) + " is outside " + RangeText(layout) +
                    " (" + std::string(layout.meaning) + ")");
  }
  return number;
}

float readFloatValue(const Value& value, bool checkValues) {
  double number = 0;
  if (const auto* f = value.node.as_floating_point()) {
    number = f->get();
  } else if (const auto* i = value.node.as_integer()) {
    number = static_cast<double>(i->get());
  } else {
    failType(value, "a float");
  }
  if (checkValues && !std::isfinite(number)) {
    fail(value, "must be a finite number, not " + std::to_string(number));
  }
  const float stored = static_cast<float>(number);
  if (std::isfinite(number) && !std::isfinite(stored)) {
    fail(value, std::to_string(number) + " is outside its single-precision field (at most " +
                    std::to_string(std::numeric_limits<float>::max()) + " in size)");
  }
  return stored;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int32_t readColourValue(const Value& value) {
  if (const auto* number = value.node.as_integer()) return toInt32(value, number->get());
  const auto* text = value.node.as_string();
  if (!text) failType(value, "a colour (\"#RRGGBB\" or an integer)");
  const std::string& s = text->get();
  int channels[3] = {};
  bool ok = s.size() == 7 && s[0] == '#';
  for (int i = 0; ok && i < 3; ++i) {
    const int high = hexDigit(s[1 + 2 * i]), low = hexDigit(s[2 + 2 * i]);
    ok = high >= 0 && low >= 0;
    channels[i] = high * 16 + low;
  }
  if (!ok) fail(value, "\"" + s + "\" is not a colour of the form \"#RRGGBB\"");
  return channels[0] + channels[1] * 256 + channels[2] * 65536;
}

int32_t readSwitch(const Value& value) {
  if (const auto* flag = value.node.as_boolean()) return flag->get() ? 1 : 0;
  if (value.node.is_integer()) return readInteger(value);
  failType(value, "a switch (true, false or an integer)");
}

// Slots hold single-byte characters; TOML strings are UTF-8. Code points up to 255 map to
// their byte, so "é" is stored as the one byte 0xE9. A character beyond is named with its
// place in the text, counted in characters from 1.
std::string singleByteText(const Value& value, const std::string& utf8) {
  std::string bytes;
  int line = 1, column = 0;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const size_t taken = std::min(length, utf8.size() - i);
    uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < taken; ++k) code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    ++column;
    if (code > 255) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
      fail(value, "'" + utf8.substr(i, taken) + "' (" + name + ") at line " + std::to_string(line) +
                      ", column " + std::to_string(column) +
                      " of the text is outside the single-byte set (code points 0..255 only)");
    }
    bytes.push_back(static_cast<char>(code));
    if (code == '\n') {
      ++line;
      column = 0;
    }
    i += taken;
  }
  return bytes;
}

// The file a value names, resolved against the folder of the TOML file.
std::string assetPath(const Value& value, const std::string& path) {
  return (value.source.assetFolder / path).string();
}

std::vector<uint8_t> readAsset(const Value& value, const std::string& path) {
  const std::string file = assetPath(value, path);
  DemoInputs& inputs = *value.source.inputs;
  inputs.paths.push_back(file);  // watched even while it is missing
  try {
    InputFile input = ReadInputFile(file, static_cast<uint64_t>(kMaxUnpackedLength),
                                    "an asset (what the player unpacks at most)");
    inputs.read.emplace_back(file, input.identity);
    return std::move(input.bytes);
  } catch (const PackError& error) {
    fail(value, std::string("asset ") + error.what());
  }
}

// A { file = ..., packed = ... } table; allowPacked false for texts.
std::string fileOfTable(const Value& value, const toml::table& table, bool allowPacked,
                        bool& packed) {
  std::optional<std::string> file;
  for (auto&& [key, node] : table) {
    const Value entry{value.source, node, value.name + "." + std::string(key.str())};
    if (key.str() == "file") {
      const auto* text = node.as_string();
      if (!text) failType(entry, "a file path");
      file = text->get();
    } else if (key.str() == "packed" && allowPacked) {
      const auto* flag = node.as_boolean();
      if (!flag) failType(entry, "true or false");
      packed = flag->get();
    } else {
      throw PackError(at(value.source, key.source()) + "unknown key '" + std::string(key.str()) +
                      "' in " + value.name + (allowPacked ? " (file, packed)" : " (file)"));
    }
  }
  if (!file) fail(value, "names no file (file = \"...\")");
  return *file;
}

void writeText(const Value& value, uint8_t* field, size_t width) {
  std::string bytes;
  if (const auto* text = value.node.as_string()) {
    bytes = singleByteText(value, text->get());
  } else if (const auto* table = value.node.as_table()) {
    bool packed = false;
    const std::vector<uint8_t> file = readAsset(value, fileOfTable(value, *table, false, packed));
    bytes.assign(file.begin(), file.end());
  } else {
    failType(value, "a text (a string, or { file = \"...\" })");
  }
  if (bytes.find('\0') != std::string::npos) fail(value, "holds a NUL byte");
  if (bytes.size() > width - 1) {
    fail(value, "text too long: " + std::to_string(bytes.size()) + " bytes, its field holds " +
                    std::to_string(width - 1) + " and a NUL");
  }
  std::memcpy(field, bytes.data(), bytes.size());
}

void writeScalar(const Value& value, const SlotField& layout, uint8_t* base, bool checkValues) {
  uint8_t* field = base + layout.offset;
  switch (layout.kind) {
    case FieldKind::Int32:
      writeInt32(field, checkRange(value, layout, readInteger(value), checkValues));
      break;
    case FieldKind::Float: writeFloat(field, readFloatValue(value, checkValues)); break;
    case FieldKind::Colour:
      writeInt32(field, checkRange(value, layout, readColourValue(value), checkValues));
      break;
    case FieldKind::Switch:
      writeInt32(field, checkRange(value, layout, readSwitch(value), checkValues));
      break;
    case FieldKind::Text: writeText(value, field, layout.width); break;
    case FieldKind::Data: break;
  }
}

// An asset as it was given: its path from the TOML, its file and its bytes before packing.
struct GivenAsset {
  std::string path, file;
  std::vector<uint8_t> bytes;
};

// Stores the asset raw or as a packed block.
GivenAsset writeData(const Value& value, const SlotField& layout, uint8_t* field,
                     size_t width) {
  std::string path;
  bool packed = false;
  if (const auto* text = value.node.as_string()) {
    path = text->get();
  } else if (const auto* table = value.node.as_table()) {
    path = fileOfTable(value, *table, true, packed);
  } else {
    failType(value, "a file path (a string, or { file = \"...\", packed = true })");
  }
  if (packed && !MayBePacked(layout.content)) {
    fail(value, "the player maps this library where it lies and never unpacks it: "
                "give it unpacked");
  }
  const std::vector<uint8_t> asset = readAsset(value, path);
  if (packed) {
    const std::vector<uint8_t> block = MakePackedBlock(asset.data(), asset.size());
    if (block.size() > width) {
      fail(value, "'" + path + "' does not fit even packed: " + std::to_string(block.size()) +
                      " bytes packed (" + std::to_string(asset.size()) +
                      " unpacked), the field holds " + std::to_string(width));
    }
    std::memcpy(field, block.data(), block.size());
  } else {
    if (asset.size() > width) {
      const size_t packedSize =
          MayBePacked(layout.content) ? MakePackedBlock(asset.data(), asset.size()).size() : 0;
      fail(value, "'" + path + "' is " + std::to_string(asset.size()) +
                      " bytes, the field holds " + std::to_string(width) +
                      (!MayBePacked(layout.content) ? std::string()
                       : packedSize <= width
                           ? " (packed it is " + std::to_string(packedSize) + ": set packed = true)"
                           : " and even packed it is " + std::to_string(packedSize)));
    }
    if (!asset.empty()) std::memcpy(field, asset.data(), asset.size());
    // A library linked without a CheckSum gets one, so the player refuses it once damaged.
    if (!MayBePacked(layout.content)) FillLibraryImageChecksum(field, width);
  }
  return {path, assetPath(value, path), asset};
}

// A field by its key or its earlier spelling.
const SlotField* findField(std::span<const SlotField> fields, std::string_view key) {
  for (const SlotField& field : fields) {
    if (field.named(key)) return &field;
  }
  return nullptr;
}

const SlotArray* findArray(std::span<const SlotArray> arrays, std::string_view key) {
  for (const SlotArray& array : arrays) {
    if (key == array.key) return &array;
  }
  return nullptr;
}

// What a data field must hold given the fields beside it: a movie is no picture, and a
// negative music length makes the data a file path.
DataContent contentOf(const SlotField& layout, std::span<const SlotField> fields,
                      const uint8_t* base) {
  if (layout.content == DataContent::PictureUnlessMovie) {
    const SlotField* movie = findField(fields, "movie");
    return movie && readInt32(base + movie->offset) != 0 ? DataContent::Any
                                                          : DataContent::Picture;
  }
  if (!layout.lengthKey.empty() &&
      readInt32(base + findField(fields, layout.lengthKey)->offset) < 0) {
    return DataContent::Any;
  }
  return layout.content;
}

// A logo file that is a movie switches the movie on unless the TOML says; a movie's extension
// (what its temporary file is named by) comes from the file's name, else from its container.
template <typename IsGiven>
void fillMovieFields(const GivenAsset& asset, std::span<const SlotField> fields,
                     const IsGiven& isGiven, uint8_t* base) {
  const SlotField* movie = findField(fields, "movie");
  const SlotField* extension = findField(fields, "extension");
  const char* container = MovieExtension(asset.bytes);
  if (!isGiven(movie) && container) writeInt32(base + movie->offset, 1);
  if (isGiven(extension) || readInt32(base + movie->offset) == 0) return;
  std::string name = std::filesystem::path(asset.path).extension().string();
  if (name.size() < 2 && container) name = container;
  std::string letters;
  for (size_t i = 1; i < name.size() && letters.size() + 1 < extension->width; ++i) {
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) break;
    letters.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(name[i]))));
  }
  std::memset(base + extension->offset, 0, extension->width);
  std::memcpy(base + extension->offset, letters.data(), letters.size());
}

void applyFields(const toml::table& table, std::span<const SlotField> fields,
                 std::span<const SlotArray> arrays, const std::string& prefix,
                 const DemoSource& source, uint8_t* base, size_t space, bool checkValues,
                 int fontCell = 0);

void applyArray(const Value& value, const SlotArray& array, const DemoSource& source,
                uint8_t* base, bool checkValues) {
  const auto* records = value.node.as_array();
  if (!records || (!records->empty() && !records->is_array_of_tables())) {
    failType(value, "an array of tables ([[...]])");
  }
  if (records->size() > array.count) {
    fail(value, std::to_string(records->size()) + " entries, the slot holds " +
                    std::to_string(array.count));
  }
  for (size_t i = 0; i < records->size(); ++i) {
    applyFields(*records->get(i)->as_table(), array.fields, {},
                value.name + "[" + std::to_string(i) + "]", source,
                base + array.offset + i * array.stride, array.stride, checkValues);
  }
}

void applyFields(const toml::table& table, std::span<const SlotField> fields,
                 std::span<const SlotArray> arrays, const std::string& prefix,
                 const DemoSource& source, uint8_t* base, size_t space, bool checkValues,
                 int fontCell) {
  std::vector<std::pair<const SlotField*, const toml::node*>> dataFields;
  std::vector<const SlotField*> given;
  for (auto&& [key, node] : table) {
    const Value value{source, node, prefix + "." + std::string(key.str())};
    if (const SlotField* layout = findField(fields, key.str())) {
      if (std::find(given.begin(), given.end(), layout) != given.end()) {
        fail(value, "is given twice (as '" + std::string(layout->key) + "' and its earlier "
                    "spelling '" + std::string(layout->oldKey) + "')");
      }
      given.push_back(layout);
      if (layout->kind == FieldKind::Data) {
        dataFields.emplace_back(layout, &node);
      } else {
        writeScalar(value, *layout, base, checkValues);
      }
    } else if (const SlotArray* array = findArray(arrays, key.str())) {
      applyArray(value, *array, source, base, checkValues);
    } else {
      std::vector<std::string_view> names;
      for (const SlotField& field : fields) names.push_back(field.key);
      for (const SlotArray& other : arrays) names.push_back(other.key);
      throw PackError(at(source, key.source()) + "unknown key '" + std::string(key.str()) +
                      "' in " + prefix + DidYouMean(key.str(), names));
    }
  }
  auto isGiven = [&](const SlotField* field) {
    return std::find(given.begin(), given.end(), field) != given.end();
  };
  for (const auto& [layout, node] : dataFields) {
    const Value value{source, *node, prefix + "." + std::string(layout->key)};
    const GivenAsset asset =
        writeData(value, *layout, base + layout->offset, FieldWidth(*layout, space));
    const SlotField* length =
        layout->lengthKey.empty() ? nullptr : findField(fields, layout->lengthKey);
    if (length && !isGiven(length)) {
      writeInt32(base + length->offset, static_cast<int32_t>(asset.bytes.size()));
    }
    if (layout->content == DataContent::PictureUnlessMovie) {
      fillMovieFields(asset, fields, isGiven, base);
    }
    if (!checkValues) continue;
    const DataContent content = contentOf(*layout, fields, base);
    std::string problem = AssetProblem(asset.bytes, content, fontCell);
    if (problem.empty() && layout->content == DataContent::PictureUnlessMovie &&
        content != DataContent::Picture && !asset.bytes.empty()) {
      problem = MovieProblem(asset.file);
    }
    if (!problem.empty()) fail(value, "'" + asset.path + "' " + problem);
  }
}

}  // namespace

void ApplySlotTable(const toml::table& table, SlotId id, const DemoSource& source,
                    uint8_t* payload, bool checkValues) {
  const SlotLayout& layout = LayoutOf(id);
  const std::string name = TableName(id);
  if (const toml::node* file = table.get(kPayloadFileKey)) {
    const Value value{source, *file, name + "." + kPayloadFileKey};
    if (table.size() != 1) fail(value, "stands alone: a table with it sets no other key");
    const auto* path = file->as_string();
    if (!path) failType(value, "a file path");
    const std::vector<uint8_t> bytes = readAsset(value, path->get());
    if (bytes.size() > payloadCapacity(id)) {
      fail(value, "'" + path->get() + "' is " + std::to_string(bytes.size()) +
                      " bytes, the payload holds " + std::to_string(payloadCapacity(id)));
    }
    if (!bytes.empty()) std::memcpy(payload, bytes.data(), bytes.size());
    // The bytes go in unchecked, but the player runs a library image's code: that is checked.
    for (const SlotField& field : layout.fields) {
      if (MayBePacked(field.content)) continue;
      uint8_t* start = payload + field.offset;
      FillLibraryImageChecksum(start, FieldWidth(field, payloadCapacity(id)));
      if (!checkValues) continue;
      const std::vector<uint8_t> image(start, start + FieldWidth(field, payloadCapacity(id)));
      if (std::all_of(image.begin(), image.end(), [](uint8_t byte) { return byte == 0; })) {
        continue;  // no library, as when the key is left out
      }
      const std::string problem = AssetProblem(image, field.content);
      if (!problem.empty()) fail(value, "'" + path->get() + "' holds a library that " + problem);
    }
    return;
  }
  applyFields(table, layout.fields, layout.arrays, name, source, payload, payloadCapacity(id),
              checkValues, FontCellOf(id));
}

void ReadDemo(const std::string& tomlPath, uint8_t* block, DemoInputs& inputs) {
  // Generous for text: the largest slot text is 10 kB.
  constexpr uint64_t kLargestDescription = uint64_t{16} << 20;
  inputs.paths.push_back(tomlPath);
  const InputFile description = ReadInputFile(tomlPath, kLargestDescription,
                                              "a demo description");
  inputs.read.emplace_back(tomlPath, description.identity);
  toml::table root;
  try {
    const std::string_view text(reinterpret_cast<const char*>(description.bytes.data()),
                                description.bytes.size());
    root = toml::parse(text, tomlPath);
  } catch (const toml::parse_error& error) {
    throw PackError(tomlPath + ":" + std::to_string(error.source().begin.line) + ": " +
                    std::string(error.description()));
  }
  const std::filesystem::path folder = std::filesystem::path(tomlPath).parent_path();
  const DemoSource source{tomlPath, folder.empty() ? std::filesystem::path(".") : folder,
                          &inputs};
  ReadDemoTables(root, source, block);
}

void ReadDemoTables(const toml::table& root, const DemoSource& source, uint8_t* block) {
  std::vector<std::string> tableNames;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    tableNames.push_back(TableName(static_cast<SlotId>(slot)));
  }
  const std::vector<std::string_view> names(tableNames.begin(), tableNames.end());
  for (auto&& [key, node] : root) {
    const int slot = static_cast<int>(std::find(names.begin(), names.end(), key.str()) -
                                      names.begin());
    if (slot == kSlotCount) {
      const std::string hint = DidYouMean(key.str(), names);
      throw PackError(at(source, key.source()) + "unknown table [" + std::string(key.str()) +
                      "]" + (hint.empty() ? ": slot tables are named velqdat, velqscr, ... velqfin"
                                          : hint));
    }
    const auto* table = node.as_table();
    if (!table) {
      failType(Value{source, node, std::string(key.str())}, "a table");
    }
    const SlotId id = static_cast<SlotId>(slot);
    ApplySlotTable(*table, id, source, block + slotOffset(id) + kSlotTagSize, true);
  }
  // Once every table is read: a picture's transparent colour may come from another table.
  std::vector<std::string> notes = KeyTransparentPixels(block);
  if (source.inputs) source.inputs->notes.insert(source.inputs->notes.end(), notes.begin(), notes.end());
}

}  // namespace brontavel::pack
