// What the places have in common on every system.
#include "core/paths.h"

#include <unistd.h>

#include <cerrno>

namespace brontavel {

// An empty folder must give an empty path: name alone would point into the working directory.
std::string TemporaryFilePath(const std::string& name) {
  const std::string folder = TemporaryFolder();
  return folder.empty() ? std::string() : folder + name;
}

std::vector<uint8_t> ReadRegularFile(const std::string& path, size_t largest, std::string& error) {
  size_t size = 0;
  const int fd = OpenRegularFile(path, size);
  if (fd < 0) {
    error = path + (errno == ENOENT ? ": no such file"
                    : errno == EINVAL ? ": not a regular file"
                                      : ": cannot be read");
    return {};
  }
  // The size is checked before the buffer is allocated, so largest also bounds the memory used.
  if (size > largest) {
    close(fd);
    error = path + ": is larger than " + std::to_string(largest) + " bytes";
    return {};
  }
  std::vector<uint8_t> bytes(size);
  size_t got = 0;
  // One read may return less than asked for. A file that shrinks meanwhile ends the loop early and
  // is reported as unreadable, never returned in part. An empty file succeeds with an empty result
  // and leaves error untouched.
  while (got < size) {
    const ssize_t n = read(fd, bytes.data() + got, size - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  if (got < size) {
    error = path + ": cannot be read";
    return {};
  }
  return bytes;
}

}  // namespace brontavel
