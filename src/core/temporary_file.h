// Files the run writes into its private temporary folder (a movie for the logo, the tracks of
// a music pack) and deletes at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace brontavel {

// Writes the bytes to TemporaryFilePath(name) the safe way (no symlink followed, mode 0600).
// The file's path, or empty when there is no safe folder or the write fails (then nothing
// half-written is left).
std::string WriteTemporaryFile(const std::string& name, const uint8_t* data, size_t size);

// Deletes the file when it is a regular file with a size above 0; anything else is left.
void DeleteTemporaryFile(const std::string& path);

}  // namespace brontavel
