// Writes the demo held in a player file back out as a TOML description and its asset files.
#pragma once

#include <string>

namespace brontavel::pack {

// folder/demo.toml and one file per non-empty data field (unpacked, with packed = true where
// the slot held a packed block of ours) and per long or unprintable text. Packing the result
// gives the same slot bytes; a slot no field-by-field form reproduces is written whole.
// Assets are named by their format (.png, .mod, .xm, .dll, .avi, ...). The files are made in
// a hidden folder beside folder and put in place when all are written; a folder that holds
// files already is refused unless force.
void DumpDemo(const std::string& playerPath, const std::string& folder, bool force);

// The same for a slot block held in memory (kSlotBlockSize bytes), written into folder
// beside what it holds already; origin names the demo in the file's head comment.
void DumpSlotBlock(const uint8_t* block, const std::string& origin, const std::string& folder);

}  // namespace brontavel::pack
