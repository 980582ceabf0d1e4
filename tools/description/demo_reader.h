// Reads a demo description (TOML, one table per slot) into a slot block.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <toml++/toml.h>

#include "core/slot_layout.h"
#include "input_file.h"

namespace brontavel::pack {

// Where a slot table came from: the TOML file (for messages) and the folder its asset paths
// are relative to.
// What a pack read: the description and every asset file it names, for the watch and for
// refusing an output that would replace one of them.
struct DemoInputs {
  std::vector<std::string> paths;  // the description first; named assets even when missing
  std::vector<std::pair<std::string, FileIdentity>> read;  // the files read, by path
  std::vector<std::string> notes;  // what the reading changed in the assets, one line each
};

struct DemoSource {
  std::string name;
  std::filesystem::path assetFolder;
  DemoInputs* inputs;
};

// A table holding this key instead of fields takes the whole payload from one file, as it
// is; the dump falls back to it for a slot whose bytes no field-by-field form reproduces.
inline constexpr const char* kPayloadFileKey = "payload_file";

// Parses the file and fills the payloads of block (kSlotBlockSize bytes, tags in place);
// slots the file does not name stay zero. Throws PackError at the first bad input.
void ReadDemo(const std::string& tomlPath, uint8_t* block, DemoInputs& inputs);

// The same for a description already parsed (an editor's demo held in memory).
void ReadDemoTables(const toml::table& root, const DemoSource& source, uint8_t* block);

// Fills one zeroed payload from its slot table. checkValues: refuse values the player cannot
// use (ranges, non-finite floats, assets that do not decode or map); the dump's self-check
// skips this, it only compares bytes.
void ApplySlotTable(const toml::table& table, SlotId id, const DemoSource& source,
                    uint8_t* payload, bool checkValues);

}  // namespace brontavel::pack
