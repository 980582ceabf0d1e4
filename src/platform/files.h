// Files named by UTF-8 paths, opened the way the system wants them named. Everything above
// this layer keeps paths in UTF-8; only these functions turn them into the system's own form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace brontavel {

// std::fopen for a UTF-8 path.
std::FILE* OpenFile(const std::string& path, const char* mode);

// Opens a file for reading only if it is a regular file: a FIFO, device or directory is
// refused without the open ever blocking. Its size goes to size. A file descriptor for
// read() and close(), or -1 (errno ENOENT when there is no such file, EINVAL when it is not
// a regular file).
int OpenRegularFile(const std::string& path, size_t& size);

// True when path names a regular file that can be opened for reading.
bool IsReadableFile(const std::string& path);

// True when path itself (not what a symlink points to) is a regular file of 1 byte or more.
bool IsFilledRegularFile(const std::string& path);

// Removes the file path names; a symlink itself, never what it points to.
bool RemoveFile(const std::string& path);

// Writes bytes to path as an ordinary document (readable by others on a shared machine):
// into a temporary file beside it, on the disk before it is renamed into place, so the path
// holds either the old file or the whole new one. False, and nothing left, when it fails.
bool WriteFileInPlace(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace brontavel
