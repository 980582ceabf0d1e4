#include "demo_dump.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/pack.h"
#include "core/slot_data.h"
#include "core/slot_layout.h"
#include "core/slots.h"
#include "core/unpack.h"
#include "asset_checks.h"
#include "demo_reader.h"
#include "field_notes.h"
#include "output_files.h"
#include "pack_error.h"
#include "web_page_file.h"
#include "platform/fields.h"
#include "player_file.h"

namespace brontavel::pack {
namespace {

namespace fs = std::filesystem;

// What the dump writes for one data field.
struct DataDump {
  std::vector<uint8_t> asset;
  bool present = false;
  bool packed = false;
};

// The files written for one slot, so a slot that falls back to its whole payload can take
// them back.
struct SlotOutput {
  std::string text;
  std::vector<fs::path> files;
};

size_t usedLength(const uint8_t* bytes, size_t width) {
  while (width > 0 && bytes[width - 1] == 0) --width;
  return width;
}

bool allZero(const uint8_t* bytes, size_t width) { return usedLength(bytes, width) == 0; }

// A packed block counts as ours only if our packer makes exactly these bytes from what it
// unpacks to; anything else is kept raw, so the round trip is exact either way.
bool unpackOurs(const uint8_t* field, size_t width, std::vector<uint8_t>& unpacked) {
  if (width < 8 || std::memcmp(field, kProductPrefix, 4) != 0) return false;
  const int32_t length = readInt32(field + 4);
  if (length < 0 || length > kMaxUnpackedLength) return false;
  unpacked.assign(static_cast<size_t>(length), 0);
  const uint32_t produced = UnpackBlock(field + 8, width - 8, unpacked.data(), unpacked.size(),
                                        static_cast<uint32_t>(length));
  if (produced < static_cast<uint32_t>(length)) return false;
  const std::vector<uint8_t> repacked = MakePackedBlock(unpacked.data(), unpacked.size());
  return repacked.size() <= width && std::memcmp(repacked.data(), field, repacked.size()) == 0 &&
         allZero(field + repacked.size(), width - repacked.size());
}

// The length a self-describing file gives itself (BMP file size, PE section extent), 0 when
// unknown. Such files may end in zero bytes that trimming the field would cut off.
size_t ownLength(const uint8_t* bytes, size_t width) {
  if (width >= 6 && bytes[0] == 'B' && bytes[1] == 'M') {
    return static_cast<uint32_t>(readInt32(bytes + 2));
  }
  if (width < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z') return 0;
  const size_t headers = static_cast<uint32_t>(readInt32(bytes + 0x3C));
  if (headers > width || width - headers < 24 || std::memcmp(bytes + headers, "PE\0\0", 4) != 0) {
    return 0;
  }
  const size_t sectionCount = bytes[headers + 6] | (bytes[headers + 7] << 8);
  const size_t optionalSize = bytes[headers + 20] | (bytes[headers + 21] << 8);
  const size_t table = headers + 24 + optionalSize;
  size_t end = 0;
  for (size_t i = 0; i < sectionCount && table + 40 * (i + 1) <= width; ++i) {
    const uint8_t* section = bytes + table + 40 * i;
    const size_t rawEnd = static_cast<size_t>(static_cast<uint32_t>(readInt32(section + 16))) +
                          static_cast<uint32_t>(readInt32(section + 20));
    end = std::max(end, rawEnd);
  }
  return end;
}

DataDump dumpData(const SlotField& layout, const uint8_t* base, size_t space,
                  std::span<const SlotField> fields) {
  const size_t width = FieldWidth(layout, space);
  const uint8_t* field = base + layout.offset;
  DataDump dump;
  const size_t used = usedLength(field, width);
  if (used == 0) return dump;
  dump.present = true;
  if (MayBePacked(layout.content) && unpackOurs(field, width, dump.asset)) {
    dump.packed = true;
    return dump;
  }
  size_t length = used;
  const size_t own = ownLength(field, width);
  if (own > used && own <= width) length = own;
  if (!layout.lengthKey.empty()) {
    // Raw data may end in zeros that belong to it: its length field tells.
    for (const SlotField& other : fields) {
      if (other.key != layout.lengthKey) continue;
      const int32_t stored = readInt32(base + other.offset);
      if (stored > 0 && static_cast<size_t>(stored) > used && static_cast<size_t>(stored) <= width) {
        length = static_cast<size_t>(stored);
      }
    }
  }
  dump.asset.assign(field, field + length);
  return dump;
}

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  WriteFileAtomically(path.string(), bytes, false);
}

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

bool printable(const std::string& text) {
  for (char c : text) {
    if (c < 32 || c > 126) return false;
  }
  return true;
}

// The shortest decimal that reads back as the same single-precision value.
std::string floatText(float value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  char buffer[64];
  auto shortest = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, shortest.ptr);
  if (static_cast<float>(std::strtod(text.c_str(), nullptr)) != value) {
    shortest = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value));
    text.assign(buffer, shortest.ptr);
  }
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::string colourText(int32_t value) {
  if (value < 0 || value > 0xFFFFFF) return std::to_string(value);
  static const char digits[] = "0123456789ABCDEF";
  std::string text = "\"#";
  for (int shift : {0, 8, 16}) {
    const int channel = (value >> shift) & 255;
    text.push_back(digits[channel >> 4]);
    text.push_back(digits[channel & 15]);
  }
  return text + "\"";
}

