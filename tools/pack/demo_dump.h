// Writes the demo held in a player file back out as a TOML description and its asset files.
#pragma once

#include <string>

namespace brontavel::pack {

// folder/demo.toml and one file per non-empty data field (unpacked, with packed = true where
// the slot held a packed block of ours) and per long or unprintable text. Packing the result
// gives the same slot bytes; a slot no field-by-field form reproduces is written whole.
void DumpDemo(const std::string& playerPath, const std::string& folder);

}  // namespace brontavel::pack
