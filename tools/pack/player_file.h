// A player executable as the editor sees it: its bytes and where its slot block lies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brontavel::pack {

std::vector<uint8_t> ReadWholeFile(const std::string& path);

// The offset of the slot block: every tag found exactly once, each at its slot, in order.
// Throws PackError naming the file otherwise.
size_t FindSlotBlock(const std::vector<uint8_t>& file, const std::string& path);

// Writes bytes to path through a temporary file in the same folder, renamed at the end, so a
// failed write leaves nothing behind. executable: mode 0777 less the umask, else 0666.
void WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         bool executable);

// The player beside this program: "brontavel-blank" if present there, else "brontavel".
std::string DefaultPlayerPath();

}  // namespace brontavel::pack
