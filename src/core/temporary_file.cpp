/*
 * Writes a whole buffer to a newly created temporary file or leaves none behind, and deletes such
 * files later.
 */
#include "core/temporary_file.h"

#include <unistd.h>

#include "core/paths.h"

namespace brontavel {

std::string WriteTemporaryFile(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = TemporaryFilePath(name);
  const int file = CreateTemporaryFile(path);
  if (file < 0) return {};
  size_t written = 0;
  // One write may store only part of the buffer, so the rest is retried from where it stopped.
  while (written < size) {
    const ssize_t wrote = write(file, data + written, size - written);
    if (wrote <= 0) break;
    written += static_cast<size_t>(wrote);
  }
  const bool closed = close(file) == 0;
  if (written == size && closed) return path;
  RemoveFile(path);
  return {};
}

void DeleteTemporaryFile(const std::string& path) {
  if (!path.empty() && IsFilledRegularFile(path)) RemoveFile(path);
}

}  // namespace brontavel