std::string switchText(int32_t value) {
  if (value == 0) return "false";
  if (value == 1) return "true";
  return std::to_string(value);
}

// One key's line: the value, or the key commented out when packing without it gives the
// same bytes and the value would not pack (a size of 0, an asset not given); then its note.
void keyLine(std::string& text, const SlotField& layout, const std::string& value, bool active,
             bool noted) {
  text += (active ? "" : "# ") + std::string(layout.key) + " = " + value;
  text += noted ? "  # " + FieldNote(layout) + "\n" : "\n";
}

struct Emitter {
  const fs::path& folder;
  SlotOutput& out;
  std::string prefix;  // file name prefix: table, array and index
  bool noted;          // comment every key (the first record of an array only)
  bool commentedOut = false;  // an unused array's sample record

  std::string assetFile(std::string_view key, const std::vector<uint8_t>& bytes,
                        const std::string& extension) {
    const std::string name = prefix + "." + std::string(key) + extension;
    writeFile(folder / name, bytes);
    out.files.push_back(folder / name);
    return name;
  }

  void fields(std::span<const SlotField> specs, const uint8_t* base, size_t space) {
    std::vector<DataDump> data(specs.size());
    for (size_t i = 0; i < specs.size(); ++i) {
      if (specs[i].kind == FieldKind::Data) data[i] = dumpData(specs[i], base, space, specs);
    }
    for (size_t i = 0; i < specs.size(); ++i) {
      const SlotField& layout = specs[i];
      const uint8_t* field = base + layout.offset;
      const int32_t number = readInt32(field);
      std::string value;
      bool active = true;
      switch (layout.kind) {
        case FieldKind::Int32:
          active =
              !lengthFollowsAsset(specs, data, layout, number) && !unsetOutOfRange(layout, number);
          value = std::to_string(number);
          break;
        case FieldKind::Float: value = floatText(readFloat(field)); break;
        case FieldKind::Colour:
          active = !unsetOutOfRange(layout, number);
          value = colourText(number);
          break;
        case FieldKind::Switch:
          active = !unsetOutOfRange(layout, number);
          value = switchText(number);
          break;
        case FieldKind::Text: {
          const std::string text = readText(field, layout.width);
          if (text.size() <= 80 && printable(text)) {
            value = quoted(text);
          } else {
            const std::vector<uint8_t> bytes(text.begin(), text.end());
            value = "{ file = " + quoted(assetFile(layout.key, bytes, ".txt")) + " }";
          }
          break;
        }
        case FieldKind::Data: {
          if (!data[i].present) {
            active = false;
            value = quoted(prefix + "." + std::string(layout.key) +
                           TypicalExtension(layout.content));
            break;
          }
          const std::string name =
              quoted(assetFile(layout.key, data[i].asset, AssetExtension(data[i].asset)));
          value = data[i].packed ? "{ file = " + name + ", packed = true }" : name;
          break;
        }
      }
      keyLine(out.text, layout, value, active && !commentedOut, noted);
    }
  }

  // A length field is left out when packing would set it from the asset anyway.
  static bool lengthFollowsAsset(std::span<const SlotField> specs,
                                 const std::vector<DataDump>& data, const SlotField& layout,
                                 int32_t stored) {
    for (size_t i = 0; i < specs.size(); ++i) {
      if (specs[i].lengthKey != layout.key) continue;
      const int64_t automatic = data[i].present ? static_cast<int64_t>(data[i].asset.size()) : 0;
      return stored == automatic;
    }
    return false;
  }

  // A zero the player cannot use (a blank slot's screen size) is what an absent key packs.
  static bool unsetOutOfRange(const SlotField& layout, int32_t stored) {
    return stored == 0 && (layout.range.min > 0 || layout.range.max < 0);
  }
};

