#include "core/slot_file.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "core/paths.h"
#include "core/slots.h"

namespace brontavel {

std::optional<size_t> FindSlotBlock(const uint8_t* file, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(file), size);
  std::optional<size_t> first;
  for (int i = 0; i < kSlotCount; ++i) {
    const SlotId id = static_cast<SlotId>(i);
    const std::string tag = slotTag(id);
    const size_t at = bytes.find(tag);
    if (at == std::string_view::npos || bytes.find(tag, at + 1) != std::string_view::npos)
      return std::nullopt;
    if (!first) first = at;
    if (at != *first + slotOffset(id)) return std::nullopt;
  }
  if (*first + kSlotBlockSize > size) return std::nullopt;
  return first;
}

std::vector<uint8_t> ReadSlotBlockFromFile(const std::string& path, std::string& error) {
  size_t size = 0;
  const int fd = OpenRegularFile(path, size);
  if (fd < 0) {
    error = path + (errno == ENOENT ? ": no such file"
                    : errno == EINVAL ? ": not a regular file"
                                      : ": cannot be read");
    return {};
  }
  // A player file is a few megabytes of program and slots; far more is not one.
  constexpr size_t kLargestPlayer = size_t{1} << 30;
  std::vector<uint8_t> file(size <= kLargestPlayer ? size : 0);
  size_t got = 0;
  while (got < file.size()) {
    const ssize_t n = read(fd, file.data() + got, file.size() - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  file.resize(got);
  const std::optional<size_t> at = FindSlotBlock(file.data(), file.size());
  if (!at) {
    error = path + ": not a player file (its 32 slot tags are not each found once, in order)";
    return {};
  }
  return std::vector<uint8_t>(file.begin() + *at, file.begin() + *at + kSlotBlockSize);
}

}  // namespace brontavel
