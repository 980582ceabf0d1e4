/*
 * Writes a block of bytes to a newly created temporary file, removing it again on failure, and
 * deletes such files later by path.
 */
#include "core/temporary_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/paths.h"

namespace brontavel {

std::string WriteTemporaryFile(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = TemporaryFilePath(name);
  const int file = CreateTemporaryFile(path);
  if (file < 0) return {};
  size_t written = 0;
  while (written < size) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    const ssize_t wrote = write(file, data + written, size - written);
    if (wrote <= 0) break;
    written += static_cast<size_t>(wrote);
  }
  const bool closed = close(file) == 0;
  if (written == size && closed) return path;
  unlink(path.c_str());
  return {};
}

void DeleteTemporaryFile(const std::string& path) {
  // lstat looks at a symlink itself, so a link is left alone.
  struct stat info;
  if (path.empty() || lstat(path.c_str(), &info) != 0) return;
  if (S_ISREG(info.st_mode) && info.st_size > 0) unlink(path.c_str());
}

}  // namespace brontavel
