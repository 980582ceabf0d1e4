// Reads a demo description (TOML, one table per slot) into a slot block.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <toml++/toml.h>

#include "core/slots.h"

namespace brontavel::pack {

// Where a slot table came from: the TOML file (for messages) and the folder its asset paths
// are relative to.
struct DemoSource {
  std::string name;
  std::filesystem::path assetFolder;
};

// Parses the file and fills the payloads of block (kSlotBlockSize bytes, tags in place);
// slots the file does not name stay zero. Throws PackError at the first bad input.
void ReadDemo(const std::string& tomlPath, uint8_t* block);

// Fills one zeroed payload from its slot table. checkContent: decode pictures and check
// libraries (the dump's self-check skips this: it only compares bytes).
void ApplySlotTable(const toml::table& table, SlotId id, const DemoSource& source,
                    uint8_t* payload, bool checkContent);

}  // namespace brontavel::pack
