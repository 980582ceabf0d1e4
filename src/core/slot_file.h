// Finding the slot block inside a player executable file, the way an outside editor does:
// by its tags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brontavel {

// The file offset of the first slot when every tag occurs exactly once, in slot order, at
// offsets stepping by the slot sizes; nothing otherwise.
std::optional<size_t> FindSlotBlock(const uint8_t* file, size_t size);

// Reads a player file (or a web page of one) and copies its slot block out. Empty result with a message in error
// when the file cannot be read or holds no slot block.
std::vector<uint8_t> ReadSlotBlockFromFile(const std::string& path, std::string& error);

}  // namespace brontavel