// Records of an array up to the last one in use; an array with none shows one record
// commented out, so that every key is listed.
void dumpArray(const SlotArray& array, const std::string& table, const uint8_t* payload,
               const fs::path& folder, SlotOutput& out) {
  uint32_t used = array.count;
  while (used > 0 && allZero(payload + array.offset + (used - 1) * array.stride, array.stride)) {
    --used;
  }
  const std::string header = "[[" + table + "." + std::string(array.key) + "]]  # " +
                             std::string(array.meaning) + "; up to " +
                             std::to_string(array.count) + "\n";
  if (used == 0) {
    const std::vector<uint8_t> blank(array.stride, 0);
    out.text += "\n# " + header;
    Emitter{folder, out, table + "." + std::string(array.key) + "0", true, true}.fields(
        array.fields, blank.data(), array.stride);
    return;
  }
  for (uint32_t i = 0; i < used; ++i) {
    out.text += "\n" + (i == 0 ? header : "[[" + table + "." + std::string(array.key) + "]]\n");
    const std::string prefix = table + "." + std::string(array.key) + std::to_string(i);
    Emitter{folder, out, prefix, i == 0, false}.fields(
        array.fields, payload + array.offset + i * array.stride, array.stride);
  }
}

SlotOutput dumpSlot(const SlotLayout& layout, const uint8_t* payload, const fs::path& folder) {
  const std::string table = TableName(layout.id);
  SlotOutput out;
  out.text = "[" + table + "]  # " + std::string(layout.meaning) + "\n";
  Emitter{folder, out, table, true, false}.fields(layout.fields, payload,
                                                  payloadCapacity(layout.id));
  for (const SlotArray& array : layout.arrays) dumpArray(array, table, payload, folder, out);
  return out;
}

// Packs the slot's text again, as the editor would, and compares the bytes.
bool reproduces(const SlotOutput& out, SlotId id, const uint8_t* payload, const fs::path& folder) {
  try {
    const toml::table root = toml::parse(out.text);
    std::vector<uint8_t> rebuilt(payloadCapacity(id), 0);
    DemoInputs inputs;
    ApplySlotTable(*root[TableName(id)].as_table(), id, DemoSource{"dump", folder, &inputs},
                   rebuilt.data(), false);
    return std::memcmp(rebuilt.data(), payload, rebuilt.size()) == 0;
  } catch (const std::exception&) {
    return false;
  }
}

SlotOutput wholePayload(SlotId id, const uint8_t* payload, const fs::path& folder) {
  const std::string table = TableName(id);
  const std::string name = table + ".payload.bin";
  const size_t used = usedLength(payload, payloadCapacity(id));
  writeFile(folder / name, std::vector<uint8_t>(payload, payload + used));
  SlotOutput out;
  out.text = "[" + table + "]\n# no field-by-field form gives these bytes back\n" +
             std::string(kPayloadFileKey) + " = " + quoted(name) + "\n";
  out.files.push_back(folder / name);
  return out;
}

// keep: a file the dump must never replace (the player being dumped), or null.
void dumpBlock(const uint8_t* block, const std::string& origin, const std::string& folder,
               bool force, const FileIdentity* keep) {
  fs::path target = fs::path(folder).lexically_normal();
  if (target.filename().empty()) target = target.parent_path();  // "dump/" is the folder dump
  FileIdentity existing;
  if (IdentityOf(folder, existing)) {
    if (keep && existing == *keep) {
      throw PackError(folder + ": is the player being dumped; name a folder for the dump");
    }
    std::error_code error;
    if (!force && fs::is_directory(target, error) && !fs::is_empty(target, error)) {
      throw PackError(folder + ": is not empty; the dump would replace files in it (give "
                      "--force to write into it anyway)");
    }
  }
  StagingFolder staging(target);
  const fs::path& out = staging.path();
  std::error_code error;

  std::string text = "# Demo of " + origin +
                     ": one table per slot; asset paths are relative to this file.\n";
  for (const SlotLayout& layout : kSlotLayouts) {
    ThrowIfStopped();
    const uint8_t* payload = block + slotOffset(layout.id) + kSlotTagSize;
    SlotOutput slot = dumpSlot(layout, payload, out);
    if (!reproduces(slot, layout.id, payload, out)) {
      for (const fs::path& file : slot.files) fs::remove(file, error);
      slot = wholePayload(layout.id, payload, out);
    }
    text += "\n" + slot.text;
  }
  writeFile(out / "demo.toml", std::vector<uint8_t>(text.begin(), text.end()));
  for (const fs::directory_entry& entry : fs::directory_iterator(out)) {
    FileIdentity replaced;
    if (keep && IdentityOf((target / entry.path().filename()).string(), replaced) &&
        replaced == *keep) {
      throw PackError((target / entry.path().filename()).string() +
                      ": is the player being dumped; the dump would replace it");
    }
  }
  staging.commit(force);
}

}  // namespace

void DumpDemo(const std::string& playerPath, const std::string& folder, bool force) {
  const InputFile player = ReadPlayerFile(playerPath);
  const std::vector<uint8_t> block = SlotBlockOf(player, playerPath);
  dumpBlock(block.data(), fs::path(playerPath).filename().string(), folder, force, &player.identity);
}

void DumpSlotBlock(const uint8_t* block, const std::string& origin, const std::string& folder) {
  dumpBlock(block, origin, folder, true, nullptr);
}

}  // namespace brontavel::pack
